#pragma once
#include "models/database.h"
#include "models/json.h"
#include "widgets/load_slot.h"
#include "widgets/page_action.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <array>
#include <exception>
#include <functional>
#include <optional>

class ApiClient;
class PostgresSqlTab;
class QAbstractButton;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QToolButton;

// The administration page of one managed PostgreSQL instance: live statistics and alerts, client
// sessions and slow queries, storage sizes, and an SQL console with user administration. Six loads run
// side by side, each shown by its own view; one change runs at a time, and a change that succeeded
// reloads all six.
class PostgresAdminScreen : public QWidget {
    Q_OBJECT

public:
    enum Load { Overview, Metrics, Alerts, Sessions, SlowQueries, Sizes, LoadCount };

    PostgresAdminScreen(ApiClient* client, DatabaseInstance instance, bool manage, QWidget* parent = nullptr);

    ApiClient* client() const { return client_; }
    const DatabaseInstance& instance() const { return instance_; }
    bool manage() const { return manage_; }
    bool isBusy() const { return busy_; }
    QTabWidget* tabs() const { return tabs_; }
    PostgresSqlTab* sqlTab() const { return sqlTab_; }

    // Starts all six loads; each view keeps its last outcome until the new one arrives.
    void refresh();
    // Runs one change: `ask` first (when given), then `request` unless another change is running; its
    // message (when not empty) is shown and the page reloads; a failure shows its error text and
    // reloads nothing.
    using Ask = std::function<QCoro::Task<bool>()>;
    using Request = std::function<QCoro::Task<PageActionResult>()>;
    QCoro::Task<void> runChange(Ask ask, Request request);
    // Shows `text` in a snack bar while the page is shown.
    void message(const QString& text);

private:
    struct LoadState {
        // Each view shows the answer of the load started last.
        LoadSlot slot{LoadWinner::NewestStarted};
        bool settled = false;
        std::optional<Json> answer;
        std::exception_ptr error;
    };

    QCoro::Task<void> load(Load which);
    void showLoad(Load which);
    void showMonitoring();
    void showSessions();
    void showStorage();
    void setTabContent(int tab, QWidget* content);
    // The view of one load: progress, the builder's view of its answer, the 409 view, or the failure.
    QWidget* view(Load which, const std::function<void(const Json&, QWidget*)>& build,
        const std::function<QWidget*(const QString&)>& onConflict = {});
    QPushButton* changeButton(const char* icon, const QString& label, QWidget* parent);
    QToolButton* changeIconButton(const char* icon, const QString& tip, QWidget* parent);
    void setBusy(bool busy);
    // A change that asks `question` (with "Confirm") first, when given, then sends `request`; the text
    // it completes with is shown.
    QCoro::Task<void> runRequest(
        std::function<QCoro::Task<QString>()> request, QString title = {}, QString question = {});

    QCoro::Task<void> createDatabase();

    ApiClient* client_;
    DatabaseInstance instance_;
    bool manage_;
    bool busy_ = false;
    std::array<LoadState, LoadCount> loads_;
    QTabWidget* tabs_;
    std::array<QScrollArea*, 3> tabPages_{};
    std::array<QList<QPointer<QAbstractButton>>, 3> changeControls_;
    PostgresSqlTab* sqlTab_;
};
