#pragma once
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

class ApiClient;
class QWidget;

// Pushes the status page of a deployment over the pages that hold `from` and completes when it
// closes. An empty id (an outcome that names no deployment) opens nothing.
QCoro::Task<void> openDeploymentStatus(QWidget* from, ApiClient* client, QString deploymentId,
    QStringList serviceNames = {}, std::optional<QString> composeFileId = std::nullopt, bool manage = false);
