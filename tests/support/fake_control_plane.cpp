/*
 * A scriptable HTTP and WebSocket server for tests, listening on a free local port, that answers
 * each request from the routes the test registered and records every request it reads. HTTP
 * requests go through a route list searched newest first: a match either answers at once from its
 * handler or parks the reply callback in a Deferred until the test releases it, and no match gets
 * a JSON 404. WebSocket upgrades pass a gate that refuses patterns named by refuseSocket, then go
 * to the newest matching socket route or are closed. The query helpers all read the shared
 * `requests` list in the order requests were read.
 */
#include "fake_control_plane.h"

#include <QTest>
#include <algorithm>

void FakeControlPlane::Deferred::release(HttpResponse response)
{
    // Releasing with nothing held is a no-op, so releaseAll and repeated release calls need no
    // check first.
    if (respond_.empty())
        return;
    // The oldest held callback is taken out of the queue before it runs, so pending() and count()
    // already exclude it while the reply is sent.
    auto respond = respond_.front();
    respond_.erase(respond_.begin());
    respond(std::move(response));
}

void FakeControlPlane::Deferred::releaseNewest(HttpResponse response)
{
    if (respond_.empty())
        return;
    // The same as release, but from the back: the callback parked most recently.
    auto respond = respond_.back();
    respond_.pop_back();
    respond(std::move(response));
}

void FakeControlPlane::Deferred::releaseAll(const HttpResponse& response)
{
    while (!respond_.empty())
        release(response);
}

FakeControlPlane::FakeControlPlane(QObject* parent)
    : QObject(parent)
{
    // Port 0 lets the system pick a free port, which baseUrl and port report; failing to listen
    // aborts the test program.
    if (!server_.listen(QHostAddress::LocalHost, 0))
        qFatal("FakeControlPlane: cannot listen: %s", qPrintable(server_.errorString()));
    server_.setHandler([this](const HttpRequest& request, MiniHttpServer::Respond respond) {
        // Recorded before any route is looked up, so requests answered by the 404 below or held by
        // a Deferred are counted too.
        requests.append(request);
        // Walked from the end so that a route registered later overrides an earlier one matching
        // the same request, as a specific route registered after a wildcard does.
        for (auto it = routes_.crbegin(); it != routes_.crend(); ++it) {
            QHash<QString, QString> params;
            if (!it->pattern.matches(request.method, request.path(), &params))
                continue;
            if (it->deferred) {
                // The callback moves into the Deferred; the request stays unanswered until the
                // test calls one of its release methods.
                it->deferred->respond_.push_back(std::move(respond));
                return;
            }
            respond(it->handler(request, params));
            return;
        }
        respond(HttpResponse::json(404,
            {{"error", "no fake route for " + request.method.toStdString() + " " + request.path().toStdString()}}));
    });
    server_.setUpgradeGate([this](const HttpRequest& request) {
        // A false return keeps the handshake from upgrading; the GET route that refuseSocket adds
        // alongside supplies the reply it gets.
        for (const RoutePattern& refused : refusedSockets_) {
            if (refused.matches("GET", request.path(), nullptr))
                return false;
        }
        return true;
    });
    server_.setSocketHandler([this](QWebSocket* socket, const HttpRequest& request) {
        // Appended before matching, so an unmatched socket that is closed below still appears in
        // `sockets`.
        sockets.append(socket);
        const QByteArray path = request.path();
        for (auto it = socketRoutes_.crbegin(); it != socketRoutes_.crend(); ++it) {
            if (it->pattern.matches("GET", path, nullptr)) {
                it->opened(socket, request);
                return;
            }
        }
        socket->close();
    });
}

FakeControlPlane::~FakeControlPlane() = default;

QString FakeControlPlane::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(server_.port());
}

quint16 FakeControlPlane::port() const
{
    return server_.port();
}

void FakeControlPlane::on(const QByteArray& method, const QString& pattern, HttpResponse response)
{
    // The response is captured by value and returned unchanged for every matching request.
    on(method, pattern, [response](const HttpRequest&, const QHash<QString, QString>&) { return response; });
}

void FakeControlPlane::on(const QByteArray& method, const QString& pattern, Handler handler)
{
    routes_.append({RoutePattern(method, pattern), std::move(handler), nullptr});
}

void FakeControlPlane::onJson(const QByteArray& method, const QString& pattern, const FakeJson& body, int status)
{
    on(method, pattern, HttpResponse::json(status, body));
}

std::shared_ptr<FakeControlPlane::Deferred> FakeControlPlane::defer(const QByteArray& method, const QString& pattern)
{
    auto deferred = std::make_shared<Deferred>();
    // A deferred route has an empty handler; the handler never runs because the dispatcher checks
    // `deferred` first.
    routes_.append({RoutePattern(method, pattern), {}, deferred});
    return deferred;
}

void FakeControlPlane::onSocket(const QString& pattern, std::function<void(QWebSocket*, const HttpRequest&)> opened)
{
    socketRoutes_.append({RoutePattern("GET", pattern), std::move(opened)});
}

void FakeControlPlane::refuseSocket(const QString& pattern, HttpResponse response)
{
    // Registers both halves of a refusal: the gate pattern that blocks the upgrade and an ordinary
    // GET route whose response answers the handshake.
    refusedSockets_.append(RoutePattern("GET", pattern));
    on("GET", pattern, std::move(response));
}

QList<HttpRequest> FakeControlPlane::requestsTo(const QByteArray& method, const QString& pattern) const
{
    // The pattern matches against the path only, so requests differing only in their query all
    // count.
    const RoutePattern p(method, pattern);
    QList<HttpRequest> out;
    for (const auto& r : requests)
        if (p.matches(r.method, r.path(), nullptr))
            out.append(r);
    return out;
}

int FakeControlPlane::countOf(const QByteArray& method, const QString& pattern) const
{
    return int(requestsTo(method, pattern).size());
}

QList<QByteArray> FakeControlPlane::targetsOf(const QByteArray& method, const QString& pattern) const
{
    QList<QByteArray> out;
    for (const auto& r : requestsTo(method, pattern))
        out.append(r.target);
    return out;
}

HttpRequest FakeControlPlane::requestFor(const QByteArray& method, const QByteArray& target) const
{
    QList<HttpRequest> found;
    for (const auto& r : requests)
        if (r.method == method && r.target == target)
            found.append(r);
    // None or several matches fail the running test and return an empty request; for example two
    // reads of GET /api/items?page=2 give "2 requests for GET /api/items?page=2".
    if (found.size() != 1) {
        QTest::qFail(qPrintable(QStringLiteral("%1 requests for %2 %3")
                                    .arg(found.size())
                                    .arg(QString::fromLatin1(method), QString::fromLatin1(target))),
            __FILE__, __LINE__);
        return {};
    }
    return found.constFirst();
}

bool FakeControlPlane::received(const QByteArray& target) const
{
    return std::any_of(requests.cbegin(), requests.cend(), [&](const HttpRequest& r) { return r.target == target; });
}

HttpRequest FakeControlPlane::lastTo(const QByteArray& method, const QString& pattern) const
{
    const QList<HttpRequest> matching = requestsTo(method, pattern);
    // The newest match is the last one, since requestsTo keeps read order.
    return matching.isEmpty() ? HttpRequest() : matching.constLast();
}
