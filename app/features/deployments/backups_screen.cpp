/*
 * Shows one deployment's backups as a list with a colored status dot per row, and drives creating
 * and restoring backups through the API client. refresh() loads the list through slot_; on success
 * it stores the list, redraws, and turns the poll timer on or off depending on whether any backup
 * is unfinished. Each timer tick and the Refresh action call refresh() again. redraw() compares a
 * text fingerprint of the state with shown_ and rebuilds the rows only when it has changed.
 * createBackup() refreshes after the server accepts, and restore() asks first, then stops polling
 * and leaves the page.
 */
#include "features/deployments/backups_screen.h"

#include "api/api_exception.h"
#include "api/builds_api.h"
#include "api/run_detached.h"
#include "models/formatters.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/busy_button.h"
#include "widgets/confirm_dialog.h"
#include "widgets/list_row.h"
#include "widgets/page_navigator.h"
#include "widgets/progress_spinner.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/status_tone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace backups_screen {

QColor dotColor(const QString& status)
{
    if (status == QLatin1String("completed"))
        return toneColor(StatusTone::Healthy);
    if (status == QLatin1String("failed"))
        return toneColor(StatusTone::Failed);
    // Every status other than "completed" and "failed", including in-progress ones, gets the
    // warning tone.
    return toneColor(StatusTone::Warning);
}

QLabel* dot(const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // At a pixel ratio of 2 the 24×24 pixmap is 12×12 logical pixels, and the 12×12 ellipse fills
    // it.
    QPixmap pix(24, 24);
    pix.setDevicePixelRatio(2);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(0, 0, 12, 12));
    p.end();
    label->setPixmap(pix);
    return label;
}

QString subtitle(const Backup& b)
{
    // A failed backup with a message reads "failed — message", and the message takes the place of
    // the size.
    if (b.status == QLatin1String("failed") && !b.message.isEmpty())
        return b.status + QStringLiteral(" — ") + b.message;
    // A known size is appended, as in "completed • 1.5 MB"; a size of 0 still counts as known and
    // gives "0 KB".
    return b.sizeBytes ? b.status + QStringLiteral(" • ") + BackupsScreen::formatSize(b.sizeBytes) : b.status;
}

} // namespace backups_screen

using namespace backups_screen;

BackupsScreen::BackupsScreen(ApiClient* client, QString deploymentId, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , deploymentId_(std::move(deploymentId))
    , poll_(new QTimer(this))
{
    setObjectName(QStringLiteral("backupsScreen"));
    // The timer is only configured here; syncPolling() starts it.
    poll_->setInterval(pollIntervalMs);
    connect(poll_, &QTimer::timeout, this, [this] { runDetached(refresh()); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new AppBar(this, QStringLiteral("Backups"), true);
    QToolButton* reload = bar->addIconAction("refresh", QStringLiteral("Refresh"));
    connect(reload, &QToolButton::clicked, this, [this] { runDetached(refresh()); });
    layout->addWidget(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    list_ = new QVBoxLayout(content);
    list_->setContentsMargins(16, 8, 16, 8);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 8, 16, 16);
    footer->addStretch(1);
    backupNow_ = new BusyButton(QStringLiteral("Backup now"), this);
    backupNow_->setIcon(AppIcons::icon("add", palette().color(QPalette::HighlightedText)));
    connect(backupNow_, &QPushButton::clicked, this, [this] { runDetached(createBackup()); });
    footer->addWidget(backupNow_);
    layout->addLayout(footer);

    // With loading_ still true this draws the spinner until the first answer arrives.
    redraw();
    runDetached(refresh());
}

QString BackupsScreen::formatSize(std::optional<qint64> bytes)
{
    if (!bytes)
        return {};
    // 1572864 bytes gives "1.5 MB"; 1536 bytes gives 1.5 KB, which rounds to "2 KB", and 500 bytes
    // gives "0 KB".
    if (*bytes >= 1048576)
        return QString::number(double(*bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
    return QString::number(qRound64(double(*bytes) / 1024.0)) + QStringLiteral(" KB");
}

bool BackupsScreen::isPolling() const
{
    return poll_->isActive();
}

QCoro::Task<void> BackupsScreen::refresh()
{
    // A success clears any earlier load error.
    auto apply = [this](QList<Backup> backups) {
        backups_ = std::move(backups);
        loading_ = false;
        loadError_.reset();
        redraw();
        syncPolling();
    };
    // A failure keeps the last list in backups_ but shows only the error. Polling is left as it
    // was, so a running timer can still recover on a later tick.
    auto fail = [this](std::exception_ptr error) {
        loadError_ = QStringLiteral("Failed to load backups: ") + errorText(error);
        loading_ = false;
        redraw();
    };
    auto load = runLoad(slot_, this, client_->listBackups(deploymentId_), apply, fail);
    co_await std::move(load);
}

void BackupsScreen::syncPolling()
{
    const bool unfinished
        = std::any_of(backups_.cbegin(), backups_.cend(), [](const Backup& b) { return !b.isTerminal(); });
    // The timer is started only when idle, because QTimer::start() on a running timer restarts its
    // interval and frequent refreshes would keep delaying the tick.
    if (unfinished && !poll_->isActive())
        poll_->start();
    else if (!unfinished)
        poll_->stop();
}

QCoro::Task<void> BackupsScreen::createBackup()
{
    // busy_ ignores further presses while a creation is still running.
    if (busy_)
        co_return;
    QPointer<BackupsScreen> guard(this);
    busy_ = true;
    backupNow_->setBusy(true);
    const QString id = deploymentId_;
    try {
        co_await client_->createBackup(id);
        if (!guard)
            co_return;
        // The refresh is awaited so the new backup, and the polling it triggers, are in place
        // before the button leaves its busy state.
        co_await refresh();
    } catch (const std::exception& e) {
        if (guard)
            SnackBar::show(this, QStringLiteral("Failed to start backup: ") + errorText(e));
    }
    // The refresh above is awaited, so the screen may be gone by now.
    if (!guard)
        co_return;
    busy_ = false;
    backupNow_->setBusy(false);
}

QCoro::Task<void> BackupsScreen::restore(Backup backup)
{
    QPointer<BackupsScreen> guard(this);
    QPointer<ConfirmDialog> dialog = new ConfirmDialog(QStringLiteral("Restore this backup?"),
        QStringLiteral("This overwrites the current state of this deployment with the snapshot from ")
            + formatExactTimestamp(backup.createdAt)
            + QStringLiteral(". The deployment will be briefly unavailable while it redeploys."),
        QStringLiteral("Restore"), FootAction::Irreversible, this);
    // The dialog may be destroyed while it is awaited; it is deleted only if it still exists.
    const int answer = co_await showDialog(dialog);
    if (dialog)
        dialog->deleteLater();
    // Any answer other than Accepted ends here, with no request sent.
    if (!guard || answer != QDialog::Accepted)
        co_return;
    const QString id = backup.id;
    try {
        co_await client_->restoreBackup(id);
        if (!guard)
            co_return;
        // Polling stops before the page is popped, so no tick refreshes a page that is being left.
        // When no navigator is found, the page stays.
        poll_->stop();
        if (PageNavigator* navigator = PageNavigator::of(this))
            navigator->pop(true);
    } catch (const std::exception& e) {
        if (guard)
            SnackBar::show(this, QStringLiteral("Failed to restore: ") + errorText(e));
    }
}

void BackupsScreen::redraw()
{
    // A poll that brings the same list changes nothing on screen.
    QString state = loading_ ? QStringLiteral("loading") : loadError_.value_or(QString());
    // The fingerprint holds every field a row shows; an unknown size is written as -1 so that it
    // differs from a size of 0.
    for (const Backup& b : backups_)
        state += QLatin1Char('\n') + b.id + b.status + b.message + QString::number(b.sizeBytes.value_or(-1))
            + formatExactTimestamp(b.createdAt);
    // The count check makes sure an empty list layout is filled even when the fingerprint matches,
    // for example when an empty, error-free state equals the initially empty shown_.
    if (state == shown_ && list_->count() > 0)
        return;
    shown_ = state;
    // Hiding the rows makes them vanish at once; deleteLater destroys them later.
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QWidget* host = list_->parentWidget();
    // The stretch on each side centres the single widget vertically in the scroll area.
    auto centred = [&](QWidget* w) {
        list_->addStretch(1);
        list_->addWidget(w, 0, Qt::AlignCenter);
        list_->addStretch(1);
    };
    if (loading_) {
        centred(new ProgressSpinner(32, host));
        return;
    }
    if (loadError_) {
        auto* error = AppText::label(*loadError_, AppText::bodyMedium(), host);
        error->setObjectName(QStringLiteral("backupsError"));
        error->setWordWrap(true);
        error->setAlignment(Qt::AlignCenter);
        centred(error);
        return;
    }
    if (backups_.isEmpty()) {
        centred(AppText::label(QStringLiteral("No backups yet."), AppText::bodyMedium(), host));
        return;
    }
    for (const Backup& b : backups_) {
        auto* row = new ListRow(formatExactTimestamp(b.createdAt), host);
        row->setObjectName(QStringLiteral("backup:") + b.id);
        row->rowLayout()->setContentsMargins(0, 6, 0, 6);
        row->setLeading(dot(dotColor(b.status), row));
        row->addLine(subtitle(b), AppText::bodySmall())->setObjectName(QStringLiteral("backupSubtitle"));
        // Only completed backups can be restored; unfinished ones show a spinner, and failed ones
        // get nothing on the right.
        if (b.status == QLatin1String("completed")) {
            auto* restoreButton = new QPushButton(QStringLiteral("Restore"), row);
            // The backup is captured by value, so it outlives the row if a later redraw deletes
            // the row.
            connect(restoreButton, &QPushButton::clicked, this, [this, b] { runDetached(restore(b)); });
            row->addTrailing(restoreButton);
        } else if (!b.isTerminal()) {
            row->addTrailing(new ProgressSpinner(18, row));
        }
        list_->addWidget(row);
    }
    // The closing stretch keeps the rows packed at the top.
    list_->addStretch(1);
}
