// Asking the control plane what a deployment would do, and how far one has drifted.
#include "api/preview_drift_api.h"

QCoro::Task<DeploymentPreview> ApiClient::previewDeployment(
    QString composeFileId, QMap<QString, QString> env, QString serverId)
{
    Json body = Json::object();
    body["composeFileId"] = jw::str(composeFileId);
    body["serverId"] = jw::str(serverId);
    body["env"] = jw::textMap(env);
    const HttpReply r = co_await sendJson("POST", "/api/deployments/preview", std::move(body));
    if (r.status != 200) {
        // Like the error-field failure, except that JSON other than an object
        // is reported with the whole body instead of a type error.
        const QString text = r.text();
        const Json value = Json::parse(text.toStdString());
        if (!value.is_object())
            throw ApiException(r.status, text);
        expectStatus(r, {200}, Failure::ErrorField);
    }
    co_return DeploymentPreview::fromJson(r.json());
}

QCoro::Task<DriftReport> ApiClient::getDeploymentDrift(QString deploymentId)
{
    const HttpReply r = co_await get("/api/deployments/" + api::seg(deploymentId) + "/drift");
    expectStatus(r, {200}, Failure::Structured);
    co_return DriftReport::fromJson(r.json());
}
