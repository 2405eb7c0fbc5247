#pragma once
// The one client of the control plane. Each endpoint area declares its
// operations in its own section below and defines them in api_client_<area>.cpp.
#include "api/api_exception.h"
#include "api/http_reply.h"
#include "api/json.h"
#include "api/request_path.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <optional>

// --- records of the endpoint areas (one include per area)
// area: session and servers

// area: containers, images, networks, volumes

// area: alerts and insights
#include "models/alert.h"

// area: kubernetes and helm

// area: compose, deployments, builds, git, governance, preview

// area: databases and postgres

class QNetworkAccessManager;

class ApiClient : public QObject {
    Q_OBJECT

public:
    // The control plane's address fixed at build time (plain HTTP on localhost:8080).
    static QString defaultBaseUrl();

    explicit ApiClient(QObject* parent = nullptr);
    // Tests point the client at their own fake control plane.
    explicit ApiClient(const QString& baseUrl, QObject* parent = nullptr);
    ~ApiClient() override;

    const QString baseUrl;
    std::optional<QString> token;
    std::function<void()> onUnauthorized;
    std::function<void(const QString&)> onTokenRenewed;

    // "Content-Type" and, while a token is held, "Authorization".
    QList<std::pair<QByteArray, QByteArray>> headers() const;

    // ---- live stream addresses
    QUrl serverStreamUri(const QString& serverId) const;
    QUrl containerLogsStreamUri(const QString& serverId, const QString& containerId,
                                const std::optional<QDateTime>& since = {},
                                const std::optional<QDateTime>& until = {},
                                const QStringList& with = {}) const;
    QUrl containerExecUri(const QString& serverId, const QString& containerId) const;
    QUrl hostExecUri(const QString& serverId) const;
    QUrl buildStreamUri(const QString& buildId) const;
    QUrl deploymentStreamUri(const QString& deploymentId) const;

    // ---- request plumbing used by the endpoint operations
    enum class Headers {
        Standard,        // headers()
        ContentTypeOnly, // "Content-Type" alone, never "Authorization"
        None,            // no header at all
        OctetStream,     // headers() with "Content-Type" "application/octet-stream"
    };
    // Sends `method` to baseUrl + path (+ "?" + query when a query is given, even
    // an empty one) and returns the complete reply. No HTTP status at all raises
    // NetworkException.
    QCoro::Task<HttpReply> send(QByteArray method, QByteArray path, std::optional<api::Query> query = {},
                                std::optional<QByteArray> body = {}, Headers headers = Headers::Standard);
    QCoro::Task<HttpReply> get(QByteArray path, std::optional<api::Query> query = {});
    QCoro::Task<HttpReply> del(QByteArray path, std::optional<api::Query> query = {});
    // A JSON body with the standard headers.
    QCoro::Task<HttpReply> sendJson(QByteArray method, QByteArray path, Json body,
                                    std::optional<api::Query> query = {});

    // ==== endpoint operations, one section per area ====

    // ---- session, account and settings

    // ---- servers

    // ---- containers

    // ---- images, registries and image policy

    // ---- networks and volumes

    // ---- alerts and resource insights

    // ---- kubernetes and helm

    // ---- compose files and variable groups

    // ---- deployments

    // ---- builds, stacks and backups

    // ---- git repositories and reports

    // ---- governance

    // ---- deployment preview and drift

    // ---- databases

    // ---- postgres administration

private:
    QUrl streamUri(const QByteArray& path, api::Query query) const;

    QNetworkAccessManager* http_;
};
