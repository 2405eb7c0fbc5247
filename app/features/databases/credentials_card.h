#pragma once
#include "features/databases/database_widgets.h"
#include "models/database.h"
#include "widgets/load_slot.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <exception>
#include <optional>

class CredentialRow;
class DatabaseDetailScreen;
class QPushButton;
class QTimer;
class QVBoxLayout;

// The Credentials card of the database detail page: the instance's vault credentials, read on their own
// (only after an action or on request), with their reveal, copy, download, rotation, sharing and
// revocation, and the administrator's temporary login. Revealed values live in this card's memory only
// and are masked again after 30 s.
class CredentialsCard : public SectionCard {
    Q_OBJECT

public:
    explicit CredentialsCard(DatabaseDetailScreen* page, QWidget* parent = nullptr);
    ~CredentialsCard() override;

    // Re-reads the credentials (the newest read wins).
    void reload();
    // Shows the credentials of `instance` as they are known now.
    void setInstance(const DatabaseInstance& instance);
    // Shows the page's busy keys on the rows and the temporary-login button.
    void showBusy();

    bool isAdmin() const;
    QTimer* hideTimer(const QString& credentialId) const { return hideTimers_.value(credentialId); }
    bool isRevealed(const QString& credentialId) const { return revealed_.contains(credentialId); }
    QString revealedValue(const QString& credentialId) const { return revealed_.value(credentialId); }
    bool rowBusy(const QString& credentialId) const;
    QList<CredentialRow*> credentialRows() const;

    // The credential actions; each ends when its flow has ended.
    QCoro::Task<void> revealUnderBusy(DatabaseCredential credential);
    void hideValue(const QString& credentialId);
    QCoro::Task<void> copy(DatabaseCredential credential);
    QCoro::Task<void> download(DatabaseCredential credential);
    QCoro::Task<void> rotate(DatabaseCredential credential);
    QCoro::Task<void> revoke(DatabaseCredential credential);
    QCoro::Task<void> share(DatabaseCredential credential);
    QCoro::Task<void> issueTemporary();

private:
    CredentialsCard(DatabaseDetailScreen* page, QPushButton* temporary, QWidget* parent);
    QCoro::Task<void> load();
    QCoro::Task<std::optional<QString>> reveal(DatabaseCredential credential);
    void show();

    DatabaseDetailScreen* page_;
    std::optional<DatabaseInstance> instance_;
    LoadSlot slot_{LoadWinner::NewestStarted};
    std::optional<QList<DatabaseCredential>> credentials_;
    std::exception_ptr error_;
    QHash<QString, QString> revealed_;
    QHash<QString, QTimer*> hideTimers_;
    QPushButton* temporary_;
    QString shownState_;
    QMap<QString, QPointer<CredentialRow>> rows_;
};
