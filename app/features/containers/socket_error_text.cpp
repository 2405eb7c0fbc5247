/*
 * Turns a WebSocket's error text into a message for a status line. A refused upgrade becomes a
 * short phrase with the HTTP status. Each spelling of the connection address is replaced by the
 * address without query or user info, and any token value still present becomes an ellipsis. The
 * pointer form of retireSocket clears the pointer and disconnects the socket before handing it to
 * the plain form.
 */
#include "features/containers/socket_error_text.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>

std::optional<QString> refusedHandshakeText(const QString& text)
{
    // Qt reports an answer other than 101 to the upgrade as "Unhandled http status code: 403 (Forbidden)".
    static const QRegularExpression status(
        QStringLiteral("http status code: (\\d{3}) \\(([^)]*)\\)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = status.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The reason is capped at 80 characters; an empty reason gives "(HTTP 403)" with no trailing
    // space.
    const QString reason = match.captured(2).trimmed().left(80);
    return QStringLiteral("refused by the control plane (HTTP %1%2)")
        .arg(match.captured(1), reason.isEmpty() ? QString() : QLatin1Char(' ') + reason);
}

QString socketErrorText(const QWebSocket* socket, const QUrl& address)
{
    return socketErrorText(socket->errorString(), address);
}

QString socketErrorText(QString text, const QUrl& address)
{
    if (std::optional<QString> refused = refusedHandshakeText(text))
        text = *refused;
    const QString bare = address.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString();
    // Qt may quote the address encoded, decoded or in display form, so each spelling is replaced;
    // an empty spelling is skipped.
    for (const QString& form : {QString::fromUtf8(address.toEncoded()), address.toString(),
             QUrl::fromPercentEncoding(address.toEncoded()), address.toDisplayString()}) {
        if (!form.isEmpty())
            text.replace(form, bare);
    }
    // Whatever else may still quote the query: drop the token's value in each of its spellings.
    const QUrlQuery query(address);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyEncoded)) {
        // Only the "token" item is scrubbed, in both its encoded and its decoded spelling, because
        // either may appear in the text.
        if (key != QLatin1String("token") || value.isEmpty())
            continue;
        const QString decoded = QUrl::fromPercentEncoding(value.toUtf8());
        for (const QString& form : {value, decoded})
            text.replace(form, QStringLiteral("…"));
    }
    return text;
}

void retireSocket(QWebSocket* socket)
{
    // Only a connected socket has a connection to send a close frame on; any other state is
    // aborted.
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->close();
    else
        socket->abort();
    socket->deleteLater();
}

void retireSocket(QPointer<QWebSocket>& socket, QObject* owner)
{
    QWebSocket* old = socket;
    socket = nullptr;
    if (!old)
        return;
    // The pointer is cleared before the close or abort, so any handler that runs meanwhile already
    // sees no socket.
    old->disconnect(owner);
    retireSocket(old);
}
