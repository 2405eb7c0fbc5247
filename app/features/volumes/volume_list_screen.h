#pragma once
#include "models/network_volume.h"
#include "widgets/load_slot.h"
#include "widgets/server_chips.h"

#include <QCoroTask>
#include <QWidget>
#include <exception>
#include <optional>

class ApiClient;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class ServerChipRow;
class StateMessage;
class TableFrame;
class VolumeFilterProxy;
class VolumeTableModel;

// The Volumes module: every server's named volumes (or one server's) with size, users and orphan state,
// narrowed by a name search and "Orphaned only" without a request; a row opens the volume's detail.
// Administrators create and delete volumes. Each reload shows the progress indicator, then the table.
class VolumeListScreen : public QWidget {
    Q_OBJECT

public:
    VolumeListScreen(ApiClient* client, bool isAdmin, QWidget* parent = nullptr);

    TableFrame* table() const { return table_; }
    VolumeTableModel* model() const { return model_; }
    VolumeFilterProxy* proxy() const { return proxy_; }
    QLineEdit* searchField() const { return search_; }
    ServerChipRow* chips() const { return chips_; }
    QPushButton* orphanedChip() const { return orphaned_; }
    // The empty or error state shown, or null.
    StateMessage* message() const { return message_; }
    bool isLoading() const { return slot_.busy(); }
    void refresh();

private:
    QCoro::Task<void> load();
    void showResult();
    // Chooses between the table and the empty states for what the filters leave.
    void showFiltered();
    void clearMessage();
    void clearFilters();
    QCoro::Task<void> openDetail(VolumeSummary volume);
    QCoro::Task<void> openCreate();
    QCoro::Task<void> deleteVolume(VolumeSummary volume);

    ApiClient* client_;
    bool isAdmin_;
    LoadSlot slot_;
    std::optional<QString> selected_;
    KnownServers known_;
    bool loaded_ = false;
    std::exception_ptr error_;
    QLineEdit* search_;
    QStackedWidget* body_;
    QWidget* loading_;
    QWidget* content_;
    ServerChipRow* chips_;
    QPushButton* orphaned_;
    QStackedWidget* listArea_;
    TableFrame* table_;
    VolumeTableModel* model_;
    VolumeFilterProxy* proxy_;
    StateMessage* message_ = nullptr;
};
