// The Backups card of the database detail page: schedule, retention and mode, the latest backups, and
// the administrator's backup and policy actions.
#include "api/databases_api.h"
#include "api/run_detached.h"
#include "features/databases/backup_policy_dialog.h"
#include "features/databases/database_detail_screen.h"
#include "features/databases/database_widgets.h"
#include "models/formatters.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/status_pill.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace database_backups {
namespace {

// Only the first ten entries of the list become rows; the rest are only counted. For example, 14
// backups give ten rows and a line reading "4 older backups".
constexpr int shownBackups = 10;

// The texts of one backup row. They are computed before any widget exists, so the same values feed
// both the change key in showBackups and the row that gets drawn.
struct BackupLine {
    bool scheduled;
    QString title;
    QString subtitle;
    QString pill;
    StatusTone tone;
};

// Builds the subtitle by joining its parts with " · ". For example, a scheduled, quiesced
// postgres_custom backup with a size gives "Scheduled · Logical export · Consistent · <size>",
// followed by the message if there is one. The origin counts as scheduled only when it is exactly
// "scheduled"; any other origin reads as Manual.
BackupLine backupLine(const Backup& b)
{
    BackupLine line;
    line.scheduled = b.origin == QLatin1String("scheduled");
    line.title = formatTimestamp(b.createdAt);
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
    // Each branch keeps the first three fields and sets only the pill and tone. Any status other
    // than completed, failed or running shows as Pending with the warning tone.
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
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("backupRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    auto* icon = new QLabel(row);
    // The origin icon is a clock for scheduled backups and a touch icon for manual ones, drawn at
    // 20×20 for the row's pixel ratio.
    icon->setPixmap(AppIcons::icon(AppIcons::Ref(line.scheduled ? "schedule" : "touch_app"), c.onSurfaceVariant)
                        .pixmap(QSize(20, 20), row->devicePixelRatioF()));
    icon->setFixedSize(20, 20);
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = AppText::label(line.title, AppText::bodyMedium(), row);
    title->setObjectName(QStringLiteral("backupTitle"));
    auto* subtitle = AppText::label(line.subtitle, AppText::bodySmall().withColor(c.onSurfaceVariant), row);
    subtitle->setObjectName(QStringLiteral("backupSubtitle"));
    // The subtitle can carry the backup's own message, so it is shown as plain text and any markup
    // in it is not interpreted.
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);
    layout->addWidget(new StatusPill(line.pill, line.tone, row), 0, Qt::AlignVCenter);
    return row;
}

QString scheduleKey(const DatabaseInstance& i)
{
    // A missing cron gets a marker that differs from an empty cron, so the key changes when a
    // schedule is cleared. NUL separators keep neighbouring fields from running together into an
    // equal key.
    QString key = i.backupCron.value_or(QStringLiteral("\x01"));
    for (const auto& t : {i.backupNextRunAt, i.backupLastRunAt})
        key += QChar(0) + (t ? t->toString(Qt::ISODateWithMs) : QString());
    key += QChar(0) + i.backupLastStatus.value_or(QString()) + QChar(0) + QString::number(i.retentionDays) + QChar(0)
        + QString::number(i.retentionCount) + QChar(0) + QString::number(i.backupConsistent);
    return key;
}

} // namespace
} // namespace database_backups

void DatabaseDetailScreen::showBusy()
{
    // Only the "backup" busy key locks the backup buttons. Each call also redraws the credential
    // rows, so their busy state follows the same keys.
    const bool backingUp = busy_.contains(QStringLiteral("backup"));
    backupNow_->setEnabled(!backingUp);
    moreBackups_->setEnabled(!backingUp);
    showCredentials();
}

void DatabaseDetailScreen::showBackups(const DatabaseInstance& instance, const QList<Backup>& backups)
{
    using namespace database_backups;
    // Visibility is set before the early return, so a non-persistent instance still hides the card
    // and the admin buttons. The extra backup menu is offered only to administrators of a
    // postgresql instance.
    backupsCard_->setVisible(instance.persistent);
    policy_->setVisible(isAdmin_);
    backupNow_->setVisible(isAdmin_);
    moreBackups_->setVisible(isAdmin_ && instance.engine == QLatin1String("postgresql"));
    if (!instance.persistent)
        return;

    QList<BackupLine> lines;
    QString key = scheduleKey(instance);
    // The key covers exactly the rows that will be drawn, plus the total count. The count matters
    // because the "older backups" line changes even when the first ten rows do not.
    for (qsizetype n = 0; n < std::min<qsizetype>(backups.size(), shownBackups); ++n) {
        lines.append(backupLine(backups[n]));
        const BackupLine& l = lines.last();
        key += QChar(1) + QString::number(l.scheduled) + l.title + QChar(0) + l.subtitle + QChar(0) + l.pill;
    }
    key += QChar(2) + QString::number(backups.size());
    // An unchanged answer leaves the card alone.
    if (key == backupsKey_)
        return;
    backupsKey_ = key;

    const ColorScheme& c = AppTheme::current().colors;
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A cron that is present but empty counts as unscheduled, so no "Next run" row appears for it.
    const bool scheduled = instance.backupCron && !instance.backupCron->isEmpty();
    layout->addWidget(
        new KeyValueRow(QStringLiteral("Schedule"), describeBackupCron(instance.backupCron), false, nullptr, box));
    if (instance.backupNextRunAt && scheduled)
        layout->addWidget(new KeyValueRow(
            QStringLiteral("Next run"), formatTimestamp(*instance.backupNextRunAt), false, nullptr, box));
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
    // With no backups at all, the card shows a placeholder line instead of rows.
    if (backups.isEmpty()) {
        auto* none = AppText::label(QStringLiteral("No backups yet."), small, box);
        none->setObjectName(QStringLiteral("noBackups"));
        layout->addWidget(none);
    }
    for (const BackupLine& line : std::as_const(lines))
        layout->addWidget(backupRow(line, box));
    if (backups.size() > shownBackups) {
        auto* more = AppText::label(QString::number(backups.size() - shownBackups)
                + QStringLiteral(" older backups — see the deployment's backups screen."),
            small, box);
        more->setObjectName(QStringLiteral("olderBackups"));
        layout->addSpacing(4);
        layout->addWidget(more);
    }
    backupsCard_->setChild(box);
}

QCoro::Task<bool> DatabaseDetailScreen::withBusy(QString key, std::function<QCoro::Task<void>()> action)
{
    // The guard tells whether the screen still exists after the await. Busy is released and a
    // snackbar shown only if it does. Because action() runs inside the try, a throw before its
    // first suspension is also reported.
    QPointer<DatabaseDetailScreen> guard(this);
    holdBusy(key);
    bool ok = false;
    try {
        auto task = action();
        co_await std::move(task);
        ok = true;
    } catch (...) {
        if (guard)
            snack(errorMessage(std::current_exception()));
    }
    if (guard)
        releaseBusy(key);
    // The result is true only when the action finished without throwing and the screen still
    // exists.
    co_return ok&& guard;
}

QCoro::Task<void> DatabaseDetailScreen::backupNow(DatabaseInstance instance, std::optional<bool> consistent)
{
    QPointer<DatabaseDetailScreen> guard(this);
    const QString id = instance.id;
    ApiClient* client = client_;
    const QString key = QStringLiteral("backup");
    // The lambda captures the client and the id, not the screen, so the request does not depend on
    // the screen staying alive.
    auto task = withBusy(key, [client, id, consistent]() -> QCoro::Task<void> {
        auto request = client->backupDatabase(id, consistent);
        co_await std::move(request);
    });
    const bool started = co_await std::move(task);
    if (!guard || !started)
        co_return;
    // An explicit choice overrides the instance default. For example, consistent unset with
    // backupConsistent true gives the message about the brief pause.
    const bool pauses = consistent.value_or(instance.backupConsistent);
    snack(pauses ? QStringLiteral("Backup started — the database pauses briefly for a consistent snapshot.")
                 : QStringLiteral("Backup started."));
    refresh();
}

QCoro::Task<void> DatabaseDetailScreen::editPolicy(DatabaseInstance instance)
{
    QPointer<DatabaseDetailScreen> guard(this);
    auto task = showBackupPolicyDialog(this, client_, std::move(instance));
    // The page is refreshed only when the dialog reports a save and the screen still exists.
    const bool saved = co_await std::move(task);
    if (guard && saved)
        refresh();
}
