#pragma once
#include "models/database.h"
#include "widgets/load_slot.h"

#include <QCoroTask>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

class ApiClient;
class CredentialRow;
class EngineAvatar;
class NoticeBanner;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;
class SectionCard;
class StatusPill;

// One managed database: who and what it is, how to connect to it and its vault credentials, with the
// deployment, the Postgres administration and the management actions in its app bar. It re-reads the
// instance every 10 s while it exists; credentials are re-read only after an action or on request.
// Revealed credential values live in this page's memory only, and are masked again after 30 s.
class DatabaseDetailScreen : public QWidget {
    Q_OBJECT

public:
    DatabaseDetailScreen(ApiClient* client, QString databaseId, bool isAdmin, QWidget* parent = nullptr);
    ~DatabaseDetailScreen() override;

    // The Databases pages' yes-or-no question; dismissing it counts as no.
    static QCoro::Task<bool> confirm(
        QWidget* context, QString actionLabel, QString message, QString title, bool destructive = false);

    // What the page holds, for tests and looks.
    const std::optional<DatabaseDetail>& detail() const { return detail_; }
    QTimer* refreshTimer() const { return refreshTimer_; }
    QTimer* hideTimer(const QString& credentialId) const;
    bool isRevealed(const QString& credentialId) const { return revealed_.contains(credentialId); }
    const QSet<QString>& busyKeys() const { return busy_; }
    QList<CredentialRow*> credentialRows() const;
    QToolButton* actionsButton() const { return actions_; }
    QScrollArea* scrollArea() const { return scroll_; }

    // Re-reads the instance and its credentials.
    void refresh();
    // Actions run under busy keys: a key is held while its action runs, a failure shows its error text
    // in a snack bar, and the key is released at the end.
    void holdBusy(const QString& key);
    void releaseBusy(const QString& key);

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend class CredentialRow;

    QCoro::Task<void> loadDetail();
    QCoro::Task<void> loadCredentials();
    void showPage();
    void showHeader(const DatabaseDetail& detail);
    void showConnection(const DatabaseInstance& instance);
    void showCredentials();
    void setCompact(bool compact);
    void snack(const QString& text);
    QCoro::Task<void> openDeployment();
    QCoro::Task<void> openAdmin();
    QCoro::Task<void> removeDatabase();

    // Credentials
    QCoro::Task<std::optional<QString>> reveal(DatabaseCredential credential);
    QCoro::Task<void> revealUnderBusy(DatabaseCredential credential);
    void hideValue(const QString& credentialId);
    QCoro::Task<void> copy(DatabaseCredential credential);
    QCoro::Task<void> download(DatabaseCredential credential);
    QCoro::Task<void> rotate(DatabaseCredential credential);
    QCoro::Task<void> revoke(DatabaseCredential credential);
    QCoro::Task<void> share(DatabaseCredential credential);
    QCoro::Task<void> issueTemporary();
    bool rowBusy(const QString& credentialId) const;

    ApiClient* client_;
    QString databaseId_;
    bool isAdmin_;
    bool started_ = false;

    LoadSlot detailSlot_;
    std::optional<DatabaseDetail> detail_;
    std::exception_ptr detailError_;
    LoadSlot credentialsSlot_;
    std::optional<QList<DatabaseCredential>> credentials_;
    std::exception_ptr credentialsError_;
    QHash<QString, QString> revealed_;
    QHash<QString, QTimer*> hideTimers_;
    QSet<QString> busy_;
    QTimer* refreshTimer_;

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
    QVBoxLayout* column_;
    EngineAvatar* avatar_;
    QLabel* heading_;
    QLabel* subheading_;
    StatusPill* pill_;
    NoticeBanner* failedBanner_;
    QWidget* cloneSlot_;
    NoticeBanner* cloneBanner_ = nullptr;
    QString cloneKey_;
    SectionCard* connection_;
    QString connectionKey_;
    SectionCard* credentialsCard_;
    QPushButton* temporary_;
    QWidget* credentialsBody_ = nullptr;
    QString credentialsState_;
    QVBoxLayout* credentialRows_ = nullptr;
    QMap<QString, QPointer<CredentialRow>> rows_;
};

// One vault credential's row on the detail page: name and pill, facts, and the value (masked unless
// revealed) with its eye, copy and "More" controls. Updated in place, so an open menu survives.
class CredentialRow : public QFrame {
    Q_OBJECT

public:
    CredentialRow(DatabaseDetailScreen* page, QWidget* parent);

    void setCredential(const DatabaseInstance& instance, const DatabaseCredential& credential);
    const DatabaseCredential& credential() const { return credential_; }
    QString valueText() const;
    QToolButton* eyeButton() const { return eye_; }
    QToolButton* copyButton() const { return copy_; }
    QToolButton* moreButton() const { return more_; }
    // The "More" menu as it would open now: (value, label, enabled) per item.
    struct MenuItem {
        QString value;
        QString label;
        bool enabled;
        QString detail = {};
        bool operator==(const MenuItem&) const = default;
    };
    QList<MenuItem> menuItems() const;
    QMenu* menu() const { return menu_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fillMenu();

    DatabaseDetailScreen* page_;
    DatabaseInstance instance_;
    DatabaseCredential credential_;
    QLabel* name_;
    StatusPill* pill_;
    QLabel* facts_;
    QLabel* value_;
    QWidget* spinner_;
    QToolButton* eye_;
    QToolButton* copy_;
    QToolButton* more_;
    QMenu* menu_;
};
