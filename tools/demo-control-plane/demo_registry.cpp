/*
 * Backs demo_registry.h: each DemoArea constructor appends its area's setup function to a
 * function-local list, and DemoArea::setUpAll later runs them in that order to fill a DemoRouter.
 * The router then matches requests against its routes in registration order.
 */
#include "demo_registry.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace {
// A function-local static is built on first use, so DemoArea objects in other files can register
// during static initialization in any order.
QList<std::pair<const char*, DemoArea::Setup>>& areas()
{
    static QList<std::pair<const char*, DemoArea::Setup>> list;
    return list;
}
} // namespace

DJson DemoCall::body() const
{
    try {
        DJson value = DJson::parse(request.body.toStdString());
        // Valid JSON that is not an object, such as an array, also yields {}.
        return value.is_object() ? value : DJson::object();
    } catch (const DJson::exception&) {
        return DJson::object();
    }
}

void DemoRouter::route(const QByteArray& method, const QString& pattern, Handler handler)
{
    routes_.append({RoutePattern(method, pattern), std::move(handler)});
}

void DemoRouter::socket(const QString& pattern, SocketHandler handler)
{
    sockets_.append({RoutePattern("GET", pattern), std::move(handler)});
}

HttpResponse DemoRouter::handle(const HttpRequest& request) const
{
    // The first matching pattern wins; any std::exception from its handler, such as a JSON type
    // error, becomes a 400 with the exception's message.
    for (const auto& [pattern, handler] : routes_) {
        QHash<QString, QString> params;
        if (pattern.matches(request.method, request.path(), &params)) {
            try {
                return handler(DemoCall{request, params});
            } catch (const std::exception& e) {
                return fail(400, e.what());
            }
        }
    }
    return fail(404, "not found: " + request.method.toStdString() + " " + request.path().toStdString());
}

bool DemoRouter::handleSocket(QWebSocket* socket, const HttpRequest& request) const
{
    for (const auto& [pattern, handler] : sockets_) {
        QHash<QString, QString> params;
        // Socket routes are matched as GET whatever the request's method; false tells the caller
        // no socket route matched.
        if (pattern.matches("GET", request.path(), &params)) {
            handler(socket, DemoCall{request, params});
            return true;
        }
    }
    return false;
}

DemoArea::DemoArea(const char* name, Setup setup)
{
    areas().append({name, setup});
}

void DemoArea::setUpAll(DemoRouter& router)
{
    for (const auto& [name, setup] : areas())
        setup(router);
}

std::string demoTime(qint64 offsetSeconds)
{
    return QDateTime::currentDateTimeUtc().addSecs(offsetSeconds).toString(Qt::ISODateWithMs).toStdString();
}

std::string demoId(const char* prefix)
{
    // A 32-bit random value in hex, left-padded to eight digits: 0x1a2b with prefix "dep" gives
    // "dep-00001a2b".
    return std::string(prefix) + "-"
        + QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, QLatin1Char('0')).toStdString();
}
