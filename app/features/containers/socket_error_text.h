#pragma once
#include <QString>

class QUrl;
class QWebSocket;

// The error text of a stream's socket for a status line. Qt's text may quote the address, which
// carries the session token: the address is shown without its query and the token nowhere.
QString socketErrorText(const QWebSocket* socket, const QUrl& address);
QString socketErrorText(QString text, const QUrl& address);
