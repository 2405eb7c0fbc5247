#include "features/servers/server_list_load.h"

#include "api/api_client.h"
#include "api/decode_off_thread.h"
#include "api/json_list.h"

QList<ServerRow> decodeServerRows(const HttpReply& reply, const QDateTime& now)
{
    return serverRows(decodeJsonList<Server>(reply), now);
}

QCoro::Task<QList<ServerRowPtr>> loadServerRows(ApiClient* client, QList<ServerRowPtr> shown)
{
    HttpReply reply = co_await client->get("/api/servers");
    expectStatus(reply, {200}, Failure::BodyText);
    // The worker gets the reply's bytes and gives back plain records. It lets go of its copy of the shown
    // rows before it finishes, so the model's next change does not copy its row list.
    QThreadPool* pool = threadForReply(reply);
    auto decode = runOffThread(
        [reply = std::move(reply), shown = std::move(shown)]() mutable {
            const QList<ServerRowPtr> model = std::exchange(shown, {});
            return sharedServerRows(decodeJsonList<Server>(reply), QDateTime::currentDateTime(), model);
        },
        pool);
    co_return co_await std::move(decode);
}
