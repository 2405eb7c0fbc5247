#pragma once
// An in-process control plane for tests: scripted replies by method and path
// pattern, every request recorded raw, deferred replies, and WebSocket routes.
#include "mini_http_server.h"
#include "route_table.h"

#include <QList>
#include <QPointer>
#include <QWebSocket>
#include <functional>
#include <memory>

using FakeJson = nlohmann::ordered_json;

class FakeControlPlane : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<HttpResponse(const HttpRequest&, const QHash<QString, QString>& params)>;

    // A reply held back until the test releases it.
    class Deferred {
    public:
        bool pending() const { return !respond_.empty(); }
        int count() const { return int(respond_.size()); }
        // Answers the held request read first (or last). Which one the client sent first is known only
        // when the test waited for the first to be held before making the client send the second.
        void release(HttpResponse response);
        void releaseNewest(HttpResponse response);
        void releaseAll(const HttpResponse& response);

    private:
        friend class FakeControlPlane;
        std::vector<MiniHttpServer::Respond> respond_;
    };

    explicit FakeControlPlane(QObject* parent = nullptr);
    ~FakeControlPlane() override;

    QString baseUrl() const; // "http://127.0.0.1:<port>"
    quint16 port() const;

    // Later routes win over earlier ones for the same request.
    void on(const QByteArray& method, const QString& pattern, HttpResponse response);
    void on(const QByteArray& method, const QString& pattern, Handler handler);
    void onJson(const QByteArray& method, const QString& pattern, const FakeJson& body, int status = 200);
    std::shared_ptr<Deferred> defer(const QByteArray& method, const QString& pattern);

    // WebSocket routes; `opened` runs with each accepted socket.
    void onSocket(const QString& pattern, std::function<void(QWebSocket*, const HttpRequest&)> opened);
    QList<QPointer<QWebSocket>> sockets; // every accepted socket, in order
    // Answers the handshake of a WebSocket route with `response` instead of upgrading it.
    void refuseSocket(const QString& pattern, HttpResponse response);

    // Every HTTP request in the order the fake read them. Requests the client sends at once travel on
    // several connections and may be read in any order: ask for the one you mean (by method, path and
    // query), and count or wait for a request before asserting that none came.
    QList<HttpRequest> requests;
    // The request read last: only meaningful while the client sends one request at a time, each
    // answered before the next (an API call awaited in turn).
    const HttpRequest& last() const { return requests.constLast(); }
    // The latest request matching a method and a pattern (an empty one when none came): for a route the
    // client calls one request at a time.
    HttpRequest lastTo(const QByteArray& method, const QString& pattern) const;
    // Whether a request with this target (path and query) came, in whatever order.
    bool received(const QByteArray& target) const;
    // Requests matching a method and a pattern.
    QList<HttpRequest> requestsTo(const QByteArray& method, const QString& pattern) const;
    int countOf(const QByteArray& method, const QString& pattern) const;
    // The targets (path and query) of the requests matching a method and a pattern.
    QList<QByteArray> targetsOf(const QByteArray& method, const QString& pattern) const;
    // The request whose method and target (path and query) are these; fails the running test
    // when none or several came.
    HttpRequest requestFor(const QByteArray& method, const QByteArray& target) const;

private:
    struct Route {
        RoutePattern pattern;
        Handler handler;
        std::shared_ptr<Deferred> deferred;
    };
    struct SocketRoute {
        RoutePattern pattern;
        std::function<void(QWebSocket*, const HttpRequest&)> opened;
    };
    MiniHttpServer server_;
    QList<Route> routes_;
    QList<SocketRoute> socketRoutes_;
    QList<RoutePattern> refusedSockets_;
};
