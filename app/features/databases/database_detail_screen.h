#pragma once
#include "models/database.h"
#include "widgets/load_slot.h"
#include "widgets/page_action.h"

#include <QCoroTask>
#include <QSet>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

class ApiClient;
class BackupsCard;
class ConnectionCard;
class CredentialsCard;
class DatabaseMaintenance;
class EngineAvatar;
class NoticeBanner;
class QLabel;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolButton;
class StatusPill;

// One managed database: who and what it is, how to connect to it and its vault credentials, with the
// deployment, the Postgres administration and the management actions in its app bar. It re-reads the
// instance every 10 s while it exists; credentials are re-read only after an action or on request.
class DatabaseDetailScreen : public QWidget {
    Q_OBJECT

public:
    DatabaseDetailScreen(ApiClient* client, QString databaseId, bool isAdmin, QWidget* parent = nullptr);

    ApiClient* client() const { return client_; }
    const QString& databaseId() const { return databaseId_; }
    bool isAdmin() const { return isAdmin_; }

    // What the page holds, for its parts, tests and looks.
    const std::optional<DatabaseDetail>& detail() const { return detail_; }
    QTimer* refreshTimer() const { return refreshTimer_; }
    const QSet<QString>& busyKeys() const { return busy_; }
    QToolButton* actionsButton() const { return actions_; }
    QScrollArea* scrollArea() const { return scroll_; }
    CredentialsCard* credentialsCard() const { return credentialsCard_; }
    BackupsCard* backupsCard() const { return backupsCard_; }
    DatabaseMaintenance* maintenance() const { return maintenance_; }

    // Re-reads the instance and its credentials.
    void refresh();
    // Shows `text` in a snack bar while the page is shown.
    void snack(const QString& text);
    using Ask = std::function<QCoro::Task<bool>()>;
    using Request = std::function<QCoro::Task<PageActionResult>()>;
    // Runs one of the page's actions: `ask` first (when given), then `request` under the busy `key`
    // (held while it runs); its message or its failure's error text goes to a snack bar, and after
    // success the page re-reads when `reload`. Completes true when the request succeeded.
    QCoro::Task<bool> runAction(QString key, Ask ask, Request request, bool reload = true);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> loadDetail();
    void holdBusy(const QString& key);
    void releaseBusy(const QString& key);
    void showPage();
    void showHeader(const DatabaseDetail& detail);
    void setCompact(bool compact);
    QCoro::Task<void> openDeployment();
    QCoro::Task<void> openAdmin();

    ApiClient* client_;
    QString databaseId_;
    bool isAdmin_;
    bool started_ = false;

    LoadSlot detailSlot_{LoadWinner::NewestStarted};
    std::optional<DatabaseDetail> detail_;
    std::exception_ptr detailError_;
    QSet<QString> busy_;
    QTimer* refreshTimer_;
    DatabaseMaintenance* maintenance_;

    // App bar
    QLabel* title_;
    QToolButton* deployment_;
    QToolButton* admin_;
    QToolButton* actions_;
    QMenu* actionsMenu_;

    // Body
    QStackedWidget* stack_;
    QWidget* loading_;
    QWidget* error_ = nullptr;
    QScrollArea* scroll_;
    EngineAvatar* avatar_;
    QLabel* heading_;
    QLabel* subheading_;
    StatusPill* pill_;
    NoticeBanner* failedBanner_;
    QWidget* cloneSlot_;
    NoticeBanner* cloneBanner_ = nullptr;
    QString cloneKey_;
    ConnectionCard* connection_;
    CredentialsCard* credentialsCard_;
    BackupsCard* backupsCard_;
};
