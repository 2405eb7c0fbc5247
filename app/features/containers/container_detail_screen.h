#pragma once
#include "models/alert.h"
#include "models/container.h"
#include "models/server.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class ApiClient;
class AppBar;
class ContainerDetailActions;
class ContainerInspection;
class ContainerOverviewTab;
class ProgressSpinner;
class QTabBar;
class QToolButton;
class QVBoxLayout;

// The page of one container: its Overview, Resources, Logs, Terminal (administrators) and Events
// tabs over one content slot, and for administrators the lifecycle actions and changes. A tab's
// content exists only while the tab is shown, so its requests and streams stop when it is hidden.
// Popped after a change (by back, Esc or Alt+Left too), the page yields true.
class ContainerDetailScreen : public QWidget {
    Q_OBJECT

public:
    ContainerDetailScreen(ApiClient* client, QString serverId, QString serverName, ContainerInfo container,
        bool isAdmin, int initialTab = 0, QWidget* parent = nullptr);
    ~ContainerDetailScreen() override;

    const ContainerInfo& container() const { return container_; }
    QString serverId() const { return serverId_; }

    // What the page shows, for tests and looks.
    QTabBar* tabBar() const { return tabs_; }
    QWidget* currentContent() const { return content_; }
    QToolButton* actionsButton() const { return actionsButton_; }
    bool busy() const { return busy_; }
    bool changed() const { return changed_; }

private:
    enum class Tab { Overview, Resources, Logs, Terminal, Events };

    Tab tabAt(int index) const;
    void showTab(int index);
    void fillInspected();
    void redrawOverview();
    void setBusy(bool busy);
    void markChanged();
    void closeWithTrue();

    QCoro::Task<void> loadServer();
    QCoro::Task<void> loadDetail();
    QCoro::Task<void> loadRollbackHistory();
    // Re-reads the container's record (status, ports, networks, mounts) after a change.
    QCoro::Task<void> reloadRecord();
    void refreshDetail();

    ApiClient* client_;
    QString serverId_;
    QString serverName_;
    ContainerInfo container_;
    bool isAdmin_;
    int initialTab_;

    std::optional<Server> server_;
    QList<ImageRollbackEntry> rollbackHistory_;
    QPointer<ContainerInspection> inspection_; // handed to the Resources tab
    std::optional<ContainerDetail> detail_;
    std::optional<QString> detailError_;
    int detailGeneration_ = 0;
    bool busy_ = false;
    bool changed_ = false;

    ContainerDetailActions* actions_;
    AppBar* appBar_ = nullptr;
    ProgressSpinner* busySpinner_ = nullptr;
    QToolButton* actionsButton_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QVBoxLayout* slot_ = nullptr;
    QPointer<QWidget> content_;
    QPointer<ContainerOverviewTab> overview_;
};
