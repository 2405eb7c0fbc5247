#pragma once
#include "features/deployments/deployment_timeline.h"
#include "models/deployment.h"
#include "widgets/load_slot.h"

#include <QAbstractSocket>
#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <exception>
#include <optional>

class ApiClient;
class DeploymentActionRow;
class AppBar;
class QLabel;
class QTabWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;
class QWebSocket;
class ProgressSpinner;
class BuildsTab;
class RevisionsTab;
class DriftTab;
class DeploymentServicesTab;
class DeploymentStatusActions;
class DeploymentRollback;

// A stream's failure as a fixed text by its kind (Qt's own text may quote the address and its token),
// or, when the control plane answered the handshake with an HTTP status, that it refused the stream.
QString streamFailureText(const QWebSocket* socket, QAbstractSocket::SocketError error);

// The page of one deployment: its detail, its live event stream, and for operators with the manage
// flag its stack, service and request actions.
class DeploymentStatusScreen : public QWidget {
    Q_OBJECT

public:
    // The newest events kept (with their ids) on a long-lived page.
    static constexpr int eventCapacity = 5000;
    static constexpr int refreshDelayMs = 600;

    DeploymentStatusScreen(ApiClient* client, QString deploymentId, QStringList serviceNames,
        std::optional<QString> composeFileId, bool manage, QWidget* parent = nullptr);
    ~DeploymentStatusScreen() override;

    QString deploymentId() const { return deploymentId_; }

    // State, for tests and the views.
    const std::optional<DeploymentDetail>& detail() const { return detail_; }
    const std::deque<DeploymentEvent>& events() const { return events_; }
    int reloadCount() const { return reloadCount_; }
    bool isBusy() const { return busy_; }
    std::optional<QString> streamError() const { return streamError_; }
    bool rolloutInProgress() const;
    bool actionsEnabled() const;
    QStringList serviceNames() const;
    std::optional<QString> composeFileId() const;
    QTimer* refreshTimer() const { return refreshTimer_; }
    DeploymentTimelineModel* timeline() const { return timelineModel_; }

    void reload();

    // The tabs made so far (each is made when first shown).
    BuildsTab* buildsTab() const { return builds_; }
    RevisionsTab* revisionsTab() const { return revisions_; }
    DriftTab* driftTab() const { return drift_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Gives the area above the tabs the height of what it shows, up to a share of the page.
    void fitTop();
    QCoro::Task<void> loadDetail();
    void connectStream();
    void onFrame(const QString& frame);
    void onStreamEnded(const QString& why);
    void scheduleRefresh();

    QCoro::Task<void> editMetadata();
    QCoro::Task<void> openBackups();
    void setBusy(bool busy);

    // Redraws the parts above the tabs and the services tab from the state.
    void redrawTop();
    void redrawServices();
    // Makes the tab at `index` when it is shown for the first time (or again after a reload).
    void ensureTab(int index);
    void resetLoadingTabs();
    void addActionRow(const DeploymentDetail& detail);
    void addRequestBanner(const DeploymentRequest& request);

    ApiClient* client_;
    QString deploymentId_;
    QStringList serviceNames_;
    std::optional<QString> composeFileId_;
    bool manage_;

    QPointer<QWebSocket> socket_;
    std::deque<DeploymentEvent> events_; // arrival order
    QSet<qint64> seenIds_;
    std::optional<QString> streamError_;
    bool streamEnded_ = false;
    bool busy_ = false;
    std::optional<DeploymentDetail> detail_;
    std::optional<QString> loadError_;
    // A reload after an action or a rollout step must show the state after it: the newest started
    // load wins, and an older answer arriving later is dropped.
    LoadSlot detailSlot_{LoadWinner::NewestStarted};
    int reloadCount_ = 0;
    QTimer* refreshTimer_;
    QTimer* servicesTimer_;

    AppBar* appBar_;
    ProgressSpinner* busySpinner_;
    // The header above the tabs: the deployment's card, and under it the operator's actions and the open
    // requests with their decisions, which take their room first (see fitTop).
    QWidget* top_;
    class QScrollArea* topScroll_;
    QVBoxLayout* topLayout_;
    class QScrollArea* actionScroll_;
    QWidget* actionArea_;
    QVBoxLayout* actionLayout_;
    QTabWidget* tabs_;
    DeploymentTimelineModel* timelineModel_;
    DeploymentServicesTab* servicesTab_;
    QWidget* buildsPage_;
    QWidget* revisionsPage_;
    QWidget* driftPage_;
    BuildsTab* builds_ = nullptr;
    RevisionsTab* revisions_ = nullptr;
    QPointer<DeploymentActionRow> actionRow_;
    DriftTab* drift_ = nullptr;
    QToolButton* settingsButton_ = nullptr;
    DeploymentStatusActions* actions_;
    DeploymentRollback* rollback_;
    bool lastRolling_ = false;
};
