#include "api/api_client.h"

#include "api/decode_off_thread.h"
#include "api/end_waiter.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// Keeps no cookie: the session travels only in the Authorization header.
class NoCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
};

// Whether the reply's error tells of a broken transfer (a reset, a body that cannot be decompressed)
// rather than of its HTTP status: Qt also reports statuses of 400 and above, and a redirect it would
// not follow, as errors.
bool isTransportError(QNetworkReply::NetworkError error, int status)
{
    if (error == QNetworkReply::NoError || error == QNetworkReply::TooManyRedirectsError
        || error == QNetworkReply::InsecureRedirectError)
        return false;
    if (status < 400)
        return true;
    const bool fromStatus = (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || error == QNetworkReply::ProxyAuthenticationRequiredError;
    return !fromStatus;
}

// A body read out of the reply as it arrives, a piece at each readyRead: the reply never buffers a
// large body whole, and reading it never copies megabytes at once on the UI thread.
struct BodyPieces {
    QList<QByteArray> pieces;
    qsizetype size = 0;

    void take(QNetworkReply* reply)
    {
        QByteArray piece = reply->readAll();
        if (piece.isEmpty())
            return;
        size += piece.size();
        pieces.append(std::move(piece));
    }
};

QByteArray joined(const QList<QByteArray>& pieces, qsizetype size)
{
    if (pieces.size() == 1)
        return pieces.front();
    QByteArray body;
    body.reserve(size);
    for (const QByteArray& piece : pieces)
        body.append(piece);
    return body;
}

// Above this size the pieces of a body are joined on the thread pool (joining a megabyte takes well
// under a frame; a fleet-wide list is ten).
constexpr qsizetype joinOffThreadAbove = qsizetype(1) << 20;

bool isLoopbackHost(const QString& host)
{
    if (host == QLatin1String("localhost"))
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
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
    http_->setCookieJar(new NoCookieJar(http_));
    // Redirects stay on the control plane's origin, so the token never leaves it.
    http_->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    if (isLoopbackHost(QUrl(baseUrl).host()))
        http_->setProxy(QNetworkProxy::NoProxy);
}

ApiClient::~ApiClient() = default;

QList<std::pair<QByteArray, QByteArray>> ApiClient::headers() const
{
    QList<std::pair<QByteArray, QByteArray>> out{{"Content-Type", "application/json"}};
    if (token)
        out.append({"Authorization", "Bearer " + token->toUtf8()});
    return out;
}

QCoro::Task<HttpReply> ApiClient::send(
    QByteArray method, QByteArray path, std::optional<api::Query> query, std::optional<QByteArray> body, Headers mode)
{
    if (api::hasDotSegment(path))
        throw std::invalid_argument("Refused a request whose address has a \".\" or \"..\" segment");
    QByteArray address = baseUrl.toUtf8() + path;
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
    bool carriesAuthorization = false;
    for (const auto& [name, value] : hs) {
        request.setRawHeader(name, value);
        carriesAuthorization |= name.compare("authorization", Qt::CaseInsensitive) == 0;
    }
    const QString carriedToken = carriesAuthorization ? token.value_or(QString()) : QString();

    QPointer<ApiClient> self(this);
    QNetworkReply* reply = http_->sendCustomRequest(request, method, body.value_or(QByteArray()));
    QPointer<QNetworkReply> guard(reply);
    auto received = std::make_shared<BodyPieces>();
    connect(reply, &QNetworkReply::readyRead, reply, [reply, received] { received->take(reply); });
    co_await EndWaiter(reply, &QNetworkReply::finished);
    if (!guard)
        throw NetworkException(QStringLiteral("The request was cancelled"));

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isTransportError(reply->error(), status.toInt())) {
        const QString message = reply->errorString();
        reply->deleteLater();
        throw NetworkException(message);
    }
    received->take(reply);
    HttpReply result{status.toInt(), {}, reply->rawHeader("Content-Type")};
    reply->deleteLater();
    if (received->size > joinOffThreadAbove) {
        auto join = runOffThread(
            [pieces = std::exchange(received->pieces, {}), size = received->size] { return joined(pieces, size); });
        result.body = co_await std::move(join);
    } else {
        result.body = joined(received->pieces, received->size);
    }

    // The unauthorized watcher: a refused token is reported once per reply, and
    // only for requests that carried one. The reply still reaches the operation.
    if (result.status == 401 && carriesAuthorization && self && self->onUnauthorized)
        self->onUnauthorized(carriedToken);
    co_return result;
}

QCoro::Task<HttpReply> ApiClient::get(QByteArray path, std::optional<api::Query> query)
{
    return send("GET", std::move(path), std::move(query));
}

QCoro::Task<HttpReply> ApiClient::del(QByteArray path, std::optional<api::Query> query)
{
    return send("DELETE", std::move(path), std::move(query));
}

QCoro::Task<HttpReply> ApiClient::sendJson(
    QByteArray method, QByteArray path, Json body, std::optional<api::Query> query)
{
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
    return QUrl::fromEncoded(origin + path + '?' + query.encoded(), QUrl::StrictMode);
}

static api::Query tokenQuery(const std::optional<QString>& token)
{
    api::Query q;
    if (token)
        q.add(QStringLiteral("token"), *token);
    return q;
}

// A stream whose address needs an id it does not have gets no address (an invalid QUrl): the
// socket's open fails at once, the page shows its stream failure, and nothing is sent.
template <typename Build> static QUrl addressOrNone(Build build)
{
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
    if (since)
        q.add(QStringLiteral("since"), since->toUTC().toString(Qt::ISODateWithMs));
    if (until)
        q.add(QStringLiteral("until"), until->toUTC().toString(Qt::ISODateWithMs));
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
