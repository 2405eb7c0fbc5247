/*
 * Wires a DemoRouter, filled by DemoArea::setUpAll, into a MiniHttpServer so the router answers
 * HTTP requests and WebSocket connections. Each HTTP response goes to an optional observer, then
 * is sent at once or after a random delay. The other methods forward listen, port and error
 * queries to the server.
 */
#include "demo_control_plane.h"

#include "demo_registry.h"

#include <QRandomGenerator>
#include <QTimer>
#include <QWebSocket>

DemoControlPlane::DemoControlPlane(int minDelayMs, int maxDelayMs)
    : router_(std::make_unique<DemoRouter>())
    , server_(std::make_unique<MiniHttpServer>())
{
    DemoArea::setUpAll(*router_);
    const DemoRouter* router = router_.get();
    server_->setHandler([router, observer = observer_, minDelayMs, maxDelayMs](
                            const HttpRequest& request, MiniHttpServer::Respond respond) {
        HttpResponse response = router->handle(request);
        if (*observer)
            (*observer)(request, response);
        if (maxDelayMs <= 0)
            return respond(std::move(response));
        // The upper bound of bounded is exclusive, hence +1: with 100 and 300, the reply waits 100
        // to 300 ms inclusive.
        QTimer::singleShot(QRandomGenerator::global()->bounded(minDelayMs, maxDelayMs + 1),
            [respond = std::move(respond), response = std::move(response)] { respond(response); });
    });
    server_->setSocketHandler([router](QWebSocket* socket, const HttpRequest& request) {
        // Sockets the router declines are closed.
        if (!router->handleSocket(socket, request))
            socket->close();
    });
}

DemoControlPlane::~DemoControlPlane() = default;

bool DemoControlPlane::listen(const QHostAddress& address, quint16 port)
{
    return server_->listen(address, port);
}

quint16 DemoControlPlane::port() const
{
    return server_->port();
}

QString DemoControlPlane::errorString() const
{
    return server_->errorString();
}

QString DemoControlPlane::baseUrl() const
{
    // Always loopback, whatever address listen was given.
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}
