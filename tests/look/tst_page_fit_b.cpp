// Renders the status bar, snack bars and the database connection card at 560×700, 700×700 and 1024×700
// and fails where something is cut or covered: a status bar figure cut or pushed out of the bar, a
// shortened figure without its whole text in the tooltip, a snack bar over the status bar's figures or
// over a service's Scale and Redeploy, a connection value cut at the card's edge or not copied whole.
// To look at the pictures:
//   VORNICK_LOOK_DIR=/tmp/look build/test/tests/look/tests_look tst_page_fit_b
#include "../databases/database_fixtures.h"
#include "../servers/server_fixtures.h"
#include "api/api_client.h"
#include "fake_control_plane.h"
#include "features/auth/session_gate.h"
#include "features/databases/database_detail_screen.h"
#include "features/databases/database_widgets.h"
#include "features/deployments/deployment_status_screen.h"
#include "features/shell/app_shell.h"
#include "features/shell/bottom_navigation_bar.h"
#include "features/shell/resource_figure.h"
#include "features/shell/runtime_status_bar.h"
#include "look_support.h"
#include "memory_secure_store.h"
#include "platform/plugin_registry.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/ellipsis_label.h"
#include "widgets/page_navigator.h"
#include "widgets/selectable_text.h"
#include "widgets/snack_bar.h"

#include "test_main.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace tst_page_fit_b {

namespace {

constexpr qint64 gb = 1024LL * 1024 * 1024;

// A rectangle of `w` in `window`'s coordinates.
QRect inWindow(const QWidget* w, const QWidget* window)
{
    return {w->mapTo(window, QPoint(0, 0)), w->size()};
}

// The part of `w` that its scroll areas show, in `window`'s coordinates.
QRect shownPart(const QWidget* w, const QWidget* window)
{
    QRect r = inWindow(w, window);
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p))
            r &= inWindow(area->viewport(), window);
    return r;
}

FakeJson bytesResources()
{
    return {{"cpuPercent", 38.2}, {"memPercent", 64.9}, {"diskPercent", 39.8}, {"usedMemoryBytes", 9 * gb + gb / 2},
        {"totalMemoryBytes", 16 * gb}, {"usedDiskBytes", 204 * gb}, {"totalDiskBytes", 512 * gb}};
}

FakeJson deployment(const FakeJson& services)
{
    return {{"id", "dep-1"}, {"serverId", "s1"}, {"phase", "running"}, {"currentRevision", 3},
        {"updateStrategy", "rolling"}, {"healthStatus", "healthy"}, {"scales", FakeJson::object()},
        {"createdAt", "2026-12-01T10:00:00Z"}, {"updatedAt", "2026-12-01T10:00:00Z"}, {"sourceName", "shop"},
        {"serviceNames", services}, {"openRequests", FakeJson::array()}};
}

} // namespace

class TestPageFitB : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeControlPlane> fake;
    std::unique_ptr<ApiClient> client;

    static void save(QWidget* scene, const QString& name)
    {
        QVERIFY(test::settleLook(scene));
        QVERIFY(test::saveLook(scene->grab(), name));
    }

    static void sizes()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("560x700") << QSize(560, 700);
        QTest::newRow("700x700") << QSize(700, 700);
        QTest::newRow("1024x700") << QSize(1024, 700);
    }

    std::unique_ptr<AppShell> openShell(QSize size) { return test::openLookShell(client.get(), size); }

    // The pushes of the pages opened on a shell: they end when the shell goes (see cleanup()).
    std::vector<QCoro::Task<QVariant>> pushes;

    void pushPage(AppShell* shell, QWidget* page) { pushes.push_back(shell->moduleNavigator()->push(page)); }

private slots:
    void initTestCase()
    {
        AppTheme::apply();
        fake = std::make_unique<FakeControlPlane>();
        client = std::make_unique<ApiClient>(fake->baseUrl());
        fake->onJson("GET", "/api/*", FakeJson::array());
        fake->onJson("GET", "/api/auth/me",
            {{"id", "u1"}, {"email", "ops@example.com"}, {"role", "admin"}, {"createdAt", "2024-01-01T00:00:00Z"}});
        fake->onJson("GET", "/api/settings", {{"localLoginRequired", true}});
        fake->onJson("POST", "/api/auth/local-session", {{"error", "login required"}}, 403);
        fake->onJson("GET", "/api/servers",
            FakeJson::array({fixtures::server("s1", "edge-01", "online", 3, "edge-01.lan", bytesResources()),
                fixtures::server("s3", "db-04", "offline", 2 * 86400, "db-04.lan", bytesResources())}));
        fake->onJson("GET", "/api/databases/d1", dbfix::detail(dbfix::instance("d1", "orders")));
        fake->onJson("GET", "/api/databases/d1/credentials", FakeJson::array());
        fake->onJson("GET", "/api/deployments/dep-1", deployment(FakeJson::array({"web", "worker", "db"})));
    }

    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        pushes.clear();
    }

    // Every figure shows whole or in a shorter form whose whole text is in its tooltip, inside the bar,
    // and the Terminal button stays in the bar; also with an offline server's "Last reported".
    void statusBarFits_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("offline");
        for (const QSize size : {QSize(560, 700), QSize(700, 700), QSize(1024, 700)}) {
            const QByteArray tag = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
            QTest::newRow(tag) << size << false;
            QTest::newRow(tag + " offline") << size << true;
        }
    }
    void statusBarFits()
    {
        QFETCH(QSize, size);
        QFETCH(bool, offline);
        std::unique_ptr<AppShell> shell = openShell(size);
        RuntimeStatusBar* bar = shell->statusBar();
        QTRY_VERIFY(bar->selected().has_value());
        if (offline)
            bar->select(QStringLiteral("s3"));
        QVERIFY(test::settleLook(shell.get()));
        QVERIFY(test::showsText(bar, QStringLiteral("Last reported")) == offline);

        const QRect barRect = bar->rect();
        const QList<ResourceFigure*> figures = bar->findChildren<ResourceFigure*>();
        QCOMPARE(figures.size(), 3);
        QStringList shown;
        int right = 0;
        for (ResourceFigure* figure : figures) {
            const QRect r = inWindow(figure, bar);
            QVERIFY2(barRect.contains(r), qPrintable(figure->text()));
            QVERIFY2(r.left() >= right, qPrintable(figure->text() + QStringLiteral(" overlaps its neighbour")));
            right = r.right();
            // Cut as the label draws it.
            auto* text = figure->findChild<EllipsisLabel*>();
            const QString drawn
                = text->fontMetrics().elidedText(text->text(), Qt::ElideRight, text->contentsRect().width());
            QVERIFY2(drawn == text->text(), qPrintable(figure->text() + QStringLiteral(" is cut to ") + drawn));
            if (figure->shownText() != figure->text())
                QVERIFY2(figure->toolTip().contains(figure->text().toHtmlEscaped()), qPrintable(figure->toolTip()));
            shown << figure->shownText();
        }
        QCOMPARE(figures[2]->text(), QStringLiteral("Disk 204 GB / 512 GB limit"));
        // The wide bar shows the figures whole.
        if (size.width() >= 1024)
            QCOMPARE(shown, (QStringList{"CPU 38.2%", "RAM 9.5 GB / 16 GB", "Disk 204 GB / 512 GB limit"}));
        auto* terminal = bar->findChild<QPushButton*>(QStringLiteral("status-bar-terminal"));
        QVERIFY(barRect.contains(inWindow(terminal, bar)));
        for (QLabel* last : bar->findChildren<QLabel*>()) {
            if (last->isVisible() && last->text() == QStringLiteral("Last reported")) {
                QVERIFY(inWindow(last, bar).left() > right);
                QVERIFY(barRect.contains(inWindow(last, bar)));
            }
        }
        const QStringList cut = test::cutLabels(bar);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
        save(shell.get(), QStringLiteral("fit-status-bar%1-%2").arg(offline ? "-offline" : "").arg(size.width()));
    }

    // The notice of a sign-in the key store refused comes while the shell is still being built: once it
    // stands, the notice sits above the status bar (and the bottom bar), not over their figures.
    void signInNoticeKeepsClearOfTheStatusBar_data() { sizes(); }
    void signInNoticeKeepsClearOfTheStatusBar()
    {
        QFETCH(QSize, size);
        auto store = MemorySecureStore::install();
        store->failWrites = true;
        SessionGate gate(fake->baseUrl());
        gate.resize(size);
        gate.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gate));
        QTRY_VERIFY(qobject_cast<QWidget*>(gate.currentPage()) && !qobject_cast<AppShell*>(gate.currentPage()));
        gate.onLoggedIn(QStringLiteral("token-1"));
        auto* shell = qobject_cast<AppShell*>(gate.currentPage());
        QVERIFY(shell);
        QTRY_VERIFY(shell->isReady());
        SnackBar* notice = nullptr;
        QTRY_VERIFY((notice = SnackBar::current(&gate)));
        QVERIFY(notice->text().startsWith(QStringLiteral("Your sign-in could not be saved")));
        QVERIFY(test::settleLook(&gate));
        const QRect status = inWindow(shell->statusBar(), &gate);
        QTRY_VERIFY2(notice->geometry().bottom() < status.top(),
            qPrintable(QStringLiteral("notice %1..%2, status bar from %3")
                           .arg(notice->geometry().top())
                           .arg(notice->geometry().bottom())
                           .arg(status.top())));
        // Drawn over the shell that came after it.
        QWidget* top = gate.childAt(notice->geometry().center());
        QVERIFY(top == notice || notice->isAncestorOf(top));
        if (QWidget* bottom = shell->bottomBar(); bottom && bottom->isVisible())
            QVERIFY(!notice->geometry().intersects(inWindow(bottom, &gate)));
        save(&gate, QStringLiteral("fit-sign-in-notice-%1").arg(size.width()));
        notice->dismiss();
        PluginRegistry::instance().registerSecureStore(nullptr);
    }

    // A message after a service's Scale or Redeploy stands above the status bar (and the bottom bar)
    // and covers none of the services' buttons; on a compact window it can be closed at once.
    void snackBarKeepsServiceActionsUsable_data() { sizes(); }
    void snackBarKeepsServiceActionsUsable()
    {
        QFETCH(QSize, size);
        std::unique_ptr<AppShell> shell = openShell(size);
        auto* page = new DeploymentStatusScreen(client.get(), "dep-1", {"web"}, std::nullopt, true);
        pushPage(shell.get(), page);
        QTRY_VERIFY(page->isVisible() && page->reloadCount() >= 1);
        page->findChild<QTabWidget*>(QStringLiteral("deploymentTabs"))->setCurrentIndex(1);
        QList<QPushButton*> actions;
        QTRY_VERIFY([&] {
            actions.clear();
            for (QPushButton* b : page->findChildren<QPushButton*>())
                if (b->isVisible() && (b->text() == QStringLiteral("Scale") || b->text() == QStringLiteral("Redeploy")))
                    actions << b;
            return actions.size() == 6;
        }());
        QVERIFY(test::settleLook(shell.get()));

        SnackBar* bar = SnackBar::show(page, QStringLiteral("Redeploy of web started."));
        QVERIFY(test::settleLook(shell.get()));
        save(shell.get(), QStringLiteral("fit-snack-bar-services-%1").arg(size.width()));
        const QRect placed = bar->geometry();
        for (QPushButton* b : std::as_const(actions))
            QVERIFY2(
                !placed.intersects(shownPart(b, shell.get())), qPrintable(b->text() + QStringLiteral(" is covered")));
        QVERIFY(!placed.intersects(inWindow(shell->statusBar(), shell.get())));

        auto* close = bar->findChild<QToolButton*>(QStringLiteral("dismissSnackBar"));
        QCOMPARE(close->isVisibleTo(bar), size.width() < 600);
        if (close->isVisibleTo(bar)) {
            close->click();
            QVERIFY(!SnackBar::current(shell.get()));
        } else {
            bar->dismiss();
        }
    }

    // Buttons in a list that cannot scroll them out from under the bar (it does not scroll, or it is at
    // its end) are kept clear when the window's lower half has room above them; rows of them up to the
    // middle leave none: the bar then stays at its usual place above the status bar, and the list gets
    // room to scroll its last rows out from under it while it shows.
    void snackBarGoesAboveButtonsThatCannotScroll_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("scrolledToEnd");
        QTest::newRow("560, one row") << QSize(560, 700) << 1 << false;
        QTest::newRow("1024, one row") << QSize(1024, 700) << 1 << false;
        QTest::newRow("560, list at its end") << QSize(560, 700) << 30 << true;
        QTest::newRow("1024, rows up to the middle") << QSize(1024, 700) << 8 << false;
    }
    void snackBarGoesAboveButtonsThatCannotScroll()
    {
        QFETCH(QSize, size);
        QFETCH(int, rows);
        QFETCH(bool, scrolledToEnd);
        QWidget window;
        window.resize(size);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* list = new QScrollArea(&window);
        list->setWidgetResizable(true);
        auto* content = new QWidget;
        auto* lines = new QVBoxLayout(content);
        lines->addStretch(1);
        QList<QPushButton*> buttons;
        for (int i = 0; i < rows; ++i) {
            auto* line = new QHBoxLayout;
            line->addWidget(new QLabel(QStringLiteral("service-%1").arg(i), content), 1);
            for (const char* text : {"Scale", "Redeploy"}) {
                buttons << new QPushButton(QString::fromLatin1(text), content);
                line->addWidget(buttons.constLast());
            }
            lines->addLayout(line);
        }
        list->setWidget(content);
        column->addWidget(list, 1);
        auto* status = new QFrame(&window);
        status->setFixedHeight(33);
        column->addWidget(status);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (scrolledToEnd)
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());

        QScrollBar* scroll = list->verticalScrollBar();
        const int end = scroll->maximum();
        SnackBar* bar = SnackBar::show(list, QStringLiteral("Redeploy of service-0 started."));
        QVERIFY(test::settleLook(&window));
        save(&window, QStringLiteral("fit-snack-bar-rows-%1-%2").arg(rows).arg(size.width()));
        const QRect placed = bar->geometry();
        const QRect statusRect = inWindow(status, &window);
        QVERIFY(placed.bottom() < statusRect.top());
        if (rows == 1) {
            for (QPushButton* b : std::as_const(buttons))
                QVERIFY(!placed.intersects(shownPart(b, &window)));
            bar->dismiss();
            return;
        }
        QCOMPARE(placed.bottom(), statusRect.top() - 1 - 8);
        const bool covers = std::any_of(
            buttons.begin(), buttons.end(), [&](QPushButton* b) { return placed.intersects(shownPart(b, &window)); });
        if (!covers) {
            bar->dismiss();
            return;
        }
        // The list gets room to scroll its last rows out from under the bar, and gives it back after.
        QTRY_VERIFY(scroll->maximum() > end);
        scroll->setValue(scroll->maximum());
        QVERIFY(test::settleLook(&window));
        for (QPushButton* b : std::as_const(buttons))
            QVERIFY2(!bar->geometry().intersects(shownPart(b, &window)), qPrintable(b->text() + " is covered"));
        bar->dismiss();
        QTRY_COMPARE(scroll->maximum(), end);
    }

    // The ODBC string, one long word, wraps inside the Connection card instead of running past its edge;
    // the whole value shows, and selecting and copying it gives it exactly.
    void connectionValuesWrapInTheCard_data() { sizes(); }
    void connectionValuesWrapInTheCard()
    {
        QFETCH(QSize, size);
        std::unique_ptr<AppShell> shell = openShell(size);
        auto* page = new DatabaseDetailScreen(client.get(), "d1", true);
        pushPage(shell.get(), page);
        KeyValueRow* odbc = nullptr;
        QTRY_VERIFY((odbc = page->findChild<KeyValueRow*>(QStringLiteral("row:ODBC"))) && odbc->isVisible());
        QVERIFY(test::settleLook(shell.get()));
        const QString whole = QStringLiteral(
            "Driver={PostgreSQL Unicode};Server=edge-01.lan;Port=5432;Database=app;Uid=app_admin;Pwd=<password>;");
        QCOMPARE(odbc->value(), whole);
        if (auto* scroll = page->findChild<QScrollArea*>())
            scroll->ensureWidgetVisible(odbc, 0, 120);
        save(shell.get(), QStringLiteral("fit-connection-card-%1").arg(size.width()));

        QWidget* card = odbc->parentWidget();
        while (card && !qobject_cast<SectionCard*>(card))
            card = card->parentWidget();
        QVERIFY(card);
        for (KeyValueRow* row : card->findChildren<KeyValueRow*>()) {
            SelectableText* value = row->valueText();
            const QRect inCard = inWindow(value, card);
            QVERIFY2(card->rect().contains(inCard), qPrintable(row->label()));
            // Every line shows: nothing runs past the value's width or below its height.
            QVERIFY2(value->document()->idealWidth() <= value->viewport()->width() + 1, qPrintable(row->label()));
            QVERIFY2(value->document()->size().height() <= value->viewport()->height() + 1, qPrintable(row->label()));
        }
        SelectableText* value = odbc->valueText();
        QVERIFY(value->document()->size().height() > 1.5 * value->fontMetrics().height()); // it wraps

        value->selectAll();
        value->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), whole);

        save(card, QStringLiteral("fit-connection-card-only-%1").arg(size.width()));
    }
};

} // namespace tst_page_fit_b

VORNICK_TEST_MAIN(tst_page_fit_b, TestPageFitB)
#include "tst_page_fit_b.moc"
