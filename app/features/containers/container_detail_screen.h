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
class ContainerInspection;
class ProgressSpinner;
class QMenu;
class QScrollArea;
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

    // "—" without a creation time; else "3d 4h", "1h 1m" or "59m" as of `now`.
    static QString uptime(
        const std::optional<Instant>& created, const QDateTime& now = QDateTime::currentDateTimeUtc());
    // The configuration the recreate sheet opens with: the record's image and ports (one mapping per
    // private port, public port and type), the inspection's settings, command and the named volumes.
    static ContainerConfig recreatePrefill(
        const ContainerInfo& container, const QString& name, const ContainerDetail& detail);

private:
    enum class Tab { Overview, Resources, Logs, Terminal, Events };

    Tab tabAt(int index) const;
    void showTab(int index);
    QWidget* buildOverview();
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

    QCoro::Task<void> runAction(QString action, bool force = false);
    QCoro::Task<void> confirmAndRun(QString action, bool force = false);
    void refreshDetail();
    QCoro::Task<void> changeRestartPolicy(ContainerDetail detail);
    QCoro::Task<void> resizeResources(ContainerDetail detail);
    // The limits dialog prefilled with suggested limits; true when they were saved.
    QCoro::Task<bool> reviewSuggestedLimits(ResourceLimits limits);
    QCoro::Task<void> recreate(ContainerDetail detail);
    QCoro::Task<void> rollback();
    QCoro::Task<void> cloneContainer();
    QCoro::Task<void> renameContainer();
    QCoro::Task<void> openSchedules();

    bool serverDisconnected() const;

    ApiClient* client_;
    QString serverId_;
    QString serverName_;
    ContainerInfo container_;
    bool isAdmin_;
    int initialTab_;
    QString currentName_;

    std::optional<Server> server_;
    QList<ImageRollbackEntry> rollbackHistory_;
    QPointer<ContainerInspection> inspection_; // handed to the Resources tab
    std::optional<ContainerDetail> detail_;
    std::optional<QString> detailError_;
    int detailGeneration_ = 0;
    bool busy_ = false;
    bool changed_ = false;

    AppBar* appBar_ = nullptr;
    ProgressSpinner* busySpinner_ = nullptr;
    QToolButton* actionsButton_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QVBoxLayout* slot_ = nullptr;
    QPointer<QWidget> content_;
    QPointer<QScrollArea> overview_;
    QPointer<QWidget> inspected_;
    QList<QPointer<QWidget>> busyControls_;
};
