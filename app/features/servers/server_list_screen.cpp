/*
 * The servers page has an app bar with refresh (and add for admins), an intro with counters, and a
 * stacked body. The body switches between a spinner, the card grid and a state message. A
 * 10-second timer, the refresh button, the Refresh shortcut and the actions that change the list
 * all call refresh, which runs load as a detached coroutine. load fetches rows built against the
 * model's current rows and applies them only when the LoadSlot accepts its ticket. showResult then
 * rebuilds the counters and picks the body page. Activating a card opens its detail page, the
 * deployment catalog or its menu.
 */
#include "features/servers/server_list_screen.h"

#include "api/api_client.h"
#include "api/run_detached.h"
#include "features/deployments/catalog_screen.h"
#include "features/deployments/open_deployment_status.h"
#include "features/servers/add_server_dialog.h"
#include "features/servers/confirm_and_remove_server.h"
#include "features/servers/server_detail_screen.h"
#include "features/servers/server_grid_view.h"
#include "features/servers/server_list_load.h"
#include "features/servers/server_list_model.h"
#include "features/servers/server_menu_button.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/page_cover.h"
#include "widgets/page_intro.h"
#include "widgets/page_navigator.h"
#include "widgets/primary_action.h"
#include "widgets/progress_spinner.h"
#include "widgets/scroll_away_page.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/state_message.h"
#include "widgets/status_helpers.h"
#include "widgets/summary_stat.h"

#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

ServerListScreen::ServerListScreen(ApiClient* client, bool isAdmin, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , isAdmin_(isAdmin)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // One action feeds both the app bar button and the floating button; both are added only for
    // admins.
    const PrimaryAction add(QStringLiteral("Add server"), AppIcons::Ref("add"), [this] { addServer(); });
    auto* appBar = new AppBar(this, QStringLiteral("Servers"));
    // The desktop stand-in for pulling the list down.
    QToolButton* refreshButton = appBar->addIconAction(AppIcons::Ref("refresh"), QStringLiteral("Refresh"));
    connect(refreshButton, &QToolButton::clicked, this, &ServerListScreen::refresh);
    if (isAdmin_)
        appBar->addTrailing(add.appBarAction(appBar));
    layout->addWidget(appBar);
    auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
    // The shortcut works while any child of the screen, such as the grid, has the focus.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &ServerListScreen::refresh);

    intro_ = new PageIntro(QStringLiteral("Machines running the agent. Open one for live resources and containers, or "
                                          "deploy an app to it."),
        {}, nullptr, this);
    // The intro and its counters scroll away with the grid.
    auto* page = new ScrollAwayPage(this);
    page->headerLayout()->addWidget(intro_);
    page->headerLayout()->addSpacing(12);

    body_ = new QStackedWidget(page);
    loading_ = new QWidget(body_);
    auto* loadingLayout = new QVBoxLayout(loading_);
    loadingLayout->addWidget(new ProgressSpinner(36, loading_), 0, Qt::AlignCenter);
    body_->addWidget(loading_);
    model_ = new ServerListModel(this);
    // The grid takes ownership of the delegate; the model is owned by the screen.
    grid_ = new ServerGridView(new ServerCardDelegate(isAdmin_), body_);
    grid_->setObjectName(QStringLiteral("serverGrid"));
    grid_->setModel(model_);
    connect(grid_, &ServerGridView::cardActivated, this, &ServerListScreen::activate);
    body_->addWidget(grid_);
    page->setBody(body_);
    page->follow(grid_);
    layout->addWidget(page, 1);

    if (isAdmin_)
        add.fab(this);

    timer_ = new QTimer(this);
    // The list refreshes every 10000 ms while no page covers it and no load is running.
    timer_->setInterval(10000);
    connect(timer_, &QTimer::timeout, this, &ServerListScreen::onRefreshTick);
    timer_->start();
    // The first load starts at once, so the spinner shows from the start.
    refresh();
}

ServerMenuButton* ServerListScreen::cardMenu() const
{
    return cardMenu_;
}

void ServerListScreen::onRefreshTick()
{
    // A page pushed over this one (the detail, the catalog) pauses the refresh; being a hidden module does not.
    if (isCoveredByPage(this))
        return;
    // A slow control plane: the running load goes on, a tick does not replace it.
    if (slot_.busy())
        return;
    refresh();
}

void ServerListScreen::refresh()
{
    runDetached(load());
}

QCoro::Task<void> ServerListScreen::load()
{
    // The screen may be destroyed while the request is awaited, so every resumption checks the
    // guard before touching members.
    QPointer<ServerListScreen> guard(this);
    const LoadSlot::Ticket ticket = slot_.start();
    // The slot is busy from here on. With no list yet, showResult shows the spinner; over a shown
    // list, the grid stays.
    showResult();
    try {
        // The shown rows go along so that unchanged rows come back as the same pointers, and the
        // model's diff reports nothing for them.
        auto task = loadServerRows(client_, model_->rows());
        QList<ServerRowPtr> rows = co_await std::move(task);
        if (!guard)
            co_return;
        // A result is applied only when the slot accepts this load's ticket; otherwise it is
        // dropped.
        if (slot_.finish(ticket)) {
            model_->apply(std::move(rows));
            hasList_ = true;
            error_ = nullptr;
        }
    } catch (...) {
        if (!guard)
            co_return;
        if (slot_.finish(ticket)) {
            // A failure shows the error message in place of the grid, while the model keeps its
            // last rows.
            hasList_ = false;
            error_ = std::current_exception();
        }
    }
    showResult();
}

void ServerListScreen::showResult()
{
    // The counters of the last answer, whose card views were worked out at its arrival.
    std::array<int, 3> counters{-1, -1, -1};
    if (hasList_ && model_->rowCount() > 0) {
        counters = {0, 0, model_->rowCount()};
        for (int i = 0; i < model_->rowCount(); ++i) {
            const StatusTone tone = model_->row(i).view.status.tone;
            counters[0] += tone == StatusTone::Healthy;
            // Only the Healthy and Failed tones are counted on their own; other tones show only in
            // the total.
            counters[1] += tone == StatusTone::Failed;
        }
    }
    if (counters != counters_) {
        counters_ = counters;
        QList<QWidget*> stats;
        if (counters[2] >= 0) {
            const int online = counters[0], disconnected = counters[1];
            // A counter gets its tone's colour only when it is above zero.
            stats = {new SummaryStat(QString::number(online), QStringLiteral("online"),
                         online > 0 ? std::optional(toneColor(StatusTone::Healthy)) : std::nullopt),
                new SummaryStat(QString::number(disconnected), QStringLiteral("disconnected"),
                    disconnected > 0 ? std::optional(toneColor(StatusTone::Failed)) : std::nullopt),
                new SummaryStat(QString::number(counters[2]), QStringLiteral("total"))};
        }
        intro_->setStats(stats);
    }

    // The previous message is always taken down and rebuilt when still needed, so it always
    // matches the current error or empty list.
    if (message_) {
        body_->removeWidget(message_);
        message_->deleteLater();
        message_ = nullptr;
    }
    // The spinner shows only while a load runs and there is no list yet.
    if (!hasList_ && slot_.busy()) {
        body_->setCurrentWidget(loading_);
        return;
    }
    // An error takes precedence over an empty list.
    if (error_) {
        message_ = StateMessage::error(
            error_, [this] { refresh(); }, QStringLiteral("servers"), body_);
    } else if (model_->rowCount() == 0) {
        message_ = new StateMessage(
            AppIcons::Ref("dns"), QStringLiteral("No servers yet"),
            QStringLiteral("Add a server to install the agent on it. It shows up here as soon as the agent connects, "
                           "ready to deploy to."),
            QStringLiteral("Add server"), AppIcons::Ref("add"), [this] { addServer(); }, false, body_);
    }
    if (message_) {
        body_->addWidget(message_);
        body_->setCurrentWidget(message_);
        return;
    }
    body_->setCurrentWidget(grid_);
}

void ServerListScreen::activate(const QModelIndex& index, CardPart part)
{
    if (!index.isValid())
        return;
    const ServerRow& row = model_->row(index.row());
    // Pages and messages lay out the name the card shows, never megabytes of it.
    Server server = row.server;
    server.name = row.view.name;
    switch (part) {
    case CardPart::Card:
        runDetached(openDetail(std::move(server)));
        break;
    case CardPart::Deploy:
        runDetached(deploy(std::move(server)));
        break;
    case CardPart::Menu:
        openMenu(index);
        break;
    case CardPart::None:
        break;
    }
}

void ServerListScreen::openMenu(const QModelIndex& index)
{
    if (!isAdmin_)
        return;
    const ServerRow& row = model_->row(index.row());
    Server server = row.server;
    server.name = row.view.name;
    // Only one menu button exists at a time; building a new one deletes the previous one.
    delete cardMenu_;
    // The card's menu button is painted; its menu is the one ServerMenuButton builds.
    cardMenu_ = new ServerMenuButton(
        row.view.removable(), [this, server] { runDetached(remove(server)); }, true, this);
    cardMenu_->hide();
    const QRect anchor = grid_->partRect(index, CardPart::Menu);
    // The menu pops up under the painted menu part, mapped from viewport to screen coordinates.
    cardMenu_->menu()->popup(grid_->viewport()->mapToGlobal(anchor.bottomLeft()));
}

QCoro::Task<void> ServerListScreen::openDetail(Server server)
{
    QPointer<ServerListScreen> guard(this);
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        co_return;
    const QVariant removed
        = co_await navigator->push(new ServerDetailScreen(client_, server.id, server.name, isAdmin_));
    if (!guard || !removed.toBool())
        co_return;
    SnackBar::show(this, QStringLiteral("Removed ") + server.name);
    refresh();
}

QCoro::Task<void> ServerListScreen::deploy(Server server)
{
    QPointer<ServerListScreen> guard(this);
    QPointer<PageNavigator> navigator = PageNavigator::of(this);
    if (!navigator)
        co_return;
    const QVariant deployment = co_await navigator->push(new CatalogScreen(client_, server.id, server.name));
    // The navigator is guarded too, since it may go away while the catalog is open. An empty or
    // missing result means nothing was deployed.
    if (!guard || !navigator || deployment.isNull() || deployment.toString().isEmpty())
        co_return;
    co_await openDeploymentStatus(this, client_, deployment.toString());
}

QCoro::Task<void> ServerListScreen::addServer()
{
    QPointer<ServerListScreen> guard(this);
    auto* dialog = new AddServerDialog(client_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself on close. Afterwards the list refreshes, so a newly added server
    // shows up.
    co_await showDialog(dialog);
    if (guard)
        refresh();
}

QCoro::Task<void> ServerListScreen::remove(Server server)
{
    QPointer<ServerListScreen> guard(this);
    // The list refreshes only when the confirmation was accepted and the removal succeeded.
    const bool removed = co_await confirmAndRemoveServer(this, client_, server.id, server.name);
    if (!guard || !removed)
        co_return;
    SnackBar::show(this, QStringLiteral("Removed ") + server.name);
    refresh();
}
