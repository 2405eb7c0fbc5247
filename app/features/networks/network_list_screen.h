#pragma once
#include "models/network_volume.h"
#include "widgets/load_slot.h"
#include "widgets/server_chips.h"

#include <QCoroTask>
#include <QWidget>
#include <exception>
#include <optional>

class ApiClient;
class NetworkTableModel;
class QStackedWidget;
class ServerChipRow;
class StateMessage;
class TableFrame;

// The Networks module: every server's networks (or one server's) in a table whose rows unfold to the
// attached containers. Administrators create and remove networks and connect and disconnect containers.
// Each reload shows the progress indicator and then the table afresh, folded and scrolled to the start.
class NetworkListScreen : public QWidget {
    Q_OBJECT

public:
    NetworkListScreen(ApiClient* client, bool isAdmin, QWidget* parent = nullptr);

    TableFrame* table() const { return table_; }
    NetworkTableModel* model() const { return model_; }
    ServerChipRow* chips() const { return chips_; }
    // The empty or error state shown, or null.
    StateMessage* message() const { return message_; }
    bool isLoading() const { return slot_.busy(); }
    // Starts a new load with the selected server; the newest load is shown.
    void refresh();

private:
    QCoro::Task<void> load();
    void showResult();
    void choose(std::optional<QString> serverId);
    void onAction(const QModelIndex& index, const QString& key);
    QCoro::Task<void> openCreate();
    QCoro::Task<void> openConnect(NetworkSummary network);
    QCoro::Task<void> removeNetwork(NetworkSummary network);
    QCoro::Task<void> disconnect(NetworkSummary network, QString containerId);

    ApiClient* client_;
    bool isAdmin_;
    LoadSlot slot_;
    std::optional<QString> selected_;
    KnownServers known_;
    std::exception_ptr error_;
    QStackedWidget* body_;
    QWidget* loading_;
    QWidget* content_;
    ServerChipRow* chips_;
    QStackedWidget* listArea_;
    TableFrame* table_;
    NetworkTableModel* model_;
    StateMessage* message_ = nullptr;
};
