#pragma once
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <optional>

class CsvLineModel;
class PostgresAdminScreen;
class QAbstractButton;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;

// The "SQL & admin" tab of the Postgres administration page: one SQL text run against one logical
// database, its CSV result shown line by line, copied or downloaded, and the user administration. Its
// changes run as the page's changes (one at a time, the page reloading after each).
class PostgresSqlTab : public QScrollArea {
    Q_OBJECT

public:
    explicit PostgresSqlTab(PostgresAdminScreen* page, QWidget* parent = nullptr);

    QLineEdit* databaseEdit() const { return database_; }
    QPlainTextEdit* sqlEdit() const { return sql_; }
    const std::optional<QString>& lastResult() const { return result_; }
    QListView* resultView() const { return resultView_; }
    CsvLineModel* resultModel() const { return resultModel_; }

    // Enables "Run SQL" and the administration buttons while no change runs.
    void setBusy(bool busy);

    // The file name of a query result downloaded at `msecsSinceEpoch`.
    static QString resultFileName(qint64 msecsSinceEpoch);

private:
    // A user, a database and a permission asked one after another; none when any question is dismissed.
    struct Grant {
        QString user, database, permission;
    };
    QCoro::Task<std::optional<Grant>> askGrant(QString userTitle, QString databaseTitle);
    // A change that asks for a grant, then sends it; `message` is shown after success.
    QCoro::Task<void> runGrant(
        QString userTitle, QString databaseTitle, std::function<QCoro::Task<void>(Grant)> send, QString message = {});

    void showResult();
    QCoro::Task<void> runSql();
    void copyResult();
    QCoro::Task<void> downloadResult();
    QCoro::Task<void> createUser();
    QCoro::Task<void> setPermission();
    QCoro::Task<void> setConnectionLimit();

    PostgresAdminScreen* page_;
    QLineEdit* database_ = nullptr;
    QPlainTextEdit* sql_ = nullptr;
    QPushButton* runSql_ = nullptr;
    QWidget* resultBox_ = nullptr;
    QListView* resultView_ = nullptr;
    CsvLineModel* resultModel_ = nullptr;
    QList<QPointer<QAbstractButton>> adminButtons_;
    std::optional<QString> result_;
};
