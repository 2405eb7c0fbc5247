#pragma once
#include "features/databases/database_widgets.h"
#include "models/database.h"

#include <QCoroTask>
#include <optional>

class DatabaseDetailScreen;
class QPushButton;
class QToolButton;

// The Backups card of the database detail page (persistent instances only): schedule, retention and
// mode, the latest backups, and the administrator's backup and policy actions.
class BackupsCard : public SectionCard {
    Q_OBJECT

public:
    explicit BackupsCard(DatabaseDetailScreen* page, QWidget* parent = nullptr);

    // Shows `instance` and its `backups`; an unchanged answer leaves the card alone.
    void setInstance(const DatabaseInstance& instance, const QList<Backup>& backups);
    // Shows the page's busy keys on the backup buttons.
    void showBusy();

    // Starts a backup (consistent or not; none: the instance's mode), or edits the backup policy.
    QCoro::Task<void> backupNow(DatabaseInstance instance, std::optional<bool> consistent);
    QCoro::Task<void> editPolicy(DatabaseInstance instance);

private:
    BackupsCard(DatabaseDetailScreen* page, QList<QWidget*> actions, QWidget* parent);

    DatabaseDetailScreen* page_;
    QPushButton* policy_;
    QPushButton* backupNow_;
    QToolButton* moreBackups_;
    QString shownKey_;
};
