#pragma once
#include "models/container.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class ApiClient;
class QWidget;

// The Containers list's actions on its rows: one container's action from its row or card, and the
// pieces of a bulk action on the selection.

// Runs `action` on one container, asking first before a removal; a failure shows in a snack bar on
// `page`. True when the action succeeded and `page` still stands.
QCoro::Task<bool> runContainerRowAction(QWidget* page, ApiClient* client, FleetContainer container, QString action);

// The selected containers (`selectedOrder`, by selection key) that `shown` holds, in the order they
// were selected.
QList<BulkActionTarget> bulkActionTargets(const QList<FleetContainer>& shown, const QStringList& selectedOrder);
// Runs `action` on every one of `targets`, asking first before a removal; `started` runs once the
// request goes out. The outcome, or the failure, shows in a snack bar on `page`. True when the action
// ran and `page` still stands.
QCoro::Task<bool> runContainerBulkAction(
    QWidget* page, ApiClient* client, QList<BulkActionTarget> targets, QString action, std::function<void()> started);
