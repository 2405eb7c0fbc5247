/*
 * Builds the signed-in window around a two-page stacked layout. A spinner shows while start()
 * reads the current user, then build() creates every module screen once, along with the rail,
 * resize handle, module navigator, status bar and bottom bar, and swaps the frame in. Selections
 * from the rail, bottom bar or More sheet go to selectModule, which may first wait for pages with
 * leave guards before showModule pops the navigator and syncs all three selectors. The rail's
 * width comes from extendedOverride_ and sidebarWidth_, which dragHandle and toggleRail set and
 * layOut applies on every resize; layOut does nothing until build() has made frame_.
 */
#include "features/shell/app_shell.h"

#include "api/run_detached.h"

#include "api/session_api.h"
#include "features/alerts/alerts_screen.h"
#include "features/compose/docker_compose_screen.h"
#include "features/containers/container_list_screen.h"
#include "features/databases/database_marketplace_screen.h"
#include "features/images/image_list_screen.h"
#include "features/kubernetes/kubernetes_screen.h"
#include "features/networks/network_list_screen.h"
#include "features/servers/server_list_screen.h"
#include "features/settings/settings_screen.h"
#include "features/shell/bottom_navigation_bar.h"
#include "features/shell/host_terminal_page.h"
#include "features/shell/module_navigator.h"
#include "features/shell/more_sheet.h"
#include "features/shell/navigation_rail.h"
#include "features/shell/runtime_status_bar.h"
#include "features/shell/sidebar_resize_handle.h"
#include "features/users/change_password_dialog.h"
#include "features/users/user_list_screen.h"
#include "features/volumes/volume_list_screen.h"
#include "widgets/flush_column.h"
#include "widgets/page_navigator.h"
#include "widgets/progress_spinner.h"
#include "widgets/show_dialog.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QShortcut>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

AppShell::AppShell(ApiClient* client, std::function<void()> onLogout, bool localAccess,
    std::function<void(bool loginRequired)> onAccessModeChanged, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , onLogout_(std::move(onLogout))
    , localAccess_(localAccess)
    , onAccessModeChanged_(std::move(onAccessModeChanged))
{
    setObjectName(QStringLiteral("appShell"));
    // pages_ holds the waiting page at index 0 until build() adds frame_ and makes it current, so
    // the constructor never blocks on the network.
    pages_ = new QStackedLayout(this);
    auto* waiting = new QWidget(this);
    auto* waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->addWidget(new ProgressSpinner(36, waiting), 0, Qt::AlignCenter);
    pages_->addWidget(waiting);
    // runDetached runs the coroutine without awaiting it, so the constructor returns with only the
    // spinner shown and navigator_ still null, which keeps isReady() false.
    runDetached(start());
}

QCoro::Task<void> AppShell::start()
{
    // A user that cannot be read opens the shell without administrator rights.
    auto run = runLoad(
        me_, this, client_->getMe(),
        [this](AppUser me) {
            isAdmin_ = me.isAdmin();
            email_ = me.email;
            userId_ = me.id;
        },
        [](std::exception_ptr) {});
    // A failed read still builds the shell with isAdmin_ false and email_ empty; only a Superseded
    // outcome skips build().
    const LoadOutcome outcome = co_await std::move(run);
    if (outcome != LoadOutcome::Superseded)
        build();
}

void AppShell::build()
{
    // general turns a two-argument factory into the zero-argument build callback that
    // ModuleDestination holds; it captures this and reads isAdmin_ when the callback runs, not
    // when it is made.
    auto general = [this](auto make) { return [this, make] { return make(client_, isAdmin_); }; };
    modules_ = {
        {AppIcons::Ref("dns"), AppIcons::Ref("dns", AppIcons::Filled), QStringLiteral("Servers"),
            QStringLiteral("Servers"), general([](ApiClient* c, bool a) { return new ServerListScreen(c, a); })},
        {AppIcons::Ref("view_in_ar"), AppIcons::Ref("view_in_ar", AppIcons::Filled),
            QStringLiteral("Container Management"), QStringLiteral("Containers"),
            general([](ApiClient* c, bool a) { return new ContainerListScreen(c, a); })},
        {AppIcons::Ref("notifications"), AppIcons::Ref("notifications", AppIcons::Filled), QStringLiteral("Alerts"),
            QStringLiteral("Alerts"), general([](ApiClient* c, bool a) { return new AlertsScreen(c, a); })},
        {AppIcons::Ref("inventory_2"), AppIcons::Ref("inventory_2", AppIcons::Filled), QStringLiteral("Images"),
            QStringLiteral("Images"), general([](ApiClient* c, bool a) { return new ImageListScreen(c, a); })},
        {AppIcons::Ref("hub"), AppIcons::Ref("hub", AppIcons::Filled), QStringLiteral("Networks"),
            QStringLiteral("Networks"), general([](ApiClient* c, bool a) { return new NetworkListScreen(c, a); })},
        {AppIcons::Ref("storage"), AppIcons::Ref("storage", AppIcons::Filled), QStringLiteral("Volumes"),
            QStringLiteral("Volumes"), general([](ApiClient* c, bool a) { return new VolumeListScreen(c, a); })},
        {AppIcons::Ref("rocket_launch"), AppIcons::Ref("rocket_launch", AppIcons::Filled),
            QStringLiteral("Deployment Management"), QStringLiteral("Deploy"),
            general([](ApiClient* c, bool a) { return new DockerComposeScreen(c, a); })},
        {AppIcons::Ref("storefront"), AppIcons::Ref("storefront", AppIcons::Filled), QStringLiteral("Databases"),
            QStringLiteral("Databases"),
            general([](ApiClient* c, bool a) { return new DatabaseMarketplaceScreen(c, a); })},
        {AppIcons::Ref("hub"), AppIcons::Ref("hub", AppIcons::Filled), QStringLiteral("Kubernetes"),
            QStringLiteral("Kubernetes"), general([](ApiClient* c, bool a) { return new KubernetesScreen(c, a); })},
    };
    // Users and Settings are appended only for administrators, so they sit after the nine shared
    // modules at positions 9 and 10; their factories capture userId_ and onAccessModeChanged_
    // instead of isAdmin_.
    if (isAdmin_) {
        modules_.append({AppIcons::Ref("group"), AppIcons::Ref("group", AppIcons::Filled), QStringLiteral("Users"),
            QStringLiteral("Users"), [this] { return new UserListScreen(client_, userId_); }});
        modules_.append(
            {AppIcons::Ref("settings"), AppIcons::Ref("settings", AppIcons::Filled), QStringLiteral("Settings"),
                QStringLiteral("Settings"), [this] { return new SettingsScreen(client_, onAccessModeChanged_); }});
    }
    // Falls back to the first module when selectedIndex_ points past the list, e.g. 10 when only
    // nine modules were built.
    if (selectedIndex_ >= modules_.size())
        selectedIndex_ = 0;

    frame_ = new QWidget(this);
    auto* column = flushColumn(frame_);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    rail_ = new NavigationRail(modules_, !localAccess_, email_, frame_);
    handle_ = new SidebarResizeHandle(frame_);
    moduleStack_ = new QStackedWidget;
    moduleStack_->setObjectName(QStringLiteral("moduleStack"));
    // Every module screen is built up front and kept in moduleStack_, so switching modules keeps
    // each screen's state, and a screen's stack index equals its position in modules_.
    for (const ModuleDestination& m : modules_)
        moduleStack_->addWidget(m.build());
    // The navigator takes moduleStack_ as its root; pages pushed later cover the stack until they
    // are popped.
    navigator_ = new ModuleNavigator(moduleStack_, frame_);
    navigator_->setObjectName(QStringLiteral("moduleNavigator"));
    // Pages shrink with the window; they never widen it.
    navigator_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(rail_);
    row->addWidget(handle_);
    row->addWidget(navigator_, 1);
    column->addLayout(row, 1);

    // The status bar opens host terminals through openHostTerminal, which pushes them above
    // whichever module is shown.
    statusBar_ = new RuntimeStatusBar(
        client_, isAdmin_, [this](const Server& server) { openHostTerminal(server); }, frame_);
    column->addWidget(statusBar_);
    bottomBar_ = new BottomNavigationBar(modules_, frame_);
    column->addWidget(bottomBar_);

    // Rail and bottom bar emit positions in modules_, the same index space that selectModule and
    // moduleStack_ use.
    connect(rail_, &NavigationRail::destinationChosen, this, &AppShell::selectModule);
    connect(rail_, &NavigationRail::toggleRequested, this, &AppShell::toggleRail);
    connect(rail_, &NavigationRail::changePasswordRequested, this, [this] { openChangePassword(); });
    connect(rail_, &NavigationRail::logoutRequested, this, [this] {
        if (const auto logout = onLogout_)
            logout();
    });
    connect(handle_, &SidebarResizeHandle::dragged, this, &AppShell::dragHandle);
    connect(bottomBar_, &BottomNavigationBar::destinationChosen, this, &AppShell::selectModule);
    connect(bottomBar_, &BottomNavigationBar::moreRequested, this, [this] { openMoreSheet(); });

    // A page's own Refresh shortcut sees the keys only while the focus is inside it; with the focus
    // in the rail, the status bar or the bottom bar they refresh the shown page all the same.
    for (QWidget* chrome :
        {static_cast<QWidget*>(rail_), static_cast<QWidget*>(statusBar_), static_cast<QWidget*>(bottomBar_)}) {
        auto* shortcut = new QShortcut(QKeySequence::Refresh, chrome);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &AppShell::refreshShownPage);
    }

    pages_->addWidget(frame_);
    pages_->setCurrentWidget(frame_);
    // All three selectors start on the same selectedIndex_; layOut then decides from the current
    // width whether the rail or the bottom bar is visible.
    moduleStack_->setCurrentIndex(selectedIndex_);
    rail_->setSelected(selectedIndex_);
    bottomBar_->setSelected(selectedIndex_);
    layOut();
}

QWidget* AppShell::moduleScreen(int index) const
{
    // Null before build(); QStackedWidget::widget also gives null for an index outside the stack.
    return moduleStack_ ? moduleStack_->widget(index) : nullptr;
}

void AppShell::refreshShownPage()
{
    if (!navigator_)
        return;
    // The navigator's current widget is either a pushed page or moduleStack_ itself; in the latter
    // case the module screen shown inside the stack is the page to refresh.
    QWidget* page = navigator_->currentWidget();
    if (page == moduleStack_)
        page = moduleStack_->currentWidget();
    if (!page)
        return;
    // Only the page's direct QShortcut children count; the first enabled one bound to exactly the
    // platform's Refresh keys is fired by emitting its activated signal, as if the keys had been
    // pressed inside the page.
    for (QShortcut* shortcut : page->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly)) {
        if (shortcut->isEnabled() && shortcut->keys() == QKeySequence::keyBindings(QKeySequence::Refresh)) {
            emit shortcut->activated();
            return;
        }
    }
}

void AppShell::selectModule(int index)
{
    // Ignores calls before build() and indexes outside modules_, such as a bad number parsed from
    // a More answer.
    if (!navigator_ || index < 0 || index >= modules_.size())
        return;
    if (navigator_->hasLeaveGuards()) {
        // A page holding unsaved edits may ask first; the module changes once every page lets go.
        rail_->setSelected(selectedIndex_);
        bottomBar_->setSelected(selectedIndex_);
        // self is checked after the await because the shell may be gone by the time the pages
        // answer.
        runDetached([](QPointer<AppShell> self, int index) -> QCoro::Task<void> {
            auto ask = self->navigator_->mayLeaveAll();
            const bool go = co_await std::move(ask);
            if (self && go)
                self->showModule(index);
        }(this, index));
        return;
    }
    showModule(index);
}

void AppShell::showModule(int index)
{
    // Pushed pages are popped first, so the new module shows its root screen rather than a page
    // opened from the old module.
    navigator_->popToRoot();
    moduleStack_->setCurrentIndex(index);
    selectedIndex_ = index;
    rail_->setSelected(index);
    bottomBar_->setSelected(index);
}

void AppShell::openHostTerminal(const Server& server)
{
    if (!navigator_)
        return;
    // What the page returns is not used.
    [](QPointer<PageNavigator> navigator, QWidget* page) -> QCoro::Task<void> { co_await navigator->push(page); }(
                                                             navigator_, new HostTerminalPage(client_, server));
}

QCoro::Task<void> AppShell::openMoreSheet()
{
    // guard tracks the shell across the await; the sheet is the shell's child, so it is checked
    // first to avoid reading answer() from a deleted dialog.
    QPointer<AppShell> guard(this);
    QPointer<MoreSheet> sheet = new MoreSheet(modules_, selectedIndex_, email_, localAccess_, this);
    const int result = co_await showBottomSheet(sheet);
    // Gone with the shell when that closed first.
    if (!sheet)
        co_return;
    // A dismissed sheet yields an empty answer, which ends the method below just as a deleted
    // shell does.
    const QString answer = result == QDialog::Accepted ? sheet->answer() : QString();
    sheet->deleteLater();
    if (!guard || answer.isEmpty())
        co_return;
    // "module:10" gives mid(7) = "10" and selects position 10; a non-numeric tail makes toInt
    // return 0, which selects the first module.
    if (answer.startsWith(QLatin1String("module:"))) {
        selectModule(answer.mid(7).toInt());
    } else if (answer == QLatin1String("password")) {
        // Awaited, so this method ends only when the password dialog closes.
        co_await openChangePassword();
    } else if (answer == QLatin1String("logout")) {
        if (const auto logout = onLogout_)
            logout();
    }
}

QCoro::Task<void> AppShell::openChangePassword()
{
    // WA_DeleteOnClose frees the dialog once it closes, so nothing here needs to delete it after
    // the await.
    auto* dialog = new ChangePasswordDialog(client_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await showDialog(dialog);
}

bool AppShell::isExtended(int width) const
{
    // Until the user toggles or drags, the rail is extended only in windows wider than 800 pixels;
    // after that the override holds at every width.
    return extendedOverride_.value_or(width > 800);
}

int AppShell::maxRailWidth(int width)
{
    // Leaves at least 300 pixels for the page: a 900-wide window allows 600, which is lowered to
    // 560; a 500-wide window gives 200, which is raised to minRailWidth, 256.
    return std::clamp(width - 300, minRailWidth, 560);
}

int AppShell::railWidth(int width) const
{
    if (!isExtended(width))
        return collapsedRailWidth;
    // sidebarWidth_ is clamped anew for each width, so shrinking the window narrows the rail
    // without losing the chosen width: 336 draws at 256 in a 500-wide window and at 336 again once
    // the window grows.
    return int(std::clamp(sidebarWidth_, double(minRailWidth), double(maxRailWidth(width))));
}

void AppShell::dragHandle(int dx)
{
    // A collapsed rail opens on a rightward drag only; dragging never collapses it.
    if (!isExtended(width()) && dx <= 0)
        return;
    // The drag starts from the width actually drawn, 72 when collapsed, so a first rightward drag
    // of 20 asks for 92 and is raised to 256.
    const int current = railWidth(width());
    // Any accepted drag pins the rail extended, overriding the 800-pixel rule.
    extendedOverride_ = true;
    sidebarWidth_ = std::clamp(double(current + dx), double(minRailWidth), double(maxRailWidth(width())));
    layOut();
}

void AppShell::toggleRail()
{
    // Flips what is shown now and pins it, so a later resize across 800 pixels no longer changes
    // the rail.
    extendedOverride_ = !isExtended(width());
    layOut();
}

void AppShell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void AppShell::layOut()
{
    // Resize events can arrive before build(), while only the spinner exists.
    if (!frame_)
        return;
    const int w = width();
    // Below 600 pixels the rail and handle hide and the bottom bar takes over; the rail's width is
    // set only while the rail is shown.
    const bool compact = w < compactWidth;
    rail_->setVisible(!compact);
    handle_->setVisible(!compact);
    bottomBar_->setVisible(compact);
    if (!compact)
        rail_->setExtended(isExtended(w), railWidth(w));
}
