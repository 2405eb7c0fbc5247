/*
 * Builds the page for one database: an app bar with deployment, admin, actions and refresh buttons
 * sits above a stack that switches between a spinner, an error message and a scrolling body of
 * header, banners and cards. The first show calls refresh() and starts a 10-second timer that
 * re-reads only the instance through loadDetail(). refresh() also reloads the credentials card.
 * Every read ends in showPage(), which works out the bar buttons and the current stack page from
 * detail_ and detailError_ together, then passes the instance to the header and the cards.
 * runAction() wraps an ask and a request in a page action, holding a key in busy_ while the
 * request runs.
 */
#include "features/databases/database_detail_screen.h"

#include "api/databases_api.h"
#include "api/run_detached.h"
#include "features/databases/backups_card.h"
#include "features/databases/connection_card.h"
#include "features/databases/credentials_card.h"
#include "features/databases/database_maintenance.h"
#include "features/databases/database_widgets.h"
#include "features/databases/postgres_admin_screen.h"
#include "features/deployments/deployment_status_screen.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/ellipsis_label.h"
#include "widgets/notice_banner.h"
#include "widgets/page_action.h"
#include "widgets/page_navigator.h"
#include "widgets/progress_spinner.h"
#include "widgets/snack_bar.h"
#include "widgets/state_message.h"
#include "widgets/status_pill.h"
#include "widgets/width_watcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace database_detail_screen {
namespace {

// The label serves as object name, text and tooltip. The text sits beside the icon until
// setCompact() switches the button to icon only.
QToolButton* barButton(const QString& label, const char* icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(label);
    button->setText(label);
    button->setToolTip(label);
    button->setIcon(AppIcons::icon(AppIcons::Ref(icon), AppTheme::current().colors.primary));
    button->setIconSize(QSize(18, 18));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}

} // namespace
} // namespace database_detail_screen

DatabaseDetailScreen::DatabaseDetailScreen(ApiClient* client, QString databaseId, bool isAdmin, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , databaseId_(std::move(databaseId))
    , isAdmin_(isAdmin)
{
    using namespace database_detail_screen;
    const ColorScheme& c = AppTheme::current().colors;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new AppBar(this, QStringLiteral("Database"), true);
    title_ = bar->title();
    deployment_ = barButton(QStringLiteral("Deployment"), "rocket_launch", bar);
    connect(deployment_, &QToolButton::clicked, this, [this] { runDetached(openDeployment()); });
    admin_ = barButton(QStringLiteral("Admin & monitoring"), "tune", bar);
    // QToolButton reads a single & as a mnemonic marker, so the shown text doubles it to display a
    // literal ampersand. The object name and tooltip keep the single one.
    admin_->setText(QStringLiteral("Admin && monitoring"));
    connect(admin_, &QToolButton::clicked, this, [this] { runDetached(openAdmin()); });
    maintenance_ = new DatabaseMaintenance(this);
    actions_ = menuIconButton("more_vert", QStringLiteral("Database actions"), bar, &actionsMenu_);
    actions_->setObjectName(QStringLiteral("databaseActions"));
    // Menu entries carry their key in data(), and the triggered handler below passes that key to
    // runMenuAction().
    actionsMenu_->addAction(QStringLiteral("Remove database"))->setData(QStringLiteral("remove"));
    connect(actionsMenu_, &QMenu::triggered, this,
        [this](QAction* action) { maintenance_->runMenuAction(action->data().toString()); });
    auto* refreshButton = smallIconButton("refresh", QStringLiteral("Refresh"), bar);
    refreshButton->setObjectName(QStringLiteral("refreshDatabase"));
    refreshButton->setIconSize(QSize(24, 24));
    connect(refreshButton, &QToolButton::clicked, this, &DatabaseDetailScreen::refresh);
    // All four buttons are added hidden so nothing shows for an unloaded database. Refresh comes
    // back at once; showPage() shows the others only once a detail is loaded.
    for (QToolButton* b : {deployment_, admin_, actions_, refreshButton}) {
        bar->addTrailing(b);
        b->hide();
    }
    refreshButton->show();
    layout->addWidget(bar);
    auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
    // With WidgetWithChildrenShortcut, the refresh key fires only while focus is inside this page.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &DatabaseDetailScreen::refresh);
    // Compact changes reach setCompact(), which affects only the deployment and admin buttons.
    new WidthWatcher(this, [this](bool compact) { setCompact(compact); });

    // The stack keeps loading_ and scroll_ for good, while showPage() adds and removes an error
    // page as reads fail and recover.
    stack_ = new QStackedWidget(this);
    loading_ = new QWidget(stack_);
    auto* loadingLayout = new QVBoxLayout(loading_);
    loadingLayout->addWidget(new ProgressSpinner(36, loading_), 0, Qt::AlignCenter);
    stack_->addWidget(loading_);

    scroll_ = new QScrollArea(stack_);
    scroll_->setObjectName(QStringLiteral("databaseScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* canvas = new CentredCanvas(900, scroll_);
    // body and canvas are the same widget, the parent of every section built below.
    auto* body = canvas;
    QVBoxLayout* column = canvas->column();

    auto* header = new QWidget(body);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(12);
    // The header widgets start empty; showHeader() fills them on each successful read.
    avatar_ = new EngineAvatar(QString(), header);
    headerRow->addWidget(avatar_, 0, Qt::AlignTop);
    auto* headings = new QVBoxLayout;
    headings->setSpacing(2);
    heading_ = AppText::label(QString(), AppText::titleLarge(), header);
    heading_->setObjectName(QStringLiteral("databaseHeading"));
    heading_->setWordWrap(true);
    subheading_ = AppText::label(QString(), AppText::bodyMedium().withColor(c.onSurfaceVariant), header);
    subheading_->setObjectName(QStringLiteral("databaseSubheading"));
    subheading_->setWordWrap(true);
    headings->addWidget(heading_);
    headings->addWidget(subheading_);
    headerRow->addLayout(headings, 1);
    pill_ = new StatusPill(QString(), StatusTone::Neutral, header);
    headerRow->addWidget(pill_, 0, Qt::AlignTop);
    column->addWidget(header);

    // The banner stays hidden until showHeader() sees a Failed status tone. Its button opens the
    // same deployment page as the bar button.
    failedBanner_ = new NoticeBanner(
        StatusTone::Failed, AppIcons::Ref("error"), QStringLiteral("Deployment needs attention"),
        QStringLiteral("Open the deployment for its event timeline and container logs."),
        QStringLiteral("Open deployment"), [this] { runDetached(openDeployment()); }, body);
    failedBanner_->setObjectName(QStringLiteral("failedBanner"));
    failedBanner_->hide();
    column->addWidget(failedBanner_);
    // cloneSlot_ holds at most one clone banner, which showHeader() rebuilds only when the clone
    // status or message changes.
    cloneSlot_ = new QWidget(body);
    auto* cloneLayout = new QVBoxLayout(cloneSlot_);
    cloneLayout->setContentsMargins(0, 0, 0, 0);
    cloneSlot_->hide();
    column->addWidget(cloneSlot_);

    connection_ = new ConnectionCard(body);
    column->addWidget(connection_);
    credentialsCard_ = new CredentialsCard(this, body);
    column->addWidget(credentialsCard_);
    backupsCard_ = new BackupsCard(this, body);
    column->addWidget(backupsCard_);
    column->addStretch(1);
    scroll_->setWidget(canvas);
    stack_->addWidget(scroll_);
    layout->addWidget(stack_, 1);

    refreshTimer_ = new QTimer(this);
    refreshTimer_->setObjectName(QStringLiteral("databaseRefreshTimer"));
    // A 10000 ms interval polls every 10 seconds. Only the first showEvent starts the timer.
    refreshTimer_->setInterval(10000);
    // Only the instance follows the timer; credentials are re-read by refresh().
    connect(refreshTimer_, &QTimer::timeout, this, [this] { runDetached(loadDetail()); });
}

// Loading waits for the first show, so a screen that is built but never displayed sends no
// request. started_ stops later re-shows from reloading or restarting the timer.
void DatabaseDetailScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    refresh();
    refreshTimer_->start();
}

// These are two separate reads, the detail run detached and the credentials card's own reload, so
// neither waits for the other.
void DatabaseDetailScreen::refresh()
{
    runDetached(loadDetail());
    credentialsCard_->reload();
}

// A message that arrives while the page is hidden, such as an action that finishes after
// navigating away, is dropped.
void DatabaseDetailScreen::snack(const QString& text)
{
    if (isVisible())
        SnackBar::show(this, text);
}

QCoro::Task<bool> DatabaseDetailScreen::runAction(QString key, Ask ask, Request request, bool reload)
{
    // Each callback checks the QPointer because the page action can outlive this screen. Once the
    // screen is gone, setBusy and reload do nothing.
    QPointer<DatabaseDetailScreen> guard(this);
    PageAction action;
    action.ask = std::move(ask);
    action.run = std::move(request);
    action.failureText = [](std::exception_ptr failure) { return errorMessage(failure); };
    action.setBusy = [guard, key](bool busy) {
        if (!guard)
            return;
        if (busy)
            guard->holdBusy(key);
        else
            guard->releaseBusy(key);
    };
    PageActionHost host;
    host.page = this;
    // Without reload, host.reload stays empty, so a successful action leaves the shown detail as
    // it is.
    if (reload)
        host.reload = [guard]() -> QCoro::Task<void> {
            if (guard)
                guard->refresh();
            co_return;
        };
    auto task = runPageAction(host, std::move(action));
    // Completes with runPageAction's result.
    const bool succeeded = co_await std::move(task);
    co_return succeeded;
}

// busy_ is a set, so holding the same key twice leaves one entry, and a single release clears it.
// Both cards redraw their busy state after each change.
void DatabaseDetailScreen::holdBusy(const QString& key)
{
    busy_.insert(key);
    backupsCard_->showBusy();
    credentialsCard_->showBusy();
}

void DatabaseDetailScreen::releaseBusy(const QString& key)
{
    busy_.remove(key);
    backupsCard_->showBusy();
    credentialsCard_->showBusy();
}

// The read goes through detailSlot_, declared with LoadWinner::NewestStarted, where overlapping
// timer and manual reads meet. On success it replaces detail_ and clears the error. On failure it
// records the error but keeps detail_.
QCoro::Task<void> DatabaseDetailScreen::loadDetail()
{
    auto reading = client_->getDatabase(databaseId_);
    auto run = runLoad(
        detailSlot_, this, std::move(reading),
        [this](DatabaseDetail detail) {
            detail_ = std::move(detail);
            detailError_ = nullptr;
            showPage();
        },
        [this](std::exception_ptr error) {
            // The last instance is kept; the body shows the error until a later read succeeds.
            detailError_ = error;
            showPage();
        });
    co_await std::move(run);
}

void DatabaseDetailScreen::setCompact(bool compact)
{
    // Only the two labelled buttons change style; actions and refresh are icon buttons already.
    for (QToolButton* b : {deployment_, admin_})
        b->setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

void DatabaseDetailScreen::showPage()
{
    const bool failed = detailError_ != nullptr;
    // A failure outranks a loaded detail: with an error, the bar buttons hide and the title falls
    // back to "Database" even though detail_ is kept.
    const bool loaded = detail_ && !failed;
    title_->setText(loaded ? detail_->instance.name : QStringLiteral("Database"));
    deployment_->setVisible(loaded);
    // The admin button appears only for the engine string "postgresql".
    admin_->setVisible(loaded && detail_->instance.engine == QLatin1String("postgresql"));
    // The actions menu needs both the screen's isAdmin_ and the record's canManage.
    actions_->setVisible(loaded && isAdmin_ && detail_->canManage);
    // The old error page is replaced on every pass, so each failure builds a fresh message.
    // deleteLater() defers its destruction to the event loop.
    if (error_) {
        stack_->removeWidget(error_);
        error_->deleteLater();
        error_ = nullptr;
    }
    if (failed) {
        error_ = StateMessage::error(
            detailError_, [this] { refresh(); }, QStringLiteral("this database"), stack_);
        stack_->addWidget(error_);
        stack_->setCurrentWidget(error_);
        return;
    }
    // With no detail and no error, the first read is still in flight, so the spinner shows.
    if (!detail_) {
        stack_->setCurrentWidget(loading_);
        return;
    }
    // The header and cards are refreshed only on the loaded path, after the stack has left any
    // error page.
    showHeader(*detail_);
    connection_->setInstance(detail_->instance);
    credentialsCard_->setInstance(detail_->instance);
    backupsCard_->setInstance(detail_->instance, detail_->backups);
    maintenance_->fillMenu(actionsMenu_, detail_->instance);
    stack_->setCurrentWidget(scroll_);
}

void DatabaseDetailScreen::showHeader(const DatabaseDetail& detail)
{
    const DatabaseInstance& i = detail.instance;
    avatar_->setCategory(i.category);
    heading_->setText(i.engineName + QLatin1Char(' ') + i.version);
    QString sub = i.serverName + QStringLiteral(" · ") + i.profile;
    if (i.highAvailability)
        sub += QStringLiteral(" · high availability");
    subheading_->setText(sub);
    const StatusResult status = databaseStatus(i);
    // The pill is reset only when its label or tone differs, so an unchanged poll leaves it
    // untouched.
    if (pill_->label() != status.label || pill_->tone() != status.tone)
        pill_->setStatus(status.label, status.tone);
    failedBanner_->setVisible(status.tone == StatusTone::Failed);

    // A clone is in progress when a status exists and is anything other than "completed".
    const bool cloning = detail.status && *detail.status != QLatin1String("completed");
    // The key joins status and message with a NUL. For example, status "running" with message "x"
    // gives "running\0x", while ("ab","c") and ("a","bc") stay distinct. With no clone, the key is
    // empty and matches the initial cloneKey_, so no banner is ever built.
    const QString key = cloning ? *detail.status + QChar(0) + detail.message.value_or(QString()) : QString();
    if (key != cloneKey_) {
        cloneKey_ = key;
        // On the first build cloneBanner_ is null, and deleting it does nothing. Deleting an
        // existing banner also takes it out of the slot's layout.
        delete cloneBanner_;
        cloneBanner_ = nullptr;
        if (cloning) {
            // A missing or empty message falls back to the default restore text.
            const QString message = detail.message && !detail.message->isEmpty()
                ? *detail.message
                : QStringLiteral("The selected source backup will be restored after deployment.");
            cloneBanner_ = new NoticeBanner(
                *detail.status == QLatin1String("failed") ? StatusTone::Failed : StatusTone::Warning,
                AppIcons::Ref("content_copy"), QStringLiteral("Clone ") + *detail.status, message, {}, {}, cloneSlot_);
            cloneBanner_->setObjectName(QStringLiteral("cloneBanner"));
            cloneSlot_->layout()->addWidget(cloneBanner_);
        }
        cloneSlot_->setVisible(cloning);
    }
}

// Both navigation coroutines return quietly before a detail is loaded or when the page has no
// navigator. Otherwise they push a new screen and wait on the push.
QCoro::Task<void> DatabaseDetailScreen::openDeployment()
{
    if (!detail_)
        co_return;
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        co_return;
    co_await navigator->push(
        new DeploymentStatusScreen(client_, detail_->instance.deploymentId, {}, std::nullopt, isAdmin_));
}

QCoro::Task<void> DatabaseDetailScreen::openAdmin()
{
    if (!detail_)
        co_return;
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        co_return;
    // The admin screen gets management rights only when isAdmin_ and canManage both hold.
    co_await navigator->push(new PostgresAdminScreen(client_, detail_->instance, isAdmin_ && detail_->canManage));
}
