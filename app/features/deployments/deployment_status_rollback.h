#pragma once
#include "widgets/deployment_widgets.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

class ApiClient;
class DeploymentStatusActions;
class DeploymentStatusScreen;

// The deployment status page's rollback choices (the last good revision, a revision, a Compose file
// version or a Git commit) and its promotion to the next environment.
class DeploymentRollback : public QObject {
    Q_OBJECT

public:
    DeploymentRollback(ApiClient* client, QString deploymentId, bool manage, DeploymentStatusActions* actions,
        DeploymentStatusScreen* page);

    // Asks what to roll back to, then to which one.
    QCoro::Task<void> rollbackMenu();
    QCoro::Task<void> rollbackToRevision(qint64 revision);
    QCoro::Task<void> promote();

private:
    QCoro::Task<void> pickRevisionAndRollback();
    QCoro::Task<void> rollbackToVersion();
    QCoro::Task<void> rollbackToCommit();
    // Asks "Roll back" with `title` and `text`, then runs the rollback `action`.
    QCoro::Task<void> confirmAndRollBack(QString title, QString text, GatedAction action);
    void snack(const QString& text);
    void setBusy(bool busy);

    ApiClient* client_;
    QString deploymentId_;
    bool manage_;
    DeploymentStatusActions* actions_;
    DeploymentStatusScreen* page_;
};
