/*
 * Implements ApiClient's request plumbing and its live stream addresses. send builds the address
 * from baseUrl, path and query and sets the headers the mode picks. It then runs the exchange on
 * the client's own QNetworkAccessManager or on the BackgroundHttp made at first use, and turns the
 * finished reply into an HttpReply, joining large bodies on the thread pool. openRequests_ rises
 * before each exchange and falls in noteAnswerRead, which also emits answerRead. The stream
 * builders keep baseUrl's host with a ws or wss scheme, and an invalid_argument while building
 * gives an invalid QUrl.
 */
#include "api/api_client.h"

#include "api/background_http.h"
#include "api/decode_off_thread.h"
#include "api/end_waiter.h"
#include "api/finished_reply.h"
#include "api/network_access.h"
#include "api/request_watch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// Above this size the pieces of a body are joined on the thread pool (joining a megabyte takes well
// under a frame; a fleet-wide list is ten).
constexpr qsizetype joinOffThreadAbove = qsizetype(1) << 20;

// Sends the request on `http` and reads its reply here, as it arrives; none when the reply was deleted
// first (its manager went with the client).
QCoro::Task<std::optional<FinishedReply>> exchangeOnThisThread(
    QNetworkAccessManager* http, QNetworkRequest request, QByteArray method, QByteArray body)
{
    QNetworkReply* reply = http->sendCustomRequest(request, method, body);
    // The guard tells whether the reply still exists after the wait; the raw pointer alone could
    // not show that.
    QPointer<QNetworkReply> guard(reply);
    auto received = std::make_shared<FinishedReply>();
    // Each readyRead hands the reply to received->take, so bytes are collected while the transfer
    // runs, not only at its end.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, received] { received->take(reply); });
    co_await EndWaiter(reply, &QNetworkReply::finished);
    // A reply deleted during the wait is never read; the empty result becomes "The request was
    // cancelled" in send.
    if (!guard)
        co_return std::nullopt;
    received->finish(reply);
    reply->deleteLater();
    co_return std::move(*received);
}

} // namespace

QString ApiClient::defaultBaseUrl()
{
    return QStringLiteral(VORNICK_BASE_URL);
}

ApiClient::ApiClient(QObject* parent)
    : ApiClient(defaultBaseUrl(), parent)
{
}

ApiClient::ApiClient(const QString& baseUrl_, QObject* parent)
    : QObject(parent)
    , baseUrl(baseUrl_)
    , http_(new QNetworkAccessManager(this))
{
    configureNetworkAccess(http_, baseUrl);
}

ApiClient::~ApiClient() = default;

BackgroundHttp& ApiClient::background()
{
    // A client that only uses the Main transport never creates the background object.
    if (!background_)
        background_ = std::make_unique<BackgroundHttp>(baseUrl);
    return *background_;
}

void ApiClient::noteAnswerRead()
{
    // Paired with the increment in send, and reached only while the client still exists.
    --openRequests_;
    emit answerRead();
}

QList<std::pair<QByteArray, QByteArray>> ApiClient::headers() const
{
    // Content-Type must stay first: the OctetStream case in send overwrites hs[0].second.
    QList<std::pair<QByteArray, QByteArray>> out{{"Content-Type", "application/json"}};
    if (token)
        out.append({"Authorization", "Bearer " + token->toUtf8()});
    return out;
}

QCoro::Task<HttpReply> ApiClient::send(QByteArray method, QByteArray path, std::optional<api::Query> query,
    std::optional<QByteArray> body, Headers mode, Transport transport)
{
    // Checked before any address is built, so such a path raises invalid_argument and nothing is
    // sent.
    if (api::hasDotSegment(path))
        throw std::invalid_argument("Refused a request whose address has a \".\" or \"..\" segment");
    QByteArray address = baseUrl.toUtf8() + path;
    // An empty query still adds "?", so "/api/deployments" becomes ".../api/deployments?".
    if (query)
        address += '?' + query->encoded();
    QNetworkRequest request(QUrl::fromEncoded(address, QUrl::StrictMode));
    QList<std::pair<QByteArray, QByteArray>> hs;
    switch (mode) {
    case Headers::Standard:
        hs = headers();
        break;
    case Headers::ContentTypeOnly:
        hs = {{"Content-Type", "application/json"}};
        break;
    case Headers::None:
        break;
    case Headers::OctetStream:
        hs = headers();
        hs[0].second = "application/octet-stream";
        break;
    }
    // Decided from the headers actually set, so ContentTypeOnly and None never reach
    // onUnauthorized, even while a token is held.
    bool carriesAuthorization = false;
    for (const auto& [name, value] : hs) {
        request.setRawHeader(name, value);
        carriesAuthorization |= name.compare("authorization", Qt::CaseInsensitive) == 0;
    }
    // Captured now because `token` may be replaced before the reply arrives; onUnauthorized gets
    // the token that was refused.
    const QString carriedToken = carriesAuthorization ? token.value_or(QString()) : QString();

    // After the await, members are touched only through self, which is null if the client was
    // destroyed meanwhile.
    QPointer<ApiClient> self(this);
    // Whoever watches (the press guard) knows of it until its answer has been read.
    const api::WatchedRequest watched(method);
    // Lowered after the exchange ends whatever its outcome, before the failure checks below can
    // throw.
    ++openRequests_;
    auto exchange = transport == Transport::Background
        ? background().exchange(std::move(request), std::move(method), body.value_or(QByteArray()))
        : exchangeOnThisThread(http_, std::move(request), std::move(method), body.value_or(QByteArray()));
    std::optional<FinishedReply> done = co_await std::move(exchange);
    if (self)
        self->noteAnswerRead();
    if (!done)
        throw NetworkException(QStringLiteral("The request was cancelled"));
    if (done->transportError)
        throw NetworkException(*done->transportError);

    HttpReply result{done->status, {}, std::move(done->contentType)};
    // Example: a 3 MiB body in 40 pieces is joined on the pool, while a 3 MiB body in one piece,
    // or 500 KiB in many, is joined here.
    if (done->size > joinOffThreadAbove && done->pieces.size() > 1) {
        // The finished reply is moved into the job, so the pool thread owns its pieces; status and
        // content type were already taken.
        auto join = runOffThread([read = std::move(*done)] { return read.joined(); });
        result.body = co_await std::move(join);
    } else {
        result.body = done->joined();
    }

    // The unauthorized watcher: a refused token is reported once per reply, and
    // only for requests that carried one. The reply still reaches the operation.
    if (result.status == 401 && carriesAuthorization && self && self->onUnauthorized)
        self->onUnauthorized(carriedToken);
    co_return result;
}

QCoro::Task<HttpReply> ApiClient::get(QByteArray path, std::optional<api::Query> query, Transport transport)
{
    // GET sends no body, and get is the only helper that lets the caller pick the Background
    // transport.
    return send("GET", std::move(path), std::move(query), {}, Headers::Standard, transport);
}

QCoro::Task<HttpReply> ApiClient::del(QByteArray path, std::optional<api::Query> query)
{
    return send("DELETE", std::move(path), std::move(query));
}

QCoro::Task<HttpReply> ApiClient::sendJson(
    QByteArray method, QByteArray path, Json body, std::optional<api::Query> query)
{
    // The body is the compact JSON text of dump(), sent with the standard headers.
    return send(std::move(method), std::move(path), std::move(query), QByteArray::fromStdString(body.dump()));
}

// ---- live stream addresses

QUrl ApiClient::streamUri(const QByteArray& path, api::Query query) const
{
    // Same host and port as the REST address; only the scheme and path change.
    QUrl base(baseUrl);
    base.setScheme(base.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    const QByteArray origin
        = base.toEncoded(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    // The "?" is always added, so without a token or other keys the address ends with it.
    return QUrl::fromEncoded(origin + path + '?' + query.encoded(), QUrl::StrictMode);
}

static api::Query tokenQuery(const std::optional<QString>& token)
{
    // Without a token the query stays empty.
    api::Query q;
    if (token)
        q.add(QStringLiteral("token"), *token);
    return q;
}

// A stream whose address needs an id it does not have gets no address (an invalid QUrl): the
// socket's open fails at once, the page shows its stream failure, and nothing is sent.
template <typename Build> static QUrl addressOrNone(Build build)
{
    // Only invalid_argument is caught; any other exception still reaches the caller.
    try {
        return build();
    } catch (const std::invalid_argument&) {
        return QUrl();
    }
}

QUrl ApiClient::serverStreamUri(const QString& serverId) const
{
    return addressOrNone(
        [&] { return streamUri("/api/servers/" + api::seg(serverId) + "/stream", tokenQuery(token)); });
}

QUrl ApiClient::containerLogsStreamUri(const QString& serverId, const QString& containerId,
    const std::optional<QDateTime>& since, const std::optional<QDateTime>& until, const QStringList& with) const
{
    api::Query q = tokenQuery(token);
    // Converted to UTC with milliseconds, so one instant gives the same text whatever the local
    // zone.
    if (since)
        q.add(QStringLiteral("since"), since->toUTC().toString(Qt::ISODateWithMs));
    if (until)
        q.add(QStringLiteral("until"), until->toUTC().toString(Qt::ISODateWithMs));
    // For example ["a","b"] is sent as "a,b"; an empty list sends no "with" key.
    if (!with.isEmpty())
        q.add(QStringLiteral("with"), with.join(QLatin1Char(',')));
    return addressOrNone([&] {
        return streamUri(
            "/api/servers/" + api::seg(serverId) + "/containers/" + api::seg(containerId) + "/logs/stream", q);
    });
}

QUrl ApiClient::containerExecUri(const QString& serverId, const QString& containerId) const
{
    api::Query q = tokenQuery(token);
    // The terminal always opens at 80 columns by 24 rows.
    q.add(QStringLiteral("cols"), QStringLiteral("80")).add(QStringLiteral("rows"), QStringLiteral("24"));
    return addressOrNone([&] {
        return streamUri("/api/servers/" + api::seg(serverId) + "/containers/" + api::seg(containerId) + "/exec", q);
    });
}

QUrl ApiClient::hostExecUri(const QString& serverId) const
{
    api::Query q = tokenQuery(token);
    q.add(QStringLiteral("cols"), QStringLiteral("80")).add(QStringLiteral("rows"), QStringLiteral("24"));
    return addressOrNone([&] { return streamUri("/api/servers/" + api::seg(serverId) + "/exec", q); });
}

QUrl ApiClient::buildStreamUri(const QString& buildId) const
{
    return addressOrNone([&] { return streamUri("/api/builds/" + api::seg(buildId) + "/stream", tokenQuery(token)); });
}

QUrl ApiClient::deploymentStreamUri(const QString& deploymentId) const
{
    return addressOrNone(
        [&] { return streamUri("/api/deployments/" + api::seg(deploymentId) + "/stream", tokenQuery(token)); });
}
