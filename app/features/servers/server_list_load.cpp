#include "features/servers/server_list_load.h"

#include "api/api_client.h"
#include "models/json_read.h"

#include <QCoroFuture>
#include <QPromise>
#include <QThreadPool>
#include <exception>
#include <memory>

namespace server_list_load {
namespace {

struct Decoded {
    QList<ServerRow> rows;
    std::exception_ptr error;
};

} // namespace
} // namespace server_list_load

QList<ServerRow> decodeServerRows(const HttpReply& reply, const QDateTime& now)
{
    return serverRows(jr::listOf<Server>(reply.json()), now);
}

QCoro::Task<QList<ServerRow>> loadServerRows(ApiClient* client)
{
    using server_list_load::Decoded;
    const HttpReply reply = co_await client->get("/api/servers");
    expectStatus(reply, {200}, Failure::BodyText);

    // The worker gets the reply's bytes and gives back plain records; its failure comes back as a value.
    auto promise = std::make_shared<QPromise<Decoded>>();
    QFuture<Decoded> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, reply] {
        Decoded decoded;
        try {
            decoded.rows = decodeServerRows(reply, QDateTime::currentDateTime());
        } catch (...) {
            decoded.error = std::current_exception();
        }
        promise->addResult(std::move(decoded));
        promise->finish();
    });
    Decoded decoded = co_await future;
    if (decoded.error)
        std::rethrow_exception(decoded.error);
    co_return std::move(decoded.rows);
}
