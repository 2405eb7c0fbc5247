#pragma once
#include "models/deployment.h"

#include <QAbstractListModel>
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

// A stream's failure as a fixed text by its kind (Qt's own text may quote the address and its token),
// or, when the control plane answered the handshake with an HTTP status, that it refused the stream.
QString streamFailureText(const QWebSocket* socket, QAbstractSocket::SocketError error);

// The live events of a deployment, newest first; a new event is one inserted row.
class DeploymentTimelineModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { PhaseRole = Qt::UserRole + 1, ServiceRole, SubtitleRole, TimeRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void prepend(const DeploymentEvent& event);
    // Drops the oldest event (the last row).
    void dropOldest();

private:
    std::deque<DeploymentEvent> rows_; // newest first
};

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

    QCoro::Task<void> runStackAction(QString action);
    QCoro::Task<void> gated(std::function<QCoro::Task<DeploymentActionOutcome>(GateOptions)> action, QString prefix);
    QCoro::Task<void> redeploy();
    QCoro::Task<void> redeployService(QString service);
    QCoro::Task<void> scaleService(QString service);
    QCoro::Task<void> approve(DeploymentRequest request);
    QCoro::Task<void> reject(DeploymentRequest request);
    QCoro::Task<void> cancelRequest(DeploymentRequest request);
    QCoro::Task<void> decide(std::function<QCoro::Task<void>()> action, QString successText);
    QCoro::Task<void> rollbackMenu();
    QCoro::Task<void> rollbackToRevision(qint64 revision);
    QCoro::Task<void> pickRevisionAndRollback();
    QCoro::Task<void> rollbackToVersion();
    QCoro::Task<void> rollbackToCommit();
    QCoro::Task<void> promote();
    QCoro::Task<void> editMetadata();
    QCoro::Task<void> openBackups();
    QCoro::Task<bool> confirm(QString title, QString text, QString confirmLabel, bool destructive = false);
    void snack(const QString& text);
    void setBusy(bool busy);

    // Redraws the parts above the tabs and the services tab from the state.
    void redrawTop();
    void redrawServices();
    // Makes the tab at `index` when it is shown for the first time (or again after a reload).
    void ensureTab(int index);
    void resetLoadingTabs();
    QWidget* buildHeader(const DeploymentDetail& detail);
    QWidget* buildActionRow(const DeploymentDetail& detail);
    QWidget* buildRequestBanner(const DeploymentRequest& request);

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
    int reloadCount_ = 0;
    QTimer* refreshTimer_;
    QTimer* servicesTimer_;

    AppBar* appBar_;
    ProgressSpinner* busySpinner_;
    QWidget* top_;
    class QScrollArea* topScroll_;
    QVBoxLayout* topLayout_;
    QTabWidget* tabs_;
    DeploymentTimelineModel* timelineModel_;
    QWidget* timelinePage_;
    QWidget* servicesPage_;
    QWidget* buildsPage_;
    QWidget* revisionsPage_;
    QWidget* driftPage_;
    BuildsTab* builds_ = nullptr;
    RevisionsTab* revisions_ = nullptr;
    DriftTab* drift_ = nullptr;
    QToolButton* settingsButton_ = nullptr;
    QVBoxLayout* servicesLayout_;
    bool lastRolling_ = false;
};
