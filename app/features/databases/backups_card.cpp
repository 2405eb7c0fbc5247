// The Backups card of the database detail page: schedule, retention and mode, the latest backups, and
// the administrator's backup and policy actions.
#include "features/databases/backups_card.h"

#include "api/api_client.h"
#include "api/databases_api.h"
#include "api/run_detached.h"
#include "features/databases/backup_policy_dialog.h"
#include "features/databases/database_detail_screen.h"
#include "features/databases/database_widgets.h"
#include "models/formatters.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/list_row.h"
#include "widgets/page_action.h"
#include "widgets/status_pill.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace backups_card {
namespace {

// At most this many backups get rows; the rest are only counted in a note.
constexpr int shownBackups = 10;

// The display text of one backup, computed once and used both in the change key and to build its
// row.
struct BackupLine {
    bool scheduled;
    QString title;
    QString subtitle;
    QString pill;
    StatusTone tone;
};

BackupLine backupLine(const Backup& b)
{
    BackupLine line;
    // Any origin other than "scheduled" is shown as manual.
    line.scheduled = b.origin == QLatin1String("scheduled");
    line.title = formatTimestamp(b.createdAt);
    // The subtitle parts are joined with " · ". For example, a scheduled consistent backup with a
    // size reads "Scheduled · Consistent · " followed by the formatted size.
    QStringList parts{line.scheduled ? QStringLiteral("Scheduled") : QStringLiteral("Manual")};
    if (b.format == QLatin1String("postgres_custom"))
        parts << QStringLiteral("Logical export");
    if (b.quiesced)
        parts << QStringLiteral("Consistent");
    if (b.sizeBytes)
        parts << formatBytes(*b.sizeBytes);
    if (!b.message.isEmpty())
        parts << b.message;
    line.subtitle = parts.join(QStringLiteral(" · "));
    // Any status other than completed, failed or running is shown as Pending with the warning
    // tone.
    if (b.status == QLatin1String("completed"))
        line = {line.scheduled, line.title, line.subtitle, QStringLiteral("Completed"), StatusTone::Healthy};
    else if (b.status == QLatin1String("failed"))
        line = {line.scheduled, line.title, line.subtitle, QStringLiteral("Failed"), StatusTone::Failed};
    else if (b.status == QLatin1String("running"))
        line = {line.scheduled, line.title, line.subtitle, QStringLiteral("Running"), StatusTone::Warning};
    else
        line = {line.scheduled, line.title, line.subtitle, QStringLiteral("Pending"), StatusTone::Warning};
    return line;
}

// One compact backup row: origin icon, time, facts and the status pill.
QWidget* backupRow(const BackupLine& line, QWidget* parent)
{
    const ColorScheme& c = AppTheme::current().colors;
    auto* row = new ListRow(line.title, AppText::bodyMedium(), parent);
    row->setObjectName(QStringLiteral("backupRow"));
    row->rowLayout()->setContentsMargins(0, 4, 0, 4);
    row->rowLayout()->setSpacing(12);
    row->textColumn()->setSpacing(0);
    row->title()->setObjectName(QStringLiteral("backupTitle"));
    auto* icon = new QLabel(row);
    // Scheduled backups get the "schedule" icon and manual ones the "touch_app" icon.
    icon->setPixmap(AppIcons::icon(AppIcons::Ref(line.scheduled ? "schedule" : "touch_app"), c.onSurfaceVariant)
                        .pixmap(QSize(20, 20), row->devicePixelRatioF()));
    icon->setFixedSize(20, 20);
    row->setLeading(icon, Qt::AlignTop);
    row->addLine(line.subtitle, AppText::bodySmall().withColor(c.onSurfaceVariant))
        ->setObjectName(QStringLiteral("backupSubtitle"));
    row->addTrailing(new StatusPill(line.pill, line.tone, row));
    return row;
}

// Joins every instance field the summary rows show into one string, separated by `QChar(0)` so
// adjacent values cannot run together. A missing cron is keyed as a control character, which keeps
// it distinct from an empty expression.
QString scheduleKey(const DatabaseInstance& i)
{
    QString key = i.backupCron.value_or(QStringLiteral("\x01"));
    // Timestamps are keyed with milliseconds; a missing one adds only its separator.
    for (const auto& t : {i.backupNextRunAt, i.backupLastRunAt})
        key += QChar(0) + (t ? t->toString(Qt::ISODateWithMs) : QString());
    key += QChar(0) + i.backupLastStatus.value_or(QString()) + QChar(0) + QString::number(i.retentionDays) + QChar(0)
        + QString::number(i.retentionCount) + QChar(0) + QString::number(i.backupConsistent);
    return key;
}

} // namespace
// The card's actions: "Policy", "Back up now" and the menu with the consistent backup.
QList<QWidget*> backupActions()
{
    const ColorScheme& c = AppTheme::current().colors;
    auto* policy = new QPushButton(
        AppIcons::icon(AppIcons::Ref("calendar_month"), c.primary), QStringLiteral("Policy"), nullptr);
    AppTheme::setRole(policy, "text");
    auto* now = new QPushButton(
        AppIcons::icon(AppIcons::Ref("backup"), c.onSecondaryContainer), QStringLiteral("Back up now"), nullptr);
    AppTheme::setRole(now, "tonal");
    for (QPushButton* b : {policy, now})
        b->setAutoDefault(false);
    QMenu* menu = nullptr;
    // `menuIconButton` hands back the created menu through `menu`. The menu's only action carries
    // the data "consistent".
    QToolButton* more = menuIconButton("more_vert", QStringLiteral("More backup options"), nullptr, &menu);
    more->setObjectName(QStringLiteral("moreBackupOptions"));
    menu->addAction(QStringLiteral("Consistent backup for refresh or upgrade"))->setData(QStringLiteral("consistent"));
    // The order matters: the private constructor casts `actions[0]`, `[1]` and `[2]` to the
    // policy, backup and menu buttons.
    return {policy, now, more};
}

} // namespace backups_card

// Delegates so the actions are built first. The private constructor can then both pass them to
// SectionCard and keep typed pointers to them.
BackupsCard::BackupsCard(DatabaseDetailScreen* page, QWidget* parent)
    : BackupsCard(page, backups_card::backupActions(), parent)
{
}

// `actions` must come in `backupActions` order, or the static casts below pick the wrong widgets.
BackupsCard::BackupsCard(DatabaseDetailScreen* page, QList<QWidget*> actions, QWidget* parent)
    : SectionCard(QStringLiteral("Backups"), AppIcons::Ref("backup"), actions, new QWidget, parent)
    , page_(page)
    , policy_(static_cast<QPushButton*>(actions[0]))
    , backupNow_(static_cast<QPushButton*>(actions[1]))
    , moreBackups_(static_cast<QToolButton*>(actions[2]))
{
    setObjectName(QStringLiteral("backupsCard"));
    // The card stays hidden until `setInstance` sees a persistent instance.
    hide();
    connect(policy_, &QPushButton::clicked, this, [this] {
        // `detail()` is null until the page has data, and clicks before then do nothing.
        if (page_->detail())
            runDetached(editPolicy(page_->detail()->instance));
    });
    connect(backupNow_, &QPushButton::clicked, this, [this] {
        if (page_->detail())
            runDetached(backupNow(page_->detail()->instance, std::nullopt));
    });
    // The action is not inspected: any triggered entry starts a backup with `consistent` set to
    // true.
    connect(moreBackups_->menu(), &QMenu::triggered, this, [this](QAction*) {
        if (page_->detail())
            runDetached(backupNow(page_->detail()->instance, true));
    });
}

void BackupsCard::showBusy()
{
    // "backup" is the busy key that `backupNow` passes to `runAction`. The policy button is not
    // tied to it.
    const bool backingUp = page_->busyKeys().contains(QStringLiteral("backup"));
    backupNow_->setEnabled(!backingUp);
    moreBackups_->setEnabled(!backingUp);
}

void BackupsCard::setInstance(const DatabaseInstance& instance, const QList<Backup>& backups)
{
    using namespace backups_card;
    // Visibility is set before the early return, so a non-persistent instance hides the card.
    // Backup actions are shown only to admins, and the menu only for postgresql.
    setVisible(instance.persistent);
    policy_->setVisible(page_->isAdmin());
    backupNow_->setVisible(page_->isAdmin());
    moreBackups_->setVisible(page_->isAdmin() && instance.engine == QLatin1String("postgresql"));
    if (!instance.persistent)
        return;

    QList<BackupLine> lines;
    // Each shown row adds its text after `QChar(1)`, and `QChar(2)` precedes the total count. A
    // change in the number of older backups therefore also forces a rebuild.
    QString key = scheduleKey(instance);
    for (qsizetype n = 0; n < std::min<qsizetype>(backups.size(), shownBackups); ++n) {
        lines.append(backupLine(backups[n]));
        const BackupLine& l = lines.last();
        key += QChar(1) + QString::number(l.scheduled) + l.title + QChar(0) + l.subtitle + QChar(0) + l.pill;
    }
    key += QChar(2) + QString::number(backups.size());
    // An unchanged answer leaves the card alone.
    if (key == shownKey_)
        return;
    shownKey_ = key;

    const ColorScheme& c = AppTheme::current().colors;
    auto* box = new QWidget;
    QVBoxLayout* layout = flatColumn(box, 0);
    // "Next run" is shown only when the cron exists and is non-empty, even if a next-run time was
    // sent.
    const bool scheduled = instance.backupCron && !instance.backupCron->isEmpty();
    layout->addWidget(
        new KeyValueRow(QStringLiteral("Schedule"), describeBackupCron(instance.backupCron), false, nullptr, box));
    if (instance.backupNextRunAt && scheduled)
        layout->addWidget(new KeyValueRow(
            QStringLiteral("Next run"), formatTimestamp(*instance.backupNextRunAt), false, nullptr, box));
    // With no last status, nothing follows the dash.
    if (instance.backupLastRunAt)
        layout->addWidget(new KeyValueRow(QStringLiteral("Last scheduled"),
            formatTimestamp(*instance.backupLastRunAt) + QStringLiteral(" — ")
                + instance.backupLastStatus.value_or(QString()),
            false, nullptr, box));
    layout->addWidget(new KeyValueRow(QStringLiteral("Retention"),
        describeRetention(instance.retentionDays, instance.retentionCount), false, nullptr, box));
    layout->addWidget(new KeyValueRow(QStringLiteral("Mode"),
        instance.backupConsistent ? QStringLiteral("Consistent (brief pause during snapshot)")
                                  : QStringLiteral("Live snapshot (no pause)"),
        false, nullptr, box));
    auto* divider = new QFrame(box);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(c.outlineVariant.name()));
    layout->addSpacing(8);
    layout->addWidget(divider);
    layout->addSpacing(8);
    const TextStyle small = AppText::bodySmall().withColor(c.onSurfaceVariant);
    // The "No backups yet." line appears only for an empty list; otherwise the rows follow.
    if (backups.isEmpty()) {
        auto* none = AppText::label(QStringLiteral("No backups yet."), small, box);
        none->setObjectName(QStringLiteral("noBackups"));
        layout->addWidget(none);
    }
    for (const BackupLine& line : std::as_const(lines))
        layout->addWidget(backupRow(line, box));
    // Example: 13 backups give 10 rows and the note "3 older backups".
    if (backups.size() > shownBackups) {
        auto* more = AppText::label(QString::number(backups.size() - shownBackups)
                + QStringLiteral(" older backups — see the deployment's backups screen."),
            small, box);
        more->setObjectName(QStringLiteral("olderBackups"));
        layout->addSpacing(4);
        layout->addWidget(more);
    }
    // Each rebuild creates fresh widgets and hands the whole box to `setChild`.
    setChild(box);
}

QCoro::Task<void> BackupsCard::backupNow(DatabaseInstance instance, std::optional<bool> consistent)
{
    ApiClient* client = page_->client();
    const QString id = instance.id;
    // `pauses` only chooses the success message. The request still receives `consistent` as given,
    // so with no choice it gets `nullopt`.
    const bool pauses = consistent.value_or(instance.backupConsistent);
    // The action runs under the "backup" key that `showBusy` reads. The lambda captures the client
    // and values rather than the card.
    auto task = page_->runAction(
        QStringLiteral("backup"), {}, [client, id, consistent, pauses]() -> QCoro::Task<PageActionResult> {
            auto request = client->backupDatabase(id, consistent);
            co_await std::move(request);
            co_return PageActionResult{.message = pauses
                    ? QStringLiteral("Backup started — the database pauses briefly for a consistent snapshot.")
                    : QStringLiteral("Backup started.")};
        });
    co_await std::move(task);
}

QCoro::Task<void> BackupsCard::editPolicy(DatabaseInstance instance)
{
    // The page is guarded because the dialog's await can outlive it; it is refreshed only after a
    // successful save.
    QPointer<DatabaseDetailScreen> page(page_);
    auto task = showBackupPolicyDialog(this, page_->client(), std::move(instance));
    const bool saved = co_await std::move(task);
    if (page && saved)
        page->refresh();
}
