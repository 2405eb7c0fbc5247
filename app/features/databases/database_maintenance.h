#pragma once
#include "models/database.h"
#include "widgets/deployment_widgets.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>

class DatabaseDetailScreen;
class QMenu;

// The management actions of the database detail page's "Database actions" menu: version and resources,
// clone, refresh from a backup, logical export, migration from an older major version, and removal.
// Each action ends when its flow has ended.
class DatabaseMaintenance : public QObject {
    Q_OBJECT

public:
    explicit DatabaseMaintenance(DatabaseDetailScreen* page);

    // Fills `menu` with the actions `instance`'s engine offers (kept while the engine stays the same).
    void fillMenu(QMenu* menu, const DatabaseInstance& instance);
    // Runs the menu action named `value` on the page's instance.
    void runMenuAction(const QString& value);

    QCoro::Task<void> configure(DatabaseInstance instance);
    QCoro::Task<void> createClone(DatabaseDetail detail);
    QCoro::Task<void> refreshFromBackup(DatabaseInstance instance);
    QCoro::Task<void> exportForMigration(DatabaseInstance instance);
    QCoro::Task<void> migrateFromBackup(DatabaseInstance instance);
    QCoro::Task<void> removeDatabase();

private:
    // Runs a request that a deployment gate may hold (failures read "<prefix>: …"), then re-reads the page.
    QCoro::Task<void> runGated(std::function<QCoro::Task<DeploymentActionOutcome>(GateOptions)> action, QString prefix);

    DatabaseDetailScreen* page_;
    QString menuEngine_;
};
