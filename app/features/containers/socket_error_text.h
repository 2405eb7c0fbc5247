#pragma once
#include <QPointer>
#include <QString>
#include <optional>

class QUrl;
class QWebSocket;

// The error text of a stream's socket for a status line. A handshake that the control plane answered
// with an HTTP status other than an upgrade reads as refused by the control plane, with that status.
// Any other failure is Qt's text, which may quote the address carrying the session token: the
// address is shown without its query and the token nowhere.
QString socketErrorText(const QWebSocket* socket, const QUrl& address);
QString socketErrorText(QString text, const QUrl& address);

// "refused by the control plane (HTTP 403 Forbidden)" when `text` is Qt's report of a handshake
// answered with an HTTP status; none otherwise.
std::optional<QString> refusedHandshakeText(const QString& text);

// Ends a stream's socket that its owner no longer listens to: an open one sends its close frame, one
// still opening is dropped (it has no connection to send a frame on), and it is deleted later.
void retireSocket(QWebSocket* socket);
// Lets go of `owner`'s stream socket: the pointer is cleared first and the socket's signals to `owner`
// are cut, so nothing of the old stream reaches the owner or a new stream; then it is retired.
void retireSocket(QPointer<QWebSocket>& socket, QObject* owner);
