#include "features/containers/socket_error_text.h"

#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>

QString socketErrorText(const QWebSocket* socket, const QUrl& address)
{
    return socketErrorText(socket->errorString(), address);
}

QString socketErrorText(QString text, const QUrl& address)
{
    const QString bare = address.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString();
    for (const QString& form : {QString::fromUtf8(address.toEncoded()), address.toString(),
             QUrl::fromPercentEncoding(address.toEncoded()), address.toDisplayString()}) {
        if (!form.isEmpty())
            text.replace(form, bare);
    }
    // Whatever else may still quote the query: drop the token's value in each of its spellings.
    const QUrlQuery query(address);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyEncoded)) {
        if (key != QLatin1String("token") || value.isEmpty())
            continue;
        const QString decoded = QUrl::fromPercentEncoding(value.toUtf8());
        for (const QString& form : {value, decoded})
            text.replace(form, QStringLiteral("…"));
    }
    return text;
}
