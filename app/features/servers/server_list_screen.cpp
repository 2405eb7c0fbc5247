#include "features/servers/server_list_screen.h"

#include "api/api_client.h"
#include "api/run_detached.h"
#include "features/deployments/catalog_screen.h"
#include "features/deployments/deployment_status_screen.h"
#include "features/servers/add_server_dialog.h"
#include "features/servers/confirm_and_remove_server.h"
#include "features/servers/server_card.h"
#include "features/servers/server_detail_screen.h"
#include "features/servers/server_grid_layout.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/page_intro.h"
#include "widgets/page_navigator.h"
#include "widgets/primary_action.h"
#include "widgets/progress_spinner.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/state_message.h"
#include "widgets/status_helpers.h"
#include "widgets/summary_stat.h"

#include <QFrame>
#include <QPointer>
#include <QScrollArea>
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
    const ColorScheme& c = AppTheme::current().colors;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const PrimaryAction add(QStringLiteral("Add server"), AppIcons::Ref("add"), [this] { addServer(); });
    auto* appBar = new AppBar(this, QStringLiteral("Servers"));
    // The desktop stand-in for pulling the list down.
    auto* refreshButton = new QToolButton(appBar);
    refreshButton->setIcon(AppIcons::icon(AppIcons::Ref("refresh"), c.onSurfaceVariant));
    refreshButton->setToolTip(QStringLiteral("Refresh"));
    connect(refreshButton, &QToolButton::clicked, this, &ServerListScreen::refresh);
    appBar->addTrailing(refreshButton);
    if (isAdmin_)
        appBar->addTrailing(add.appBarAction(appBar));
    layout->addWidget(appBar);
    auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &ServerListScreen::refresh);

    intro_ = new PageIntro(QStringLiteral("Machines running the agent. Open one for live resources and containers, or "
                                          "deploy an app to it."),
        {}, nullptr, this);
    layout->addWidget(intro_);
    layout->addSpacing(12);

    body_ = new QStackedWidget(this);
    loading_ = new QWidget(body_);
    auto* loadingLayout = new QVBoxLayout(loading_);
    loadingLayout->addWidget(new ProgressSpinner(36, loading_), 0, Qt::AlignCenter);
    body_->addWidget(loading_);
    scroll_ = new QScrollArea(body_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_ = new QWidget(scroll_);
    grid_->setObjectName(QStringLiteral("serverGrid"));
    gridLayout_ = new ServerGridLayout(grid_);
    scroll_->setWidget(grid_);
    body_->addWidget(scroll_);
    layout->addWidget(body_, 1);

    if (isAdmin_)
        add.fab(this);

    timer_ = new QTimer(this);
    timer_->setInterval(10000);
    connect(timer_, &QTimer::timeout, this, &ServerListScreen::onRefreshTick);
    timer_->start();
    refresh();
}

QList<ServerCard*> ServerListScreen::cards() const
{
    return grid_->findChildren<ServerCard*>(Qt::FindDirectChildrenOnly);
}

void ServerListScreen::onRefreshTick()
{
    // A page pushed over this one (the detail, the catalog) pauses the refresh; being a hidden module does not.
    const PageNavigator* navigator = PageNavigator::of(this);
    if (navigator && navigator->currentWidget() != this && !navigator->currentWidget()->isAncestorOf(this))
        return;
    refresh();
}

void ServerListScreen::refresh()
{
    runDetached(load());
}

QCoro::Task<void> ServerListScreen::load()
{
    QPointer<ServerListScreen> guard(this);
    const LoadSlot::Ticket ticket = slot_.start();
    showResult();
    try {
        QList<Server> servers = co_await client_->listServers();
        if (!guard)
            co_return;
        if (slot_.finish(ticket)) {
            servers_ = std::move(servers);
            error_ = nullptr;
        }
    } catch (...) {
        if (!guard)
            co_return;
        if (slot_.finish(ticket)) {
            servers_.reset();
            error_ = std::current_exception();
        }
    }
    showResult();
}

void ServerListScreen::showResult()
{
    const QDateTime now = QDateTime::currentDateTime();
    QList<QWidget*> stats;
    if (servers_ && !servers_->isEmpty()) {
        int online = 0, disconnected = 0;
        for (const Server& s : *servers_) {
            const StatusTone tone = serverStatus(s, now).tone;
            online += tone == StatusTone::Healthy;
            disconnected += tone == StatusTone::Failed;
        }
        stats = {new SummaryStat(QString::number(online), QStringLiteral("online"),
                     online > 0 ? std::optional(toneColor(StatusTone::Healthy)) : std::nullopt),
            new SummaryStat(QString::number(disconnected), QStringLiteral("disconnected"),
                disconnected > 0 ? std::optional(toneColor(StatusTone::Failed)) : std::nullopt),
            new SummaryStat(QString::number(servers_->size()), QStringLiteral("total"))};
    }
    intro_->setStats(stats);

    if (message_) {
        body_->removeWidget(message_);
        message_->deleteLater();
        message_ = nullptr;
    }
    if (!servers_ && slot_.busy()) {
        body_->setCurrentWidget(loading_);
        return;
    }
    if (error_) {
        message_ = StateMessage::error(
            error_, [this] { refresh(); }, QStringLiteral("servers"), body_);
    } else if (servers_->isEmpty()) {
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

    // Rebuild the cards only when a load has finished (a running reload keeps the old ones).
    if (!slot_.busy() || cards().isEmpty()) {
        for (ServerCard* card : cards())
            delete card;
        for (const Server& s : *servers_) {
            ServerCard::Actions actions{[this, s] { openDetail(s); }, [this, s] { deploy(s); }, {}};
            if (isAdmin_)
                actions.remove = [this, s] { remove(s); };
            gridLayout_->addWidget(new ServerCard(s, std::move(actions), now, grid_));
        }
    }
    body_->setCurrentWidget(scroll_);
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
    if (!guard || !navigator || deployment.isNull() || deployment.toString().isEmpty())
        co_return;
    co_await navigator->push(new DeploymentStatusScreen(client_, deployment.toString(), {}, std::nullopt, false));
}

QCoro::Task<void> ServerListScreen::addServer()
{
    QPointer<ServerListScreen> guard(this);
    auto* dialog = new AddServerDialog(client_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await showDialog(dialog);
    if (guard)
        refresh();
}

QCoro::Task<void> ServerListScreen::remove(Server server)
{
    QPointer<ServerListScreen> guard(this);
    const bool removed = co_await confirmAndRemoveServer(this, client_, server.id, server.name);
    if (!guard || !removed)
        co_return;
    SnackBar::show(this, QStringLiteral("Removed ") + server.name);
    refresh();
}
