#pragma once
#include "models/alert.h"
#include "models/container.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

class ApiClient;
class QMenu;
class QWidget;

// What an administrator does to the container shown on its page: the lifecycle actions (with a
// confirmation for force-kill and remove), rename, clone and the schedules from the page's menu, and
// the changes the Overview's buttons and the Resources tab offer (restart policy, resource limits,
// recreate, rollback). Its dialogs and snack bars belong to the page, and an outcome is applied only
// while the page is shown; the page learns of it by the signals.
class ContainerDetailActions : public QObject {
    Q_OBJECT

public:
    ContainerDetailActions(ApiClient* client, QString serverId, QString containerId, QString name, QWidget* page);

    // The configuration the recreate sheet opens with: the record's image and ports (one mapping per
    // private port, public port and type), the inspection's settings, command and the named volumes.
    static ContainerConfig recreatePrefill(
        const ContainerInfo& container, const QString& name, const ContainerDetail& detail);

    // The page's actions menu.
    QMenu* menu(QWidget* parent);

    QCoro::Task<void> runAction(QString action, bool force = false);
    QCoro::Task<void> confirmAndRun(QString action, bool force = false);
    QCoro::Task<void> changeRestartPolicy(ContainerDetail detail);
    // The limits dialog prefilled with the container's limits.
    QCoro::Task<void> resizeResources(ContainerDetail detail);
    // The limits dialog prefilled with suggested limits; true when they were saved.
    QCoro::Task<bool> reviewSuggestedLimits(ResourceLimits limits);
    // `container`: the record as the page shows it now.
    QCoro::Task<void> recreate(ContainerInfo container, ContainerDetail detail);
    QCoro::Task<void> rollback(QString previousImage);
    QCoro::Task<void> cloneContainer();
    QCoro::Task<void> renameContainer();
    QCoro::Task<void> openSchedules();

signals:
    // An action runs (the page disables its controls) or has ended.
    void busyChanged(bool busy);
    // The container was changed: the page yields true when it is left.
    void changed();
    // The container's record and inspection are out of date.
    void stale();
    // The container is gone or renamed: the page closes.
    void closeRequested();

private:
    static bool shown(const QPointer<ContainerDetailActions>& self);

    ApiClient* client_;
    QString serverId_;
    QString containerId_;
    QString name_;
    QPointer<QWidget> page_;
};
