/*
 * Serves HTTP/1.1 requests and WebSocket upgrades over one QTcpServer. Each accepted socket gets a
 * Connection entry in connections_. onReadyRead peeks until the blank line that ends the headers
 * and parses the request line and headers. If the request asks to upgrade and the gate allows it,
 * the socket goes to the QWebSocketServer. Otherwise the head is consumed and Content-Length bytes
 * of body are collected before the request goes to handler_ with a respond callback. While busy is
 * set, later bytes wait in the socket until respond writes the answer; upgrade requests are parked
 * in pendingUpgrades_ by client port so onWebSocket can hand them to socketHandler_.
 */
#include "mini_http_server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>
#include <utility>

// Everything before the first '?', or the whole target when there is none, with no decoding:
// "/a%2Fb?x" gives "/a%2Fb".
QByteArray HttpRequest::path() const
{
    const auto q = target.indexOf('?');
    return q < 0 ? target : target.left(q);
}

// The bytes after the first '?'. Both "/a?" and "/a" give an empty query; hasQuery is what tells
// them apart.
QByteArray HttpRequest::query() const
{
    const auto q = target.indexOf('?');
    return q < 0 ? QByteArray() : target.mid(q + 1);
}

bool HttpRequest::hasQuery() const
{
    return target.contains('?');
}

// Linear scan in arrival order, so the first of duplicate headers wins. An empty value and a
// missing header both return empty here; hasHeader separates them.
QByteArray HttpRequest::header(const QByteArray& name) const
{
    for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

bool HttpRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Splits the raw query on '&' and turns '+' into a space in key and value before percent-decoding,
// so a literal plus must arrive as %2B. The first pair whose decoded key matches wins. For
// "a=1&b=x+y%21", key "b" gives "x y!". A key without '=' yields an empty string, the same as a
// missing key.
QString HttpRequest::queryValue(const QString& key) const
{
    for (const QByteArray& pair : query().split('&')) {
        const auto eq = pair.indexOf('=');
        QByteArray k = eq < 0 ? pair : pair.left(eq);
        QByteArray v = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        k.replace('+', ' ');
        v.replace('+', ' ');
        if (QString::fromUtf8(QByteArray::fromPercentEncoding(k)) == key)
            return QString::fromUtf8(QByteArray::fromPercentEncoding(v));
    }
    return {};
}

// The library throws its parse error when the body is not valid JSON, an empty body included;
// nothing here catches it.
nlohmann::ordered_json HttpRequest::json() const
{
    return nlohmann::ordered_json::parse(body.toStdString());
}

// No Content-Length is set here; respond in onReadyRead adds it to every response it writes.
HttpResponse HttpResponse::json(int status, const nlohmann::ordered_json& value)
{
    return {status, QByteArray::fromStdString(value.dump()), {{"Content-Type", "application/json"}}};
}

HttpResponse HttpResponse::text(int status, const QByteArray& body, const QByteArray& contentType)
{
    return {status, body, {{"Content-Type", contentType}}};
}

HttpResponse HttpResponse::empty(int status)
{
    return {status, {}, {}};
}

// Reason phrase for the status line. Any code not listed, such as 422, gets the generic phrase
// "Status", while the numeric code still goes out unchanged.
static QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Both servers are children of this object. The WebSocket server never listens by itself and only
// receives sockets passed to it through handleConnection.
MiniHttpServer::MiniHttpServer(QObject* parent)
    : QObject(parent)
    , tcp_(new QTcpServer(this))
    , ws_(new QWebSocketServer(QStringLiteral("vornick"), QWebSocketServer::NonSecureMode, this))
{
    connect(tcp_, &QTcpServer::newConnection, this, [this] {
        // Drains every pending connection, since one newConnection signal can stand for several
        // sockets.
        while (QTcpSocket* socket = tcp_->nextPendingConnection()) {
            connections_.insert(socket, {});
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            // The entry is removed before deletion is scheduled, so any later onReadyRead for this
            // socket finds no entry and returns.
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                connections_.remove(socket);
                socket->deleteLater();
            });
        }
    });
    connect(ws_, &QWebSocketServer::newConnection, this, &MiniHttpServer::onWebSocket);
}

MiniHttpServer::~MiniHttpServer() = default;

// Port 0 lets the system pick a free port; read it back with port() after a successful listen.
bool MiniHttpServer::listen(const QHostAddress& address, quint16 port)
{
    return tcp_->listen(address, port);
}

quint16 MiniHttpServer::port() const
{
    return tcp_->serverPort();
}

QString MiniHttpServer::errorString() const
{
    return tcp_->errorString();
}

// Handles at most one request per call: the head if not yet read, then the body. While a handler
// still owns the previous request (busy), it returns and leaves the bytes buffered until respond
// resumes reading.
void MiniHttpServer::onReadyRead(QTcpSocket* socket)
{
    auto it = connections_.find(socket);
    if (it == connections_.end() || it->busy)
        return;
    Connection& connection = *it;
    if (!connection.headRead) {
        // Peek first: a WebSocket upgrade hands the untouched bytes to the WebSocket server.
        const QByteArray data = socket->peek(socket->bytesAvailable());
        // With no complete head yet it waits; each readyRead peeks the whole buffer again from the
        // start.
        const auto headerEnd = data.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        // Splitting on '\n' and trimming each line accepts both CRLF and bare LF line ends inside
        // the head.
        const QList<QByteArray> lines = data.left(headerEnd).split('\n');
        HttpRequest request;
        // "GET /a?b HTTP/1.1" gives method "GET" and target "/a?b"; missing parts become empty.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        qint64 length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const auto colon = line.indexOf(':');
            // Skips lines without a colon or starting with one, so an empty header name is never
            // stored.
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            // A later Content-Length overrides an earlier one, and a value that does not parse
            // gives 0, which means no body.
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        // With no gate set, every upgrade request is taken; a refused one carries on as a normal
        // request for the handler.
        if (request.header("upgrade").compare("websocket", Qt::CaseInsensitive) == 0
            && (!upgradeGate_ || upgradeGate_(request))) {
            // Our slots and the entry go before the hand-over, so this server stops reading a
            // socket that the WebSocket server now owns. The head was only peeked, so its bytes
            // remain for the handshake.
            disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
            disconnect(socket, &QTcpSocket::disconnected, this, nullptr);
            connections_.remove(socket);
            // Keyed by the client's port, which onWebSocket reads back from the QWebSocket to pair
            // it with this request.
            pendingUpgrades_.insert(socket->peerPort(), request);
            ws_->handleConnection(socket);
            return;
        }
        // Consumes the head plus the four-byte blank line; only now do these bytes leave the
        // socket.
        socket->read(headerEnd + 4);
        connection.request = std::move(request);
        connection.bodyLength = length;
        connection.headRead = true;
    }
    // Take the body as it arrives: re-reading all that is buffered on every piece made a
    // large upload quadratic.
    const qint64 missing = connection.bodyLength - connection.request.body.size();
    if (missing > 0) {
        // Reads no more than missing, so the bytes of a pipelined next request stay in the socket.
        // For example, with Content-Length 10, 4 bytes collected and 20 buffered, it reads 6.
        connection.request.body += socket->read(std::min(missing, socket->bytesAvailable()));
        if (connection.request.body.size() < connection.bodyLength)
            return; // wait for the rest of the body
    }
    // The entry is reset before the handler runs, so the next request on this connection starts
    // clean. busy stops any parsing until respond runs.
    const HttpRequest request = std::exchange(connection.request, HttpRequest());
    connection.headRead = false;
    connection.bodyLength = 0;
    connection.busy = true;

    // The socket may be deleted before an asynchronous handler answers; the guard turns a late
    // respond into a no-op.
    QPointer<QTcpSocket> guard(socket);
    // Writes the status line, the response's own headers and a Content-Length taken from the body,
    // then clears busy so this connection can read again.
    auto respond = [this, guard](HttpResponse response) {
        if (!guard)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
        for (const auto& [k, v] : response.headers)
            out += k + ": " + v + "\r\n";
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
        out += response.body;
        guard->write(out);
        auto c = connections_.find(guard.data());
        if (c != connections_.end())
            c->busy = false;
        // Bytes buffered while busy raise no new readyRead, so reading is restarted here. It is
        // queued so a handler that answers synchronously does not re-enter onReadyRead inside the
        // current call.
        if (guard->bytesAvailable() > 0) {
            QTcpSocket* s = guard.data();
            QMetaObject::invokeMethod(
                this,
                [this, s, guard] {
                    if (guard)
                        onReadyRead(s);
                },
                Qt::QueuedConnection);
        }
    };
    // Without a handler, every request is answered with 404 at once.
    if (handler_)
        handler_(request, respond);
    else
        respond(HttpResponse::empty(404));
}

void MiniHttpServer::onWebSocket()
{
    // Pairs each handshaken socket with the request stashed by onReadyRead; take() also removes it
    // from pendingUpgrades_.
    while (QWebSocket* socket = ws_->nextPendingConnection()) {
        HttpRequest request = pendingUpgrades_.take(socket->peerPort());
        // An empty target means no request was stashed for that port. The target is then rebuilt
        // from the socket's URL as path and query, while method and headers stay empty.
        if (request.target.isEmpty())
            request.target = socket->requestUrl().toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
        // Each accepted socket schedules its own deletion when it disconnects.
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        if (socketHandler_)
            socketHandler_(socket, request);
        else
            socket->close();
    }
}
