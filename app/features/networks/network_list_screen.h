#pragma once
#include "models/network_volume.h"
#include "widgets/list_page.h"

#include <QCoroTask>

class NetworkTableModel;

// The Networks module: every server's networks (or one server's) in a table whose rows unfold to the
// attached containers. Administrators create and remove networks and connect and disconnect containers.
// Each reload shows the progress indicator and then the table afresh, folded and scrolled to the start.
class NetworkListScreen : public ListScreen {
    Q_OBJECT

public:
    NetworkListScreen(ApiClient* client, bool isAdmin, QWidget* parent = nullptr);

    NetworkTableModel* model() const { return model_; }

private:
    EmptyState emptyState();
    void onAction(const QModelIndex& index, const QString& key);
    void openCreate();
    QCoro::Task<void> removeNetwork(NetworkSummary network);

    NetworkTableModel* model_;
};
