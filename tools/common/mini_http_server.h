#pragma once
// A small HTTP/1.1 + WebSocket server on loopback, shared by the tests' fake
// control plane and the demo control plane. It keeps the raw request target so
// that tests can check percent-encodings and a trailing "?" byte for byte.
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <nlohmann/json.hpp>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

struct HttpRequest {
    QByteArray method;
    QByteArray target; // raw, as on the request line: path plus "?" and query
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray path() const;                         // raw path, still percent-encoded
    QByteArray query() const;                        // raw query without "?"
    bool hasQuery() const;                           // the target contains "?"
    QByteArray header(const QByteArray& name) const; // case-insensitive; empty when missing
    bool hasHeader(const QByteArray& name) const;
    QString queryValue(const QString& key) const; // decoded form value
    nlohmann::ordered_json json() const;          // body parsed as JSON
};

struct HttpResponse {
    int status = 200;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;

    static HttpResponse json(int status, const nlohmann::ordered_json& value);
    static HttpResponse text(
        int status, const QByteArray& body, const QByteArray& contentType = "text/plain; charset=utf-8");
    static HttpResponse empty(int status);
};

class MiniHttpServer : public QObject {
    Q_OBJECT

public:
    using Respond = std::function<void(HttpResponse)>;
    // Called for every request; the handler answers through `respond`, now or later.
    using Handler = std::function<void(const HttpRequest&, Respond)>;
    // Called for every accepted WebSocket with the request that opened it.
    using SocketHandler = std::function<void(QWebSocket*, const HttpRequest&)>;
    // Decides whether an upgrade request becomes a WebSocket; one it refuses goes to the handler.
    using UpgradeGate = std::function<bool(const HttpRequest&)>;

    explicit MiniHttpServer(QObject* parent = nullptr);
    ~MiniHttpServer() override;

    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const;
    QString errorString() const;

    void setHandler(Handler handler) { handler_ = std::move(handler); }
    void setSocketHandler(SocketHandler handler) { socketHandler_ = std::move(handler); }
    void setUpgradeGate(UpgradeGate gate) { upgradeGate_ = std::move(gate); }

private:
    void onReadyRead(QTcpSocket* socket);
    void onWebSocket();

    struct Connection {
        bool busy = false;     // a request is with the handler; later bytes wait in the socket
        bool headRead = false; // the request line and headers are read; the body follows
        HttpRequest request;   // the request being read
        qint64 bodyLength = 0; // its Content-Length
    };

    QTcpServer* tcp_;
    QWebSocketServer* ws_;
    Handler handler_;
    SocketHandler socketHandler_;
    UpgradeGate upgradeGate_;
    QHash<QTcpSocket*, Connection> connections_;
    QHash<quint16, HttpRequest> pendingUpgrades_; // by the client's port
};
