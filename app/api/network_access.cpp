/*
 * Configures each QNetworkAccessManager for the control plane: a cookie jar that keeps and sends
 * nothing, redirects only within the same origin, and a direct connection when the base URL's host
 * is a loopback address.
 */
#include "api/network_access.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QUrl>

namespace network_access {
namespace {

class NoCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    // Returning false reports every cookie as refused, and cookiesForUrl never offers one.
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
};

bool isLoopbackHost(const QString& host)
{
    if (host == QLatin1String("localhost"))
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

} // namespace
} // namespace network_access

void configureNetworkAccess(QNetworkAccessManager* manager, const QString& baseUrl)
{
    manager->setCookieJar(new network_access::NoCookieJar(manager));
    manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    if (network_access::isLoopbackHost(QUrl(baseUrl).host()))
        manager->setProxy(QNetworkProxy::NoProxy);
}
