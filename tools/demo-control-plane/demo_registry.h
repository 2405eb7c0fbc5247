#pragma once
// The demo control plane's routes. Each area file registers its routes with a
// static DemoArea object, so areas can be added without touching a shared list.
#include "mini_http_server.h"
#include "route_table.h"

#include <QHash>
#include <QList>
#include <QWebSocket>
#include <functional>
#include <iterator>
#include <string>
#include <type_traits>

using DJson = nlohmann::ordered_json;

struct DemoCall {
    const HttpRequest& request;
    QHash<QString, QString> params;
    QString param(const QString& name) const { return params.value(name); }
    DJson body() const; // the request body as JSON, {} when empty or malformed
};

class DemoRouter {
public:
    using Handler = std::function<HttpResponse(const DemoCall&)>;
    using SocketHandler = std::function<void(QWebSocket*, const DemoCall&)>;

    void route(const QByteArray& method, const QString& pattern, Handler handler);
    void socket(const QString& pattern, SocketHandler handler);

    // Answers the request, or 404 when no route matches.
    HttpResponse handle(const HttpRequest& request) const;
    bool handleSocket(QWebSocket* socket, const HttpRequest& request) const;

private:
    QList<std::pair<RoutePattern, Handler>> routes_;
    QList<std::pair<RoutePattern, SocketHandler>> sockets_;
};

class DemoArea {
public:
    using Setup = void (*)(DemoRouter&);
    DemoArea(const char* name, Setup setup);
    static void setUpAll(DemoRouter& router);
};

// Answer helpers.
inline HttpResponse ok(const DJson& body)
{
    return HttpResponse::json(200, body);
}
inline HttpResponse created(const DJson& body)
{
    return HttpResponse::json(201, body);
}
inline HttpResponse fail(int status, const std::string& error)
{
    return HttpResponse::json(status, {{"error", error}});
}
inline HttpResponse noContent()
{
    return HttpResponse::empty(204);
}
// The usual answer for a missing thing: 404 with the error "<what> not found".
inline HttpResponse notFound(const std::string& what)
{
    return fail(404, what + " not found");
}

// The first element of `items` that `matches` accepts; nullptr when there is none.
template <typename List, typename Matches>
auto demoFind(List& items, Matches matches) -> std::remove_reference_t<decltype(*std::begin(items))>*
{
    for (auto& item : items)
        if (matches(item))
            return &item;
    return nullptr;
}

// The element with the id: a record's `id` member, or a JSON object's "id".
template <typename List> auto demoFindById(List& items, const std::string& id)
{
    return demoFind(items, [&id](const auto& item) {
        if constexpr (requires { item.id; }) {
            return item.id == id;
        } else {
            const auto it = item.find("id");
            return it != item.end() && *it == id;
        }
    });
}

template <typename List> auto demoFindById(List& items, const QString& id)
{
    return demoFindById(items, id.toStdString());
}

// Now as UTC ISO-8601 text, optionally shifted by seconds.
std::string demoTime(qint64 offsetSeconds = 0);
// A fresh random id with a prefix: the prefix, "-" and eight hex digits.
std::string demoId(const char* prefix);

// Every demo server, connected or not (from the servers area): its display name, empty when there is no
// such server, and whether it is online with an agent that reported in the last three minutes (it can run a
// rollout).
std::string demoServerName(const std::string& serverId);
bool demoServerConnected(const std::string& serverId);
// How long ago the server's agent last reported, in seconds (-1: never; 0 for a server only the container
// fleet knows).
qint64 demoServerSilentSeconds(const std::string& serverId);
