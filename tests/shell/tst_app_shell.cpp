/*
 * Exercises the app shell: the navigation rail or, in narrow windows, the bottom bar, the module
 * screens under one page navigator, and the runtime status bar. init starts a fake in which every
 * GET under /api/ answers an empty array, the signed-in user is an admin, and one online server s1
 * named alpha exists. makeShell builds a shell on the shared client, waits until it reports ready
 * and counts logouts. Tests check how the role sets the modules and how width and the user's
 * choice size the rail. Others cover how pages and focus behave in the navigator, the compact
 * layout with its More sheet, local access and the host terminal.
 */
#include "api/api_client.h"
#include "features/containers/container_terminal_screen.h"
#include "features/shell/account_menu.h"
#include "features/shell/app_shell.h"
#include "features/shell/bottom_navigation_bar.h"
#include "features/shell/host_terminal_page.h"
#include "features/shell/more_sheet.h"
#include "features/shell/nav_destination_button.h"
#include "features/shell/navigation_rail.h"
#include "features/shell/runtime_status_bar.h"
#include "features/shell/sidebar_resize_handle.h"
#include "screen_test.h"
#include "test_support.h"
#include "widgets/app_bar.h"
#include "widgets/page_navigator.h"

#include "test_main.h"
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace tst_app_shell {

namespace {

FakeJson me(const char* role)
{
    // A user record with the given role; modulesFollowTheUser feeds it other roles, including a
    // wrongly cased one.
    return {{"id", "u1"}, {"email", "me@x.io"}, {"role", role}, {"createdAt", "2024-01-01T00:00:00Z"}};
}

FakeJson onlineServer()
{
    // lastHeartbeatAt is set to the current time at each call.
    return FakeJson::array({{{"id", "s1"}, {"name", "alpha"}, {"hostname", "alpha"}, {"os", "linux"}, {"arch", "amd64"},
        {"agentVersion", "1"}, {"status", "online"}, {"createdAt", "2024-01-01T00:00:00Z"},
        {"lastHeartbeatAt", QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString()}}});
}

QStringList labels(const QList<NavDestinationButton*>& buttons)
{
    QStringList out;
    for (NavDestinationButton* b : buttons)
        out << b->label();
    return out;
}

void drag(QWidget* handle, int dx)
{
    const QPointF start(4, 10);
    const QPointF global = handle->mapToGlobal(start);
    // Press, a move by dx and release are sent straight to the handle with sendEvent, so the whole
    // gesture is handled at once without the window system. As with Qt mouse moves, the move
    // carries NoButton as its button and LeftButton as held.
    QMouseEvent press(QEvent::MouseButtonPress, start, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &press);
    QMouseEvent move(QEvent::MouseMove, start + QPointF(dx, 0), global + QPointF(dx, 0), Qt::NoButton, Qt::LeftButton,
        Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, start + QPointF(dx, 0), global + QPointF(dx, 0), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &release);
}

MoreSheet* shownSheet(QWidget* shell)
{
    // Returns the first visible MoreSheet, so a hidden sheet still parented to the shell is
    // skipped.
    for (MoreSheet* s : shell->findChildren<MoreSheet*>())
        if (s->isVisible())
            return s;
    return nullptr;
}

} // namespace

class TestAppShell : public test::ScreenTest {
    Q_OBJECT

    int logouts = 0;

    AppShell* makeShell(int width, bool localAccess = false)
    {
        auto* shell = new AppShell(
            client, [this] { ++logouts; }, localAccess, [](bool) {});
        shell->resize(width, 700);
        shell->show();
        // qWaitFor gives up after its default timeout. The shell is then returned unready with
        // only a warning, and the test fails on its own later checks.
        if (!QTest::qWaitFor([shell] { return shell->isReady(); }))
            qWarning("the shell did not open");
        return shell;
    }

private slots:
    void init()
    {
        startFake();
        // The wildcard gives other GETs under /api/ an empty list, such as the Kubernetes cluster
        // list checked later. The two routes after it supply the user and the server list.
        fake->onJson("GET", "/api/*", FakeJson::array());
        fake->onJson("GET", "/api/auth/me", me("admin"));
        fake->onJson("GET", "/api/servers", onlineServer());
        logouts = 0;
    }
    void cleanup() { tearDown(); }

    void modulesFollowTheUser_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("email");
        // Admins get 11 modules and everyone else 9. A role of Admin is not admin, and a failed
        // user read falls back to 9 modules with no e-mail.
        QTest::newRow("admin") << 200 << "admin" << 11 << "me@x.io";
        QTest::newRow("viewer") << 200 << "viewer" << 9 << "me@x.io";
        QTest::newRow("role is case-sensitive") << 200 << "Admin" << 9 << "me@x.io";
        QTest::newRow("failed read") << 500 << "admin" << 9 << "";
    }
    void modulesFollowTheUser()
    {
        QFETCH(int, status);
        QFETCH(QString, role);
        QFETCH(int, count);
        QFETCH(QString, email);
        // The user read is held so the shell can be checked before it knows the role.
        auto held = fake->defer("GET", "/api/auth/me");
        auto* shell = new AppShell(
            client, [] {}, false, [](bool) {});
        std::unique_ptr<AppShell> owner(shell);
        shell->resize(1000, 700);
        shell->show();
        QTRY_VERIFY(held->pending());
        QVERIFY(!shell->isReady()); // only the spinner until the user is read
        QVERIFY(!shell->findChild<NavigationRail*>());
        held->release(
            status == 200 ? HttpResponse::json(200, me(role.toUtf8().constData())) : HttpResponse::text(status, "no"));
        QTRY_VERIFY(shell->isReady());
        QCOMPARE(shell->modules().size(), count);
        QCOMPARE(shell->rail()->destinations().size(), count);
        // Kubernetes is at index 8 for both counts, so the two admin-only modules come after it.
        QCOMPARE(shell->modules().at(8).longLabel, QStringLiteral("Kubernetes"));
        QCOMPARE(shell->email().value_or(QString()), email);
        QCOMPARE(shell->isAdmin(), count == 11);
        for (int i = 0; i < count; ++i)
            QVERIFY(shell->moduleScreen(i));
        QMenu* menu = shell->rail()->accountMenu()->menu();
        // The menu has one more action when an e-mail is known, and that first action is disabled.
        QCOMPARE(menu->actions().size(), email.isEmpty() ? 2 : 3);
        if (!email.isEmpty())
            QVERIFY(!menu->actions().constFirst()->isEnabled());
        // The shell reads the user exactly once, however the read ends.
        QCOMPARE(fake->countOf("GET", "/api/auth/me"), 1);
    }

    void railWidths_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("expandByUser");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<int>("railWidth");
        QTest::addColumn<int>("maxWidth");
        // Up to 800 px the rail starts collapsed at 72 px; from 801 px it starts extended at 336
        // px. In these rows maxRailWidth is the width minus 300 (800 → 500, 601 → 301), except at
        // 1400, where it is 560. A user expansion at 601 therefore gets 301, the limit, instead of
        // 336.
        QTest::newRow("800 collapsed") << 800 << false << false << 72 << 500;
        QTest::newRow("801 extended") << 801 << false << true << 336 << 501;
        QTest::newRow("700 expanded by the user") << 700 << true << true << 336 << 400;
        QTest::newRow("601 expanded by the user") << 601 << true << true << 301 << 301;
        QTest::newRow("wide") << 1400 << false << true << 336 << 560;
    }
    void railWidths()
    {
        QFETCH(int, width);
        QFETCH(bool, expandByUser);
        QFETCH(bool, extended);
        QFETCH(int, railWidth);
        QFETCH(int, maxWidth);
        std::unique_ptr<AppShell> shell(makeShell(width));
        if (expandByUser) {
            QAbstractButton* expand = shell->rail()->findChild<QToolButton*>(QStringLiteral("railToggle"));
            QCOMPARE(expand->toolTip(), QStringLiteral("Expand menu"));
            expand->click();
        }
        QCOMPARE(AppShell::maxRailWidth(width), maxWidth);
        QCOMPARE(shell->rail()->isExtended(), extended);
        QCOMPARE(shell->rail()->width(), railWidth);
        const QStringList shown = labels(shell->rail()->destinations());
        // Extended rails show the long labels and collapsed ones the short labels; indices 1 and 6
        // are checked.
        QCOMPARE(shown.at(1), extended ? QStringLiteral("Container Management") : QStringLiteral("Containers"));
        QCOMPARE(shown.at(6), extended ? QStringLiteral("Deployment Management") : QStringLiteral("Deploy"));
        QCOMPARE(shell->rail()->findChild<QToolButton*>(QStringLiteral("railToggle"))->toolTip(),
            extended ? QStringLiteral("Collapse menu") : QStringLiteral("Expand menu"));
    }

    void userChoiceOutlivesResizing()
    {
        std::unique_ptr<AppShell> shell(makeShell(1000));
        // At 1000 px the rail starts extended, so the click collapses it. The resize that follows
        // must not undo that choice.
        shell->rail()->findChild<QToolButton*>(QStringLiteral("railToggle"))->click(); // collapse
        QVERIFY(!shell->rail()->isExtended());
        shell->resize(1200, 700);
        QVERIFY(!shell->rail()->isExtended());
    }

    void resizeHandle()
    {
        std::unique_ptr<AppShell> shell(makeShell(800));
        SidebarResizeHandle* handle = shell->findChild<SidebarResizeHandle*>(QStringLiteral("sidebar-resize-handle"));
        QVERIFY(handle);
        QCOMPARE(handle->toolTip(), QStringLiteral("Drag to resize menu"));
        QCOMPARE(handle->width(), 8);
        drag(handle, -30); // leftward on a collapsed rail: nothing
        QVERIFY(!shell->rail()->isExtended());
        QCOMPARE(shell->rail()->width(), 72);
        // 10 px to the right opens the rail at 256 px, not at 72 + 10.
        drag(handle, 10); // rightward: opens at 256
        QVERIFY(shell->rail()->isExtended());
        QCOMPARE(shell->rail()->width(), 256);
        drag(handle, 100);
        // 256 + 100 = 356.
        QCOMPARE(shell->rail()->width(), 356);
        drag(handle, 1000); // limited to the window width minus 300
        QCOMPARE(shell->rail()->width(), 500);
        drag(handle, -1000); // dragging never collapses
        QVERIFY(shell->rail()->isExtended());
        // Dragging left stops at 256 px, the same width the rail opened at.
        QCOMPARE(shell->rail()->width(), 256);
    }

    void choosingTheShownModuleClosesItsPages()
    {
        std::unique_ptr<AppShell> shell(makeShell(1000));
        PageNavigator* navigator = shell->moduleNavigator();
        QWidget* screen = shell->moduleScreen(0);
        // A module screen reports the shell's module navigator as its navigator.
        QCOMPARE(PageNavigator::of(screen), navigator);
        QPointer<QWidget> page = new QWidget;
        auto pushed = navigator->push(page);
        QCOMPARE(navigator->depth(), 1);
        // Clicking the destination that is already shown pops every page above it.
        shell->rail()->destinations().at(0)->click();
        QCOMPARE(navigator->depth(), 0);
        // The popped page's result is an empty QVariant.
        QCOMPARE(QVariant(test::await(std::move(pushed))), QVariant());
        QCOMPARE(shell->selectedIndex(), 0);
        // The module screen itself is kept, not rebuilt.
        QCOMPARE(shell->moduleScreen(0), screen);

        shell->rail()->destinations().at(5)->click();
        QCOMPARE(shell->selectedIndex(), 5);
        QVERIFY(shell->rail()->destinations().at(5)->isSelected());
        // The selected destination shows its filled icon.
        QCOMPARE(shell->rail()->destinations().at(5)->shownIcon().style, AppIcons::Filled);
        QVERIFY(!shell->rail()->destinations().at(0)->isSelected());
    }

    void focusStaysInTheModuleNavigator()
    {
        std::unique_ptr<AppShell> shell(makeShell(1000));
        QApplication::setActiveWindow(shell.get());
        QVERIFY(QTest::qWaitForWindowActive(shell.get()));
        PageNavigator* navigator = shell->moduleNavigator();
        // A field in the shown module and one in a hidden module.
        auto* shownField = new QLineEdit(shell->moduleScreen(0));
        shownField->show();
        auto* hiddenField = new QLineEdit(shell->moduleScreen(1));
        hiddenField->show();

        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        // A page opens with the focus on its first field, not on its Back or its bar's actions.
        auto* bar = new AppBar(page, QStringLiteral("Page"), true);
        QToolButton* action = bar->addIconAction(AppIcons::Ref("refresh"), QStringLiteral("Refresh"));
        auto* back = bar->findChild<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
        layout->addWidget(bar);
        auto* first = new QLineEdit(page);
        auto* second = new QPushButton(QStringLiteral("Save"), page);
        second->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(first);
        layout->addWidget(second);
        // Focus starts on a rail destination, so the push must move it into the page.
        shell->rail()->destinations().at(2)->setFocus();
        auto pushed = navigator->push(page);
        QTRY_COMPARE(QApplication::focusWidget(), first);

        // Tab and Shift+Tab go round the top page and never reach the rail, the status bar or
        // the modules below the page.
        QTest::keyClick(first, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), second);
        QTest::keyClick(second, Qt::Key_Tab);
        // After the page's own fields, Tab reaches the bar's Back and then its action, although
        // the bar sits above them in the layout.
        QCOMPARE(QApplication::focusWidget(), back);
        QTest::keyClick(back, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), action);
        QTest::keyClick(action, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), first);
        QTest::keyClick(first, Qt::Key_Backtab);
        // Shift+Tab from the first field wraps round to the last control, the bar's action.
        QCOMPARE(QApplication::focusWidget(), action);

        // A page pushed over it and left with its Back: the focus goes back to the control the user
        // pressed, not to this page's Back.
        second->setFocus();
        // second holds the focus when the page over it is pushed, so it is the control the focus
        // must come back to.
        auto* over = new QWidget;
        auto* overLayout = new QVBoxLayout(over);
        auto* overBar = new AppBar(over, QStringLiteral("Over"), true);
        overLayout->addWidget(overBar);
        overLayout->addWidget(new QLineEdit(over));
        auto pushedOver = navigator->push(over);
        QTRY_VERIFY(over->isAncestorOf(QApplication::focusWidget()));
        auto* overBack = overBar->findChild<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
        overBack->setFocus();
        // Space on the focused Back activates it and pops the page over.
        QTest::keyClick(overBack, Qt::Key_Space);
        test::await(std::move(pushedOver));
        QTRY_COMPARE(QApplication::focusWidget(), second);
        QCoreApplication::processEvents(); // the navigator's queued focus pass runs too
        QCOMPARE(QApplication::focusWidget(), second);

        // Popped: the focus goes into the module that is shown again.
        navigator->pop();
        QTRY_VERIFY(shell->moduleScreen(0)->isAncestorOf(QApplication::focusWidget()));
        // Thirty Tabs must all stay inside module 0 and never reach the field in hidden module 1.
        for (int i = 0; i < 30; ++i) {
            QWidget* focus = QApplication::focusWidget();
            // On failure, the message names the class of the widget that took the focus.
            QVERIFY2(shell->moduleScreen(0)->isAncestorOf(focus), qPrintable(focus->metaObject()->className()));
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        QVERIFY(!hiddenField->hasFocus());

        // Switching modules while working in one takes the focus along.
        shell->selectModule(1);
        QTRY_VERIFY(shell->moduleScreen(1)->isAncestorOf(QApplication::focusWidget()));
        // The first page was popped above, so this only collects its result.
        test::await(std::move(pushed));
    }

    void hiddenModulesKeepRunning()
    {
        std::unique_ptr<AppShell> shell(makeShell(1000));
        // QPointer turns null if the screen is deleted, which the last check rules out.
        QPointer<QWidget> servers = shell->moduleScreen(0);
        int ticks = 0;
        // A 5 ms timer owned by the Servers screen must keep firing after choosing module 3 hides
        // that screen.
        auto* timer = new QTimer(servers);
        timer->setInterval(5);
        connect(timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer->start();
        shell->selectModule(3);
        QVERIFY(!servers->isVisible());
        const int before = ticks;
        QTRY_VERIFY(ticks > before + 2);
        QVERIFY(servers);
    }

    // Every module page is built when the shell opens; the Kubernetes page's build starts its first load,
    // though Servers is the module shown.
    void clusterListAskedForWhenTheShellOpens()
    {
        std::unique_ptr<AppShell> shell(makeShell(1000));
        // The single cluster request comes from building the shell, while module 0 is shown and
        // module 8 is hidden.
        QTRY_COMPARE(fake->countOf("GET", "/api/kubernetes/clusters"), 1);
        QVERIFY(!shell->moduleScreen(8)->isVisible());
        shell->selectModule(8);
        QVERIFY(shell->moduleScreen(8)->isVisible());
        QTRY_VERIFY(test::showsText(shell->moduleScreen(8), QStringLiteral("No Kubernetes clusters connected.")));
        // Showing the page does not ask again, so the count stays at 1.
        QCOMPARE(fake->countOf("GET", "/api/kubernetes/clusters"), 1);
    }

    // The e-mail comes from the control plane: its tooltip shows no markup and its menu item no shortcut.
    void accountMenuShowsTheEmailAsTyped()
    {
        // The address holds tags and an ampersand, which a rich-text tooltip or a menu text could
        // treat as markup or as a mnemonic.
        const QString email = QStringLiteral("<b>r&d</b><img src=x>@x.io");
        AccountMenu account(email);
        QLabel* face = nullptr;
        // The face is the label that has a tooltip; if several have one, the last wins.
        for (QLabel* label : account.findChildren<QLabel*>())
            if (!label->toolTip().isEmpty())
                face = label;
        QVERIFY(face);
        QString shown = face->toolTip();
        // A tooltip that Qt would read as rich text is compared after rendering it to plain text,
        // so escaped markup passes and live markup fails.
        if (Qt::mightBeRichText(shown)) {
            QTextDocument rendered;
            rendered.setHtml(shown);
            shown = rendered.toPlainText();
        }
        QCOMPARE(shown, email);
        QAction* item = account.menu()->actions().constFirst();
        QCOMPARE(item->iconText(), email);
        // An empty mnemonic means the & in the item's text is not taken as a shortcut marker.
        QVERIFY(QKeySequence::mnemonic(item->text()).isEmpty());
    }

    void layoutSwitchKeepsPagesAndStatusBar()
    {
        std::unique_ptr<AppShell> shell(makeShell(1000));
        PageNavigator* navigator = shell->moduleNavigator();
        RuntimeStatusBar* bar = shell->statusBar();
        // The status bar must have picked a server before s1 is selected.
        QTRY_VERIFY(bar->selected().has_value());
        bar->select(QStringLiteral("s1"));
        QPointer<QWidget> page = new QLabel(QStringLiteral("detail"));
        auto pushed = navigator->push(page);

        // At 599 px the bottom bar replaces the rail. The navigator, status bar, pushed page and
        // selected server must all keep the same objects and state.
        shell->resize(599, 700);
        QVERIFY(shell->bottomBar()->isVisible());
        QVERIFY(!shell->rail()->isVisible());
        QCOMPARE(shell->moduleNavigator(), navigator);
        QCOMPARE(shell->statusBar(), bar);
        QVERIFY(page);
        QCOMPARE(navigator->top(), page.data());
        QVERIFY(page->isVisible());
        QCOMPARE(bar->selected()->id, QStringLiteral("s1"));

        // 600 px is the first width with the rail again.
        shell->resize(600, 700);
        QVERIFY(shell->rail()->isVisible());
        QVERIFY(!shell->bottomBar()->isVisible());
        QCOMPARE(navigator->top(), page.data());
        navigator->pop();
    }

    void compactMoreSheetSelectsLaterModules()
    {
        std::unique_ptr<AppShell> shell(makeShell(500));
        BottomNavigationBar* bar = shell->bottomBar();
        // In the compact layout, the bottom bar shows the first four modules and a fifth More
        // slot.
        QCOMPARE(labels(bar->destinations()), (QStringList{"Servers", "Containers", "Alerts", "Images", "More"}));
        bar->destinations().at(4)->click();
        QTRY_VERIFY(shownSheet(shell.get()));
        MoreSheet* sheet = shownSheet(shell.get());
        for (const char* text : {"Networks", "Volumes", "Deployment Management", "Databases", "Kubernetes", "Users",
                 "Settings", "me@x.io", "Signed in", "Change password", "Log out"})
            QVERIFY2(test::showsText(sheet, QString::fromUtf8(text)), text);
        test::button(sheet, QStringLiteral("Volumes"))->click();
        // Volumes is module 5. Choosing it from the sheet puts its label, storage icon and
        // selection into the fifth slot, while the first four stay unselected.
        QTRY_COMPARE(shell->selectedIndex(), 5);
        NavDestinationButton* fifth = bar->destinations().at(4);
        QCOMPARE(fifth->label(), QStringLiteral("Volumes"));
        QVERIFY(fifth->isSelected());
        QCOMPARE(fifth->shownIcon().name, QStringLiteral("storage"));
        QCOMPARE(fifth->shownIcon().style, AppIcons::Filled);
        for (int i = 0; i < 4; ++i)
            QVERIFY(!bar->destinations().at(i)->isSelected());

        bar->destinations().at(1)->click();
        // Choosing one of the first four modules turns the fifth slot back into More.
        QCOMPARE(shell->selectedIndex(), 1);
        QCOMPARE(fifth->label(), QStringLiteral("More"));
        QVERIFY(!fifth->isSelected());

        bar->destinations().at(4)->click(); // the sheet's "Log out"
        QTRY_VERIFY(shownSheet(shell.get()));
        test::button(shownSheet(shell.get()), QStringLiteral("Log out"))->click();
        QTRY_COMPARE(logouts, 1);
    }

    void localAccessHidesTheAccountActions()
    {
        std::unique_ptr<AppShell> shell(makeShell(1000, true));
        // With local access, the rail has no account menu and the shell has no AccountMenu
        // anywhere.
        QVERIFY(!shell->rail()->accountMenu());
        QVERIFY(!shell->findChild<AccountMenu*>());
        shell->resize(500, 700);
        shell->bottomBar()->destinations().at(4)->click();
        QTRY_VERIFY(shownSheet(shell.get()));
        MoreSheet* sheet = shownSheet(shell.get());
        // The sheet still shows the e-mail next to a Local access text, but offers no password or
        // logout buttons.
        QVERIFY(test::showsText(sheet, QStringLiteral("Local access")));
        QVERIFY(test::showsText(sheet, QStringLiteral("me@x.io")));
        QVERIFY(!test::button(sheet, QStringLiteral("Change password")));
        QVERIFY(!test::button(sheet, QStringLiteral("Log out")));
        sheet->reject();
    }

    void hostTerminalOpensAboveTheModules()
    {
        std::unique_ptr<AppShell> shell(makeShell(1000));
        shell->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shell.get()));
        QPushButton* terminal = shell->statusBar()->findChild<QPushButton*>(QStringLiteral("status-bar-terminal"));
        // The button may start disabled, so the test waits until it is enabled before clicking.
        QTRY_VERIFY(terminal->isEnabled());
        QTest::mouseClick(terminal, Qt::LeftButton);
        PageNavigator* navigator = shell->moduleNavigator();
        // The host terminal is pushed onto the module navigator, one page deep.
        QCOMPARE(navigator->depth(), 1);
        auto* page = qobject_cast<HostTerminalPage*>(navigator->top());
        QVERIFY(page);
        // Typing goes to the shell's input at once.
        QTRY_COMPARE(QApplication::focusWidget(), page->terminal()->inputField());
        QVERIFY(test::showsText(page, QStringLiteral("Host terminal · alpha")));
        QCOMPARE(page->terminal()->serverId(), QStringLiteral("s1"));
        // The terminal targets s1 with an empty container id and hostShell set.
        QCOMPARE(page->terminal()->containerId(), QString());
        QCOMPARE(page->terminal()->displayName(), QStringLiteral("alpha"));
        QVERIFY(page->terminal()->hostShell());
        QVERIFY(shell->rail()->isVisible());
        QVERIFY(shell->statusBar()->isVisible());
        // Choosing another module pops the terminal page and selects module 2.
        shell->rail()->destinations().at(2)->click();
        QCOMPARE(navigator->depth(), 0);
        QCOMPARE(shell->selectedIndex(), 2);
    }
};

} // namespace tst_app_shell

VORNICK_TEST_MAIN(tst_app_shell, TestAppShell)
#include "tst_app_shell.moc"
