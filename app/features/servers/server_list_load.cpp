#include "features/servers/server_list_load.h"

#include "api/api_client.h"
#include "api/decode_off_thread.h"
#include "models/json_read.h"

QList<ServerRow> decodeServerRows(const HttpReply& reply, const QDateTime& now)
{
    return serverRows(jr::listOf<Server>(reply.json()), now);
}

QCoro::Task<QList<ServerRow>> loadServerRows(ApiClient* client)
{
    const HttpReply reply = co_await client->get("/api/servers");
    expectStatus(reply, {200}, Failure::BodyText);
    // The worker gets the reply's bytes and gives back plain records.
    auto decode = runOffThread([reply] { return decodeServerRows(reply, QDateTime::currentDateTime()); });
    co_return co_await std::move(decode);
}
