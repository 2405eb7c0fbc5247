#pragma once
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class ApiClient;

// The live status of one deployment. For now it shows its title.
class DeploymentStatusScreen : public QWidget {
    Q_OBJECT

public:
    DeploymentStatusScreen(ApiClient* client, QString deploymentId, QStringList serviceNames,
        std::optional<QString> composeFileId, bool manage, QWidget* parent = nullptr);

    QString deploymentId() const { return deploymentId_; }

private:
    ApiClient* client_;
    QString deploymentId_;
    QStringList serviceNames_;
    std::optional<QString> composeFileId_;
    bool manage_;
};
