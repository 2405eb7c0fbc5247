#include "api/finished_reply.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace finished_reply {
namespace {

// Whether the reply's error tells of a broken transfer rather than of its HTTP status: Qt also reports
// statuses of 400 and above, and a redirect it would not follow, as errors.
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

} // namespace
} // namespace finished_reply

void FinishedReply::take(QNetworkReply* reply)
{
    QByteArray piece = reply->readAll();
    if (piece.isEmpty())
        return;
    size += piece.size();
    pieces.append(std::move(piece));
}

void FinishedReply::finish(QNetworkReply* reply)
{
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!code.isValid() || finished_reply::isTransportError(reply->error(), code.toInt())) {
        transportError = reply->errorString();
        pieces.clear();
        size = 0;
        return;
    }
    take(reply);
    status = code.toInt();
    contentType = reply->rawHeader("Content-Type");
}

QByteArray FinishedReply::joined() const
{
    if (pieces.size() == 1)
        return pieces.front();
    QByteArray body;
    body.reserve(size);
    for (const QByteArray& piece : pieces)
        body.append(piece);
    return body;
}
