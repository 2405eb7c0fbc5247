#pragma once
#include "models/database.h"
#include "models/json.h"
#include "widgets/load_slot.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <array>
#include <exception>
#include <functional>
#include <optional>

class ApiClient;
class CsvLineModel;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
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

    const DatabaseInstance& instance() const { return instance_; }
    bool manage() const { return manage_; }
    bool isBusy() const { return busy_; }
    QTabWidget* tabs() const { return tabs_; }
    // The SQL console's parts, for tests and looks.
    QLineEdit* databaseEdit() const { return database_; }
    QPlainTextEdit* sqlEdit() const { return sql_; }
    const std::optional<QString>& lastResult() const { return result_; }
    QListView* resultView() const { return resultView_; }
    CsvLineModel* resultModel() const { return resultModel_; }

    // Starts all six loads; each view keeps its last outcome until the new one arrives.
    void refresh();

    // The text form of a JSON value under `key`: a string as it is, numbers in their shortest exact form
    // (2.0 stays "2.0"), true and false, and "null" for null or a missing key.
    static QString jsonText(const Json& object, const char* key);
    // The file name of a query result downloaded at `msecsSinceEpoch`.
    static QString resultFileName(qint64 msecsSinceEpoch);

private:
    struct LoadState {
        LoadSlot slot;
        bool settled = false;
        std::optional<Json> answer;
        std::exception_ptr error;
    };
    using Change = std::function<QCoro::Task<QString>()>;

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
    void message(const QString& text);

    // Runs one change unless another is running; its text (when not empty) is shown, or handed to
    // `done`, and the page reloads. A failure shows its error text and reloads nothing.
    QCoro::Task<void> run(Change action, std::function<void(const QString&)> done = {});
    QCoro::Task<bool> confirmChange(QString title, QString text);
    QCoro::Task<std::optional<QString>> ask(QString title, QString label, QString initial = {});
    QCoro::Task<std::optional<QString>> permissionChoice();
    // A user, a database and a permission asked one after another; none when any question is dismissed.
    struct Grant {
        QString user, database, permission;
    };
    QCoro::Task<std::optional<Grant>> askGrant(QString userTitle, QString databaseTitle);

    QCoro::Task<void> terminateSession(qint64 pid);
    QCoro::Task<void> deleteDatabase(QString name);
    QCoro::Task<void> createDatabase();

    // The SQL console tab.
    QWidget* buildSqlTab();
    void showResult();
    QCoro::Task<void> runSql();
    void copyResult();
    QCoro::Task<void> downloadResult();
    QCoro::Task<void> createUser();
    QCoro::Task<void> setPermission();
    QCoro::Task<void> setConnectionLimit();

    ApiClient* client_;
    DatabaseInstance instance_;
    bool manage_;
    bool busy_ = false;
    std::array<LoadState, LoadCount> loads_;
    QTabWidget* tabs_;
    std::array<QScrollArea*, 3> tabPages_{};
    std::array<QList<QPointer<QAbstractButton>>, 3> changeControls_;

    QLineEdit* database_ = nullptr;
    QPlainTextEdit* sql_ = nullptr;
    QPushButton* runSql_ = nullptr;
    QWidget* resultBox_ = nullptr;
    QListView* resultView_ = nullptr;
    CsvLineModel* resultModel_ = nullptr;
    QList<QPointer<QAbstractButton>> adminButtons_;
    std::optional<QString> result_;
};
