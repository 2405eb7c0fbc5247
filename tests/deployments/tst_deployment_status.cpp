/*
 * Tests the deployment status screen against a fake server that also serves the live event stream
 * over a WebSocket route. The tests cover the detail load; how stream frames are filtered, capped
 * and turned into reloads; the action row and who may use it; stack actions; approval banners;
 * rollback choices; promotion; settings; and the tabs that load on demand. init() records each
 * stream socket and its request target, so stream() sends on the newest socket, and installs a
 * default detail for dep-1: revision 3, running, with services web and db. open() and openWith()
 * build the screen outside any navigator and show it at 1024×700; openWith first replaces the
 * detail answer and may pass a compose file id.
 */
#include "api/api_client.h"
#include "features/deployments/deployment_dialogs.h"
#include "features/deployments/deployment_header_card.h"
#include "features/deployments/deployment_status_screen.h"
#include "features/deployments/deployment_status_tabs.h"
#include "features/deployments/open_deployment_status.h"
#include "look_support.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/page_navigator.h"
#include "widgets/snack_bar.h"
#include "widgets/value_label.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

namespace tst_deployment_status {

namespace {

// A detail in the server's shape: id dep-1, rolling strategy, web scaled to 2, services web and
// db, and the given open requests. Tests vary the revision and the phase.
FakeJson deployment(qint64 revision = 3, const char* phase = "running", FakeJson requests = FakeJson::array())
{
    return {{"id", "dep-1"}, {"serverId", "s1"}, {"phase", phase}, {"currentRevision", revision},
        {"updateStrategy", "rolling"}, {"healthStatus", "healthy"}, {"scales", {{"web", 2}}},
        {"createdAt", "2026-12-01T10:00:00Z"}, {"updatedAt", "2026-12-01T10:00:00Z"}, {"sourceName", "shop"},
        {"serviceNames", {"web", "db"}}, {"openRequests", requests}};
}

// One stream frame serialized to text. A frame with an empty service is stack-wide:
// burstOfStackEventsReloadsOnce shows that such frames schedule a reload. A frame naming a service
// never does, as repeatedIdsAndBadFramesChangeNothing checks.
QString frame(qint64 id, const char* phase, const char* service = "")
{
    return QString::fromStdString(FakeJson{{"id", id}, {"deploymentId", "dep-1"}, {"phase", phase},
        {"service", service},
        {"createdAt",
            "2026-12-01T10:00:00Z"}}.dump());
}

// Matches only visible buttons, so a hidden button with the same text elsewhere in the screen is
// skipped. Returns the first match, or null.
QPushButton* pushButton(QWidget* root, const QString& text)
{
    for (QPushButton* b : root->findChildren<QPushButton*>())
        if (b->isVisible() && b->text() == text)
            return b;
    return nullptr;
}

// Matched by tooltip because these icon buttons are found by that text. Visibility is not checked
// here, unlike pushButton.
QToolButton* toolButton(QWidget* root, const QString& tip)
{
    for (QToolButton* b : root->findChildren<QToolButton*>())
        if (b->toolTip() == tip)
            return b;
    return nullptr;
}

using test::shown;

// The options of the open pick list, and choosing one by its start.
QListWidget* pickList(QWidget* owner)
{
    // Only a visible "pickList" counts, so after an option opens a second list, the one now shown
    // is returned rather than the first.
    for (QListWidget* l : owner->findChildren<QListWidget*>("pickList"))
        if (l->isVisible())
            return l;
    return nullptr;
}

QStringList optionTitles(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text().section(QLatin1Char('\n'), 0, 0);
    return out;
}

void choose(QListWidget* list, const QString& start)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(start)) {
            // Emits itemActivated as a user's pick would. If no item starts with `start`, the test
            // fails with that option named.
            emit list->itemActivated(list->item(i));
            return;
        }
    QFAIL(qPrintable("no option " + start));
}

// A revision record as the revisions endpoint sends it. The action is always "redeploy", so row
// titles start with "Redeploy".
FakeJson revision(qint64 n, const char* status, const char* commit = "")
{
    return {{"revision", n}, {"action", "redeploy"}, {"status", status}, {"gitCommit", commit},
        {"createdAt", "2026-12-01T10:00:00Z"}};
}

} // namespace

class TestDeploymentStatus : public test::ScreenTest {
    Q_OBJECT

    QList<QPointer<QWebSocket>> streams;
    // Request targets of the stream handshakes, in arrival order, so a test can check which
    // deployment's stream was opened.
    QList<QByteArray> streamTargets;
    DeploymentStatusScreen* screen = nullptr;

    DeploymentStatusScreen* open(bool manage = true)
    {
        // {"web"} and nullopt are passed as the initial service names and compose file id. With
        // manage false the screen opens as a viewer.
        screen = new DeploymentStatusScreen(client, "dep-1", {"web"}, std::nullopt, manage);
        screen->resize(1024, 700);
        screen->show();
        return screen;
    }
    QWebSocket* stream() { return streams.constLast(); }
    int detailGets() const { return fake->countOf("GET", "/api/deployments/dep-1"); }
    QString snackText() const { return test::snack(screen); }
    void showServices() { showTab(1); }
    void showTab(int index) { screen->findChild<QTabWidget*>("deploymentTabs")->setCurrentIndex(index); }
    DeploymentStatusScreen* openWith(FakeJson detail, bool manage = true, std::optional<QString> composeFileId = {})
    {
        fake->onJson("GET", "/api/deployments/dep-1", detail);
        screen = new DeploymentStatusScreen(client, "dep-1", {"web"}, composeFileId, manage);
        screen->resize(1024, 700);
        screen->show();
        return screen;
    }
    void confirmShown(const QString& title)
    {
        ConfirmDialog* dialog = nullptr;
        // Waits for the confirm dialog, checks that it shows `title` and accepts it with "Roll
        // back". Only the rollback tests use it.
        QTRY_VERIFY((dialog = shown<ConfirmDialog>(screen)));
        QVERIFY(test::showsText(dialog, title));
        test::button(dialog, "Roll back")->click();
    }
    // The Stack button holds the stack actions as menu entries; triggerStack fires every entry
    // whose text matches exactly.
    QMenu* stackMenu() { return pushButton(screen, "Stack")->menu(); }
    void triggerStack(const QString& entry)
    {
        for (QAction* a : stackMenu()->actions())
            if (a->text() == entry)
                a->trigger();
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        startFake();
        streams.clear();
        streamTargets.clear();
        // Each handshake on the stream route appends its socket and target. QPointer lets the list
        // notice a socket that is deleted later.
        fake->onSocket("/api/deployments/{id}/stream", [this](QWebSocket* s, const HttpRequest& r) {
            streams.append(s);
            streamTargets.append(r.target);
        });
        fake->onJson("GET", "/api/deployments/dep-1", deployment());
    }
    void cleanup()
    {
        // The screen is shown as its own window outside the navigator, so the test deletes it
        // itself before tearDown.
        delete screen;
        screen = nullptr;
        tearDown();
    }

    void opensDetailAndStream()
    {
        open();
        // reloadCount counts finished detail loads; 1 is the load made on opening.
        QTRY_COMPARE(screen->reloadCount(), 1);
        QTRY_COMPARE(streams.size(), 1);
        QTRY_VERIFY(test::showsText(screen, "shop"));
        QTRY_VERIFY(test::showsText(screen, "RUNNING"));
        QTRY_VERIFY(test::showsText(screen, "Revision 3"));
        QTRY_COMPARE(screen->serviceNames(), (QStringList{"web", "db"}));
    }

    void repeatedIdsAndBadFramesChangeNothing()
    {
        open();
        QTRY_COMPARE(screen->reloadCount(), 1);
        QTRY_COMPARE(streams.size(), 1);
        stream()->sendTextMessage(frame(1, "pulling", "web"));
        QTRY_COMPARE(screen->events().size(), size_t(1));
        // After frame 1 is taken, each of these is ignored: text that is not JSON, a JSON array,
        // an id that is a string, an unreadable createdAt, and a repeat of id 1 even with a new
        // phase.
        for (const QString& bad : {QStringLiteral("not json"), QStringLiteral("[1]"),
                 QStringLiteral(R"({"id":"x","deploymentId":"dep-1","phase":"p","createdAt":"2026-12-01T10:00:00Z"})"),
                 QStringLiteral(R"({"id":2,"deploymentId":"dep-1","phase":"p","createdAt":"yesterday"})"),
                 frame(1, "failed", "web")})
            stream()->sendTextMessage(bad);
        // Id 3 is accepted after the bad frames, so they neither stop the stream nor change the
        // event list.
        stream()->sendTextMessage(frame(3, "running", "web"));
        QTRY_COMPARE(screen->events().size(), size_t(2));
        QCOMPARE(screen->events().back().id, 3);
        QCOMPARE(screen->timeline()->rowCount(), 2);
        // Service events never schedule a reload.
        QVERIFY(!screen->refreshTimer()->isActive());
        // Service-level frames fetch nothing: the detail is still requested only once.
        QCOMPARE(detailGets(), 1);
    }

    void burstOfStackEventsReloadsOnce()
    {
        open();
        QTRY_COMPARE(screen->reloadCount(), 1);
        QTRY_COMPARE(streams.size(), 1);
        QTimer* timer = screen->refreshTimer();
        // Reloads are debounced by this single-shot 600 ms timer. Each stack-wide frame restarts
        // it, so three frames sent within it give a single GET.
        QCOMPARE(timer->interval(), 600);
        QVERIFY(timer->isSingleShot());
        for (int id = 1; id <= 3; ++id) {
            stream()->sendTextMessage(frame(id, "pulling"));
            QTRY_COMPARE(screen->events().size(), size_t(id));
            QVERIFY(timer->isActive());
            QCOMPARE(detailGets(), 1);
        }
        // The second GET comes once the timer fires after the last frame. The timer then stays
        // idle and no third GET follows.
        QTRY_COMPARE(detailGets(), 2);
        QVERIFY(!timer->isActive());
        QCOMPARE(detailGets(), 2);
    }

    void closingWithReloadPendingSendsNothing()
    {
        open();
        QTRY_COMPARE(screen->reloadCount(), 1);
        QTRY_COMPARE(streams.size(), 1);
        stream()->sendTextMessage(frame(1, "pulling"));
        QTRY_VERIFY(screen->refreshTimer()->isActive());
        // The pending reload is the screen's timer: it goes with the screen, so nothing can fire.
        QPointer<QTimer> timer = screen->refreshTimer();
        delete screen;
        screen = nullptr;
        QVERIFY(timer.isNull());
        // settle lets any pending client work finish, and the count then proves that no reload was
        // sent after the screen went.
        QVERIFY(test::settle(client));
        QCOMPARE(detailGets(), 1);
    }

    void streamEndMidRolloutReloadsAndFreesActions()
    {
        open();
        QTRY_COMPARE(screen->reloadCount(), 1);
        QTRY_COMPARE(streams.size(), 1);
        stream()->sendTextMessage(frame(1, "pulling"));
        // A stack-wide "pulling" frame marks a rollout as in progress, and the Redeploy button is
        // disabled while it lasts.
        QTRY_VERIFY(screen->rolloutInProgress());
        QTRY_VERIFY(pushButton(screen, "Redeploy (rolling)") && !pushButton(screen, "Redeploy (rolling)")->isEnabled());
        // Closing from the server side sets streamError, which is shown on the page, and triggers
        // a reload. The reloaded detail's phase "running" ends the rollout and frees the actions.
        stream()->close();
        QTRY_VERIFY(screen->streamError().has_value());
        QVERIFY(screen->streamError()->startsWith("Live updates lost: "));
        QTRY_VERIFY(test::showsText(screen, *screen->streamError()));
        // The reload after the end shows the deployment running again: the actions come back.
        QTRY_COMPARE(screen->reloadCount(), 2);
        QVERIFY(!screen->rolloutInProgress());
        QTRY_VERIFY(pushButton(screen, "Redeploy (rolling)") && pushButton(screen, "Redeploy (rolling)")->isEnabled());
    }

    void refusedStreamNeverShowsTheToken()
    {
        // Nothing listens there: the handshake is refused.
        delete client;
        client = new ApiClient(QStringLiteral("http://127.0.0.1:9"));
        // The client carries a token, so the checks below can show that neither the token nor the
        // request path appears in the error text or anywhere on the page.
        client->token = QStringLiteral("sekret-token-123");
        screen = new DeploymentStatusScreen(client, "dep-2", {}, std::nullopt, true);
        screen->show();
        QTRY_VERIFY(screen->streamError().has_value());
        QVERIFY(screen->streamError()->startsWith("Live updates lost: "));
        QVERIFY(!screen->streamError()->contains("sekret"));
        QVERIFY(!screen->streamError()->contains("/api"));
        QVERIFY(!test::showsText(screen, "sekret", true));
    }

    void keepsTheNewestEvents()
    {
        open();
        QTRY_COMPARE(streams.size(), 1);
        // Three more frames than the capacity, so the three oldest are dropped and the front of
        // the list becomes id 4.
        const int total = DeploymentStatusScreen::eventCapacity + 3;
        for (int id = 1; id <= total; ++id)
            stream()->sendTextMessage(frame(id, "running", "web"));
        // Many frames are sent one after another, so the wait allows up to 30 seconds for the last
        // to arrive.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->events().empty() && screen->events().back().id == total, 30000);
        QCOMPARE(screen->events().size(), size_t(DeploymentStatusScreen::eventCapacity));
        QCOMPARE(screen->events().front().id, 4);
        QCOMPARE(screen->timeline()->rowCount(), DeploymentStatusScreen::eventCapacity);
        // A kept id is still a repeat.
        stream()->sendTextMessage(frame(total, "failed", "web"));
        // The repeated id `total` with a new phase is ignored. The next new id is appended and the
        // oldest is dropped, so the size stays at capacity.
        stream()->sendTextMessage(frame(total + 1, "running", "web"));
        QTRY_VERIFY(screen->events().back().id == total + 1);
        QCOMPARE(screen->events().size(), size_t(DeploymentStatusScreen::eventCapacity));
    }

    void stackActions_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("snack");
        // Each row maps a menu entry to the action word sent, the answer body and the expected
        // snack. Remove needs "success": true, so {} fails it. Stop with {} succeeds. A results
        // array with any false entry fails the action.
        QTest::newRow("remove true") << "Remove stack"
                                     << "remove" << QByteArray(R"({"success":true})") << "Stack remove succeeded.";
        QTest::newRow("remove false") << "Remove stack"
                                      << "remove" << QByteArray(R"({"success":false})")
                                      << "Stack remove failed for one or more containers.";
        QTest::newRow("remove without success")
            << "Remove stack"
            << "remove" << QByteArray("{}") << "Stack remove failed for one or more containers.";
        QTest::newRow("stop with nothing") << "Stop stack"
                                           << "stop" << QByteArray("{}") << "Stack stop succeeded.";
        QTest::newRow("restart, one false")
            << "Restart stack"
            << "restart" << QByteArray(R"({"results":[{"success":true},{"success":false}]})")
            << "Stack restart failed for one or more containers.";
        // The "!500" prefix marks an answer sent with status 500. The snack shows the server's
        // error text after "Failed to start stack: ", not the exception form.
        QTest::newRow("refused") << "Start stack"
                                 << "start" << QByteArray(R"(!500{"error":"agent offline"})")
                                 << "Failed to start stack: agent offline";
    }
    void stackActions()
    {
        QFETCH(QString, entry);
        QFETCH(QString, word);
        QFETCH(QByteArray, answer);
        QFETCH(QString, snack);
        // answer.mid(4) strips the four-character marker, so only the JSON body is sent.
        if (answer.startsWith("!500"))
            fake->on(
                "POST", "/api/deployments/dep-1/action", HttpResponse::text(500, answer.mid(4), "application/json"));
        else
            fake->on("POST", "/api/deployments/dep-1/action", HttpResponse::text(200, answer, "application/json"));
        open();
        QTRY_VERIFY(pushButton(screen, "Stack") && pushButton(screen, "Stack")->isEnabled());
        triggerStack(entry);
        // Only remove asks for confirmation before posting; the other actions post at once.
        if (word == "remove") {
            QTRY_VERIFY(shown<ConfirmDialog>(screen));
            QTRY_VERIFY(test::showsText(shown<ConfirmDialog>(screen), "Remove this stack?"));
            test::button(shown<ConfirmDialog>(screen), "Remove")->click();
        }
        QTRY_COMPARE(snackText(), snack);
        // The action word travels in the POST body under "action".
        QCOMPARE(fake->requestsTo("POST", "/api/deployments/dep-1/action").constFirst().json()["action"],
            word.toStdString());
        // The screen leaves its busy state once the answer has been handled.
        QTRY_VERIFY(!screen->isBusy());
    }

    // While a stack action runs, "Stack" turns busy where it stands: the upper pane is not drawn again, so
    // it neither scrolls nor moves the button, and the focus stays on it (never on the page's Back, where
    // the next Space would close the page); after the answer it is on the redrawn "Stack".
    void stackActionKeepsTheFocusOffBack()
    {
        // The action request is held, so the screen stays busy for as long as the test needs.
        auto held = fake->defer("POST", "/api/deployments/dep-1/action");
        open();
        screen->resize(1024, 420); // the upper pane scrolls
        screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen));
        QTRY_VERIFY(pushButton(screen, "Stack") && pushButton(screen, "Stack")->isEnabled());
        QPointer<QPushButton> stack = pushButton(screen, "Stack");
        stack->setFocus();
        QTRY_VERIFY(stack->hasFocus());
        // The header's share of the page is set once the drawn parts have shown, from a posted call.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The button's position before the action, compared once the screen is busy to prove the
        // upper pane did not move it.
        const QPoint at = stack->mapTo(screen, QPoint(0, 0));
        triggerStack("Restart stack");
        QTRY_VERIFY(held->pending());
        QTRY_VERIFY(screen->isBusy());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(stack);
        // Focus is still on the same button object: the upper pane was not rebuilt while busy.
        QCOMPARE(QApplication::focusWidget(), stack.data());
        QCOMPARE(stack->mapTo(screen, QPoint(0, 0)), at);
        held->release(HttpResponse::text(200, R"({"results":[{"success":true}]})", "application/json"));
        QTRY_VERIFY(!screen->isBusy());
        QTRY_VERIFY(pushButton(screen, "Stack") && pushButton(screen, "Stack")->isEnabled());
        // After the answer the button is looked up again, since the redraw may replace it, and the
        // focus must be on the current "Stack".
        QTRY_COMPARE(QApplication::focusWidget(), pushButton(screen, "Stack"));
    }

    void cancelledRemoveSendsNothing()
    {
        open();
        QTRY_VERIFY(pushButton(screen, "Stack") && pushButton(screen, "Stack")->isEnabled());
        triggerStack("Remove stack");
        QTRY_VERIFY(shown<ConfirmDialog>(screen));
        test::button(shown<ConfirmDialog>(screen), "Cancel")->click();
        QTRY_VERIFY(!shown<ConfirmDialog>(screen));
        // Cancelling the confirm dialog posts no action and leaves the screen free.
        QCOMPARE(fake->countOf("POST", "/api/deployments/dep-1/action"), 0);
        QVERIFY(!screen->isBusy());
    }

    void actionRow_data()
    {
        QTest::addColumn<bool>("manage");
        QTest::addColumn<int>("revision");
        QTest::addColumn<bool>("rolling");
        QTest::addColumn<bool>("row");
        QTest::addColumn<bool>("enabled");
        // A viewer gets no action row at all. A manager at revision 0 gets the row, but disabled.
        // A manager mid-rollout also gets it disabled. Only a manager at a real revision with no
        // rollout has it enabled.
        QTest::newRow("viewer") << false << 3 << false << false << false;
        QTest::newRow("manager, revision 0") << true << 0 << false << true << false;
        QTest::newRow("manager, revision 3") << true << 3 << false << true << true;
        QTest::newRow("manager, mid-rollout") << true << 3 << true << true << false;
    }
    void actionRow()
    {
        QFETCH(bool, manage);
        QFETCH(int, revision);
        QFETCH(bool, rolling);
        QFETCH(bool, row);
        QFETCH(bool, enabled);
        fake->onJson("GET", "/api/deployments/dep-1", deployment(revision));
        open(manage);
        QTRY_COMPARE(screen->reloadCount(), 1);
        QTRY_COMPARE(streams.size(), 1);
        if (rolling) {
            // A stack-wide "creating" frame starts the rollout state before the Services tab is
            // shown.
            stream()->sendTextMessage(frame(1, "creating"));
            QTRY_VERIFY(screen->rolloutInProgress());
        }
        showServices();
        QTRY_VERIFY(pushButton(screen, "Scale"));
        // A redraw's new row shows from the event loop.
        QTRY_COMPARE(pushButton(screen, "Redeploy (rolling)") != nullptr, row);
        QPushButton* redeploy = pushButton(screen, "Redeploy (rolling)");
        if (redeploy) {
            // All four actions in the row share the same enabled state.
            for (const char* text : {"Redeploy (rolling)", "Roll back", "Promote", "Stack"})
                QTRY_COMPARE(pushButton(screen, text)->isEnabled(), enabled);
        }
        // Viewers get no settings button; Backups is for everyone.
        QVERIFY(toolButton(screen, "Backups"));
        QCOMPARE(toolButton(screen, "Environment, change request, rollout settings") != nullptr, manage);
        // The service buttons follow the row (viewers may never act).
        QTRY_VERIFY(pushButton(screen, "Scale"));
        // Scale is enabled only for managers outside a rollout. At revision 0 it stays enabled,
        // unlike the action row.
        QTRY_COMPARE(pushButton(screen, "Scale")->isEnabled(), manage && !rolling);
    }

    // A long unbroken value in a header chip keeps the page within a 560 px window: its chip takes the
    // row's width and elides the value in the middle, which its tooltip and copy action give whole.
    void headerChipKeepsALongValueInTheWindow_data()
    {
        // A 99-character value with no spaces, far too long for a 560 px window unless it is
        // elided.
        const QString label = "io.vornick.release/checksum=sha256:" + QString(64, 'f');
        QTest::addColumn<QString>("key");
        QTest::addColumn<FakeJson>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("environment") << "deployEnvironment" << FakeJson(label.toStdString()) << label;
        QTest::newRow("change request") << "changeRequest" << FakeJson(label.toStdString()) << label;
        QTest::newRow("tag") << "tags" << FakeJson::array({"demo", label.toStdString()}) << label;
        // A git ref is shown as the ref, then " @ ", then the first 7 characters of the commit.
        QTest::newRow("git ref") << "currentRevisionDetail"
                                 << FakeJson{{"revision", 3}, {"gitRef", label.toStdString()},
                                        {"gitCommit", "5c0ffee1d2aa"}, {"createdAt", "2026-12-01T10:00:00Z"}}
                                 << label + " @ 5c0ffee";
    }
    void headerChipKeepsALongValueInTheWindow()
    {
        QFETCH(QString, key);
        QFETCH(FakeJson, value);
        QFETCH(QString, shown);
        FakeJson detail = deployment();
        detail[key.toStdString()] = value;
        openWith(detail);
        screen->resize(560, 700);
        // The chip holding the value, whatever shows it.
        const auto chipOf = [this, &shown]() -> QWidget* {
            for (QWidget* chip : screen->findChildren<QWidget*>("chip"))
                for (QWidget* text : chip->findChildren<QWidget*>())
                    if (auto* label = qobject_cast<ValueLabel*>(text); label && label->value() == shown)
                        return chip;

            return nullptr;
        };
        QTRY_VERIFY(chipOf() && chipOf()->isVisible());
        // settleLook waits for the layout to finish. An empty cutScrollAreas list means no scroll
        // area clips its content.
        QVERIFY(test::settleLook(screen));
        QCOMPARE(test::cutScrollAreas(screen), QStringList());
        const QRect onPage(chipOf()->mapTo(screen, QPoint(0, 0)), chipOf()->size());
        // The chip must end at least 16 px inside the window's right edge.
        QVERIFY2(onPage.right() < screen->width() - 16, qPrintable(QString::number(onPage.right())));
        auto* chip = chipOf()->findChild<ValueLabel*>();
        QVERIFY(chip);
        // U+2026 is the ellipsis. Eliding in the middle keeps the start and the end, checked here
        // as the first and last four characters.
        QVERIFY(chip->shownText().contains(QChar(0x2026)));
        QVERIFY(chip->shownText().startsWith(shown.left(4)));
        QVERIFY(chip->shownText().endsWith(shown.right(4)));
        const QPoint at = chip->rect().center();
        // A ToolTip help event is sent straight to the label, as a hover would, so the tooltip
        // shows without a real mouse.
        QHelpEvent help(QEvent::ToolTip, at, chip->mapToGlobal(at));
        QApplication::sendEvent(chip, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        // The tooltip text may be rich text, so it is turned into plain text before comparing it
        // with the whole value.
        QCOMPARE(QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText(), shown);
        QToolTip::hideText();
        // The copy action puts the whole value, not the elided text, on the clipboard.
        chip->copyAction()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), shown);
    }

    void requestBanners()
    {
        FakeJson requests = FakeJson::array();
        // r1 is a pending scale. r2 is a pending rollback whose gitCommit is a number rather than
        // text. r3 is only scheduled. r1 is the one that gets approved.
        requests.push_back({{"id", "r1"}, {"deploymentId", "dep-1"}, {"action", "scale"},
            {"params", {{"service", "web"}, {"replicas", 3}}}, {"status", "pending_approval"},
            {"requestedByEmail", "ann@example.com"}, {"requestedAt", "2026-12-01T10:00:00Z"}});
        requests.push_back({{"id", "r2"}, {"deploymentId", "dep-1"}, {"action", "rollback"},
            {"params", {{"gitCommit", 42}}}, {"status", "pending_approval"}, {"requestedAt", "2026-12-01T10:00:00Z"}});
        requests.push_back({{"id", "r3"}, {"deploymentId", "dep-1"}, {"action", "redeploy"}, {"status", "scheduled"},
            {"requestedAt", "2026-12-01T10:00:00Z"}});
        fake->onJson("GET", "/api/deployments/dep-1", deployment(3, "running", requests));
        fake->onJson("POST", "/api/deployment-requests/r1/approve", {{"deploymentId", "dep-1"}, {"status", "started"}});
        open();
        QTRY_VERIFY(test::showsText(screen, "Waiting for approval: Scale web to 3"));
        // The request that can't be read breaks only its own banner.
        QTRY_VERIFY(test::showsText(screen, "Scheduled: Redeploy"));
        const auto buttons = screen->findChildren<QPushButton*>();
        // Only r1's banner offers Approve, while two banners offer Cancel request.
        QCOMPARE(
            std::count_if(buttons.begin(), buttons.end(), [](QPushButton* b) { return b->text() == "Approve"; }), 1);
        QCOMPARE(
            std::count_if(buttons.begin(), buttons.end(), [](QPushButton* b) { return b->text() == "Cancel request"; }),
            2);

        pushButton(screen, "Approve")->click();
        QDialog* prompt = nullptr;
        QTRY_VERIFY((prompt = shown<QDialog>(screen)));
        QTRY_VERIFY(test::showsText(prompt, "Approve: Scale web to 3"));
        test::button(prompt, "Approve")->click();
        QTRY_COMPARE(fake->countOf("POST", "/api/deployment-requests/r1/approve"), 1);
        // Approving without typing sends an empty comment rather than leaving the key out.
        QCOMPARE(fake->requestsTo("POST", "/api/deployment-requests/r1/approve").constFirst().json()["comment"], "");
        // A started approval reloads the detail, so the reload count reaches 2.
        QTRY_COMPARE(screen->reloadCount(), 2);
        QTRY_VERIFY(!screen->isBusy());

        // A refusal shows the control plane's own text after the prefix, not its "ApiException(…)" form.
        fake->onJson("POST", "/api/deployment-requests/r1/approve", {{"error", "already decided"}}, 409);
        QTRY_VERIFY(!shown<QDialog>(screen));
        QPushButton* approve = nullptr;
        // Waits for the Approve button of the reloaded banner to be enabled before clicking it
        // again.
        QTRY_VERIFY((approve = pushButton(screen, "Approve")) && approve->isEnabled());
        approve->click();
        QTRY_VERIFY((prompt = shown<QDialog>(screen)));
        test::button(prompt, "Approve")->click();
        QTRY_COMPARE(snackText(), QStringLiteral("Failed to approve: already decided"));
        QTRY_VERIFY(!screen->isBusy());
    }

    void viewerSeesNoDecisions()
    {
        FakeJson requests = FakeJson::array();
        requests.push_back({{"id", "r1"}, {"deploymentId", "dep-1"}, {"action", "redeploy"},
            {"status", "pending_approval"}, {"requestedAt", "2026-12-01T10:00:00Z"}});
        fake->onJson("GET", "/api/deployments/dep-1", deployment(3, "running", requests));
        open(false);
        QTRY_VERIFY(test::showsText(screen, "Waiting for approval: Redeploy"));
        QVERIFY(!pushButton(screen, "Approve"));
        QVERIFY(!pushButton(screen, "Cancel request"));
    }

    void openerNeverOpensAnEmptyId()
    {
        PageNavigator navigator(new QWidget);
        navigator.show();
        QWidget* root = navigator.currentWidget();
        for (const QString& id : {QString(), QStringLiteral("  ")}) {
            // An empty id and a blank id push nothing, so the navigator keeps only its root page.
            test::await(openDeploymentStatus(root, client, id));
            QCOMPARE(navigator.count(), 1);
        }
        auto opening = openDeploymentStatus(root, client, "dep-1");
        QTRY_COMPARE(navigator.count(), 2);
        QCOMPARE(qobject_cast<DeploymentStatusScreen*>(navigator.currentWidget())->deploymentId(), "dep-1");
        QTRY_COMPARE(streams.size(), 1);
        // Only the start is compared, since the stream target may carry a query after the path.
        QVERIFY(streamTargets.constFirst().startsWith("/api/deployments/dep-1/stream"));
    }

    void scaleDialogKeepsItsBounds_data()
    {
        QTest::addColumn<int>("recorded"); // -1: no recorded scale
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("minus");
        QTest::addColumn<bool>("plus");
        // With no recorded scale the dialog shows 1. Minus is disabled at 0 and 1, and plus is
        // disabled at 50 and above. A recorded 51 is shown as is.
        QTest::newRow("none recorded") << -1 << 1 << false << true;
        QTest::newRow("0") << 0 << 0 << false << true;
        QTest::newRow("1") << 1 << 1 << false << true;
        QTest::newRow("50") << 50 << 50 << true << false;
        QTest::newRow("51") << 51 << 51 << true << false;
    }
    void scaleDialogKeepsItsBounds()
    {
        QFETCH(int, recorded);
        QFETCH(int, shown);
        QFETCH(bool, minus);
        QFETCH(bool, plus);
        FakeJson detail = deployment();
        // The "no recorded scale" case sends an empty scales object.
        detail["scales"] = recorded < 0 ? FakeJson::object() : FakeJson{{"web", recorded}};
        fake->onJson(
            "POST", "/api/deployments/dep-1/services/web/scale", {{"deploymentId", "dep-1"}, {"status", "started"}});
        openWith(detail);
        QTRY_COMPARE(screen->reloadCount(), 1);
        showServices();
        QPushButton* scale = nullptr;
        QTRY_VERIFY((scale = pushButton(screen->findChild<QWidget*>("service:web"), "Scale")) && scale->isEnabled());
        scale->click();
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = screen->findChild<QDialog*>("scaleDialog")) && dialog->isVisible());
        QVERIFY(test::showsText(dialog, QString::number(shown)));
        // The first tool button in the dialog is read as "fewer" and the second as "more".
        auto* fewer = dialog->findChildren<QToolButton*>().at(0);
        auto* more = dialog->findChildren<QToolButton*>().at(1);
        QCOMPARE(fewer->isEnabled(), minus);
        QCOMPARE(more->isEnabled(), plus);
        // "Scale" answers the shown count unchanged, also outside 1..50.
        test::button(dialog, "Scale")->click();
        QTRY_COMPARE(fake->countOf("POST", "/api/deployments/dep-1/services/web/scale"), 1);
        QCOMPARE(fake->requestsTo("POST", "/api/deployments/dep-1/services/web/scale").constFirst().json()["replicas"],
            shown);
        QTRY_VERIFY(!screen->isBusy());
    }

    void rollbackMenuOffers_data()
    {
        QTest::addColumn<bool>("target");
        QTest::addColumn<bool>("composeFile");
        QTest::addColumn<QStringList>("options");
        // The first option appears only when a rollback target exists and names its revision. The
        // Compose file and Git commit options appear only when a compose file id is passed.
        const QString last = "Last good revision (2)";
        const QString revision = "A specific revision...";
        const QStringList file{"A Compose file version...", "A Git commit..."};
        QTest::newRow("target and file") << true << true << (QStringList{last, revision} + file);
        QTest::newRow("no target") << false << true << (QStringList{revision} + file);
        QTest::newRow("no file") << true << false << QStringList{last, revision};
    }
    void rollbackMenuOffers()
    {
        QFETCH(bool, target);
        QFETCH(bool, composeFile);
        QFETCH(QStringList, options);
        FakeJson detail = deployment();
        if (target)
            detail["rollbackTarget"] = revision(2, "healthy", "abcdef1234");
        openWith(detail, true, composeFile ? std::optional<QString>("cf-1") : std::nullopt);
        QPushButton* back = nullptr;
        QTRY_VERIFY((back = pushButton(screen, "Roll back")) && back->isEnabled());
        back->click();
        QListWidget* list = nullptr;
        QTRY_VERIFY((list = pickList(screen)));
        QCOMPARE(optionTitles(list), options);
        if (target) {
            // In the target's subtitle the health is capitalized and the commit is cut to 7
            // characters.
            QVERIFY(list->item(0)->text().contains("Healthy • commit abcdef1"));
            choose(list, "Last good revision");
            // The rollback answer is registered before the confirm dialog is accepted.
            fake->onJson("POST", "/api/deployments/dep-1/rollback", {{"deploymentId", "dep-1"}, {"status", "started"}});
            confirmShown("Roll back to revision 2?");
            QTRY_COMPARE(fake->countOf("POST", "/api/deployments/dep-1/rollback"), 1);
            QCOMPARE(fake->requestsTo("POST", "/api/deployments/dep-1/rollback").constFirst().json()["revision"], 2);
        }
    }

    void pickListLeavesOutCurrentAndNonCandidates()
    {
        // Only revision 2 is expected in the list: the current revision 3 is left out, and
        // revision 1 (failed) and revision 4 (stopped) are not offered, while an unhealthy one
        // still is.
        FakeJson revisions = FakeJson::array({revision(3, "healthy"), revision(2, "unhealthy", "0123456789"),
            revision(1, "failed"), revision(4, "stopped")});
        fake->onJson("GET", "/api/deployments/dep-1/revisions", revisions);
        fake->onJson("POST", "/api/deployments/dep-1/rollback", {{"deploymentId", "dep-1"}, {"status", "started"}});
        openWith(deployment());
        QTRY_VERIFY(pushButton(screen, "Roll back") && pushButton(screen, "Roll back")->isEnabled());
        pushButton(screen, "Roll back")->click();
        QListWidget* list = nullptr;
        QTRY_VERIFY((list = pickList(screen)));
        choose(list, "A specific revision");
        // Choosing "A specific revision" shows a new list in place of the first.
        QTRY_VERIFY(pickList(screen) && pickList(screen) != list);
        list = pickList(screen);
        QCOMPARE(list->count(), 1);
        QVERIFY(list->item(0)->text().startsWith("Revision 2 — Unhealthy • 0123456 • "));
        choose(list, "Revision 2");
        confirmShown("Roll back to revision 2?");
        QTRY_COMPARE(fake->countOf("POST", "/api/deployments/dep-1/rollback"), 1);
        QTRY_VERIFY(!screen->isBusy());

        // Nothing left to offer: a snack instead of an empty list.
        fake->onJson("GET", "/api/deployments/dep-1/revisions", FakeJson::array({revision(3, "healthy")}));
        // The reload after the rollback redraws the action row.
        QTRY_VERIFY(pushButton(screen, "Roll back") && pushButton(screen, "Roll back")->isEnabled());
        pushButton(screen, "Roll back")->click();
        QTRY_VERIFY((list = pickList(screen)));
        choose(list, "A specific revision");
        // With only the current revision left, the screen shows this snack instead of an empty
        // list.
        QTRY_COMPARE(snackText(), QStringLiteral("No earlier revision that ran successfully."));
    }

    void rollbackBodiesHoldOneSource_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key");
        // The version row is picked as "v7" and must send "ver-7" as versionId. The commit row is
        // picked by its 7-character prefix and must send the whole hash.
        QTest::newRow("version") << "A Compose file version"
                                 << "v7"
                                 << "Roll back to v7?"
                                 << "versionId";
        QTest::newRow("commit") << "A Git commit"
                                << "abcdef1"
                                << "Roll back to commit abcdef1?"
                                << "gitCommit";
    }
    void rollbackBodiesHoldOneSource()
    {
        QFETCH(QString, option);
        QFETCH(QString, pick);
        QFETCH(QString, title);
        QFETCH(QString, key);
        fake->onJson("GET", "/api/compose-files/cf-1/versions",
            FakeJson::array({{{"id", "ver-7"}, {"versionNumber", 7}, {"name", "shop"}, {"gitCommit", ""},
                {"createdAt", "2026-12-01T10:00:00Z"}}}));
        fake->onJson("GET", "/api/compose-files/cf-1/git/commits",
            FakeJson::array({{{"hash", "abcdef1234567890"}, {"message", "Pin the web image"}, {"author", "Ann"},
                {"date", "2026-12-01T10:00:00Z"}}}));
        fake->onJson("POST", "/api/deployments/dep-1/rollback", {{"deploymentId", "dep-1"}, {"status", "started"}});
        FakeJson detail = deployment();
        // The tracked branch is passed as ref=main when the commits are listed.
        detail["gitRef"] = "main";
        openWith(detail, true, QStringLiteral("cf-1"));
        QTRY_VERIFY(pushButton(screen, "Roll back") && pushButton(screen, "Roll back")->isEnabled());
        pushButton(screen, "Roll back")->click();
        QListWidget* list = nullptr;
        QTRY_VERIFY((list = pickList(screen)));
        choose(list, option);
        QTRY_VERIFY(pickList(screen) && pickList(screen) != list);
        choose(pickList(screen), pick);
        confirmShown(title);
        QTRY_COMPARE(fake->countOf("POST", "/api/deployments/dep-1/rollback"), 1);
        const auto body = fake->requestsTo("POST", "/api/deployments/dep-1/rollback").constFirst().json();
        QVERIFY(body.contains(key.toStdString()));
        // Exactly one of the three source keys may be in the body.
        for (const char* other : {"revision", "versionId", "gitCommit"})
            QCOMPARE(body.contains(other), key == other);
        QCOMPARE(body[key.toStdString()], key == "versionId" ? "ver-7" : "abcdef1234567890");
        if (key == "gitCommit")
            QVERIFY(fake->requestsTo("GET", "/api/compose-files/cf-1/git/commits")
                        .constFirst()
                        .target.contains("ref=main"));
    }

    void nextEnvironment_data()
    {
        QTest::addColumn<QString>("source"); // "-": none
        QTest::addColumn<QString>("next");   // empty: none
        // development leads to test and staging to production. production has no next environment.
        // A different case ("Staging") counts as unknown, and no environment gives none.
        QTest::newRow("development") << "development"
                                     << "test";
        QTest::newRow("staging") << "staging"
                                 << "production";
        QTest::newRow("production") << "production"
                                    << "";
        QTest::newRow("unknown") << "Staging"
                                 << "";
        QTest::newRow("none") << "-"
                              << "";
    }
    void nextEnvironment()
    {
        QFETCH(QString, source);
        QFETCH(QString, next);
        const std::optional<QString> from = source == "-" ? std::nullopt : std::optional<QString>(source);
        // The leading :: calls the free function rather than this slot of the same name.
        QCOMPARE(::nextEnvironment(from).value_or(QString()), next);
    }

    // The target servers read as the Servers page shows them; the source server stays chosen whatever its state.
    void promoteDialogShowsEachServersState()
    {
        const auto server = [](const char* id, const char* name, const char* status, qint64 heartbeatAgo) {
            FakeJson s{{"id", id}, {"name", name}, {"status", status}, {"hostname", name}, {"os", "linux"},
                {"arch", "amd64"}, {"agentVersion", "1"}, {"createdAt", "2026-12-01T10:00:00Z"}};
            // A negative age leaves lastHeartbeatAt out entirely.
            if (heartbeatAgo >= 0)
                s["lastHeartbeatAt"]
                    = QDateTime::currentDateTimeUtc().addSecs(-heartbeatAgo).toString(Qt::ISODateWithMs).toStdString();
            return Server::fromJson(s);
        };
        // An "online" server with a heartbeat 3 hours old reads as Disconnected, one with no
        // heartbeat as Waiting for agent, and an "offline" one as Offline.
        PromoteDialog dialog({server("s1", "edge", "online", 5), server("s2", "build", "online", 3 * 3600),
                                 server("s3", "lab", "online", -1), server("s4", "db", "offline", 86400)},
            "s2", QStringLiteral("staging"), 3);
        // The second combo box holds the servers.
        const QComboBox* servers = dialog.findChildren<QComboBox*>().at(1);
        QStringList labels;
        for (int i = 0; i < servers->count(); ++i)
            labels << servers->itemText(i);
        QCOMPARE(
            labels, (QStringList{"edge (Online)", "build (Disconnected)", "lab (Waiting for agent)", "db (Offline)"}));
        // The source server s2 stays chosen although it reads as Disconnected.
        QCOMPARE(dialog.serverId(), std::optional<QString>("s2"));
    }

    void promotionOpensItsDeploymentAlsoWhenQueued()
    {
        FakeJson detail = deployment();
        detail["deployEnvironment"] = "staging";
        // Only s2 is listed while the source deployment is on s1, so the dialog starts with no
        // server chosen.
        fake->onJson("GET", "/api/servers",
            FakeJson::array({{{"id", "s2"}, {"name", "edge-02"}, {"status", "online"}, {"hostname", "e2"},
                {"os", "linux"}, {"arch", "x86_64"}, {"agentVersion", "1.0"}, {"createdAt", "2026-12-01T10:00:00Z"}}}));
        // The promotion is queued for approval yet still returns a deployment id, dep-9, which
        // gets its own detail answer.
        fake->onJson("POST", "/api/deployments/dep-1/promote",
            {{"deploymentId", "dep-9"}, {"status", "pending_approval"}, {"message", "production requires approval"}},
            202);
        fake->onJson("GET", "/api/deployments/dep-9", deployment());
        PageNavigator navigator(new QWidget);
        navigator.resize(1024, 700);
        navigator.show();
        fake->onJson("GET", "/api/deployments/dep-1", detail);
        auto opening = openDeploymentStatus(navigator.currentWidget(), client, "dep-1", {}, std::nullopt, true);
        QTRY_COMPARE(navigator.count(), 2);
        auto* page = qobject_cast<DeploymentStatusScreen*>(navigator.currentWidget());
        QTRY_VERIFY(pushButton(page, "Promote") && pushButton(page, "Promote")->isEnabled());
        pushButton(page, "Promote")->click();
        PromoteDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = page->findChild<PromoteDialog*>()) && dialog->isVisible());
        // The source server is gone: no target server until one is chosen.
        QCOMPARE(dialog->environment(), std::optional<QString>("production"));
        QCOMPARE(dialog->serverId(), std::nullopt);
        QVERIFY(!test::button(dialog, "Promote")->isEnabled());
        auto* serverBox = dialog->findChildren<QComboBox*>().at(1);
        serverBox->setCurrentIndex(0);
        // Choosing any server enables Promote.
        QVERIFY(test::button(dialog, "Promote")->isEnabled());
        test::button(dialog, "Promote")->click();
        QTRY_COMPARE(fake->countOf("POST", "/api/deployments/dep-1/promote"), 1);
        const auto body = fake->requestsTo("POST", "/api/deployments/dep-1/promote").constFirst().json();
        QCOMPARE(body["serverId"], "s2");
        QCOMPARE(body["environment"], "production");
        QTRY_COMPARE(navigator.count(), 3);
        QCOMPARE(qobject_cast<DeploymentStatusScreen*>(navigator.currentWidget())->deploymentId(), "dep-9");
        QTRY_VERIFY(SnackBar::current(page) && SnackBar::current(page)->text().startsWith("Waiting for approval"));
        // The source page stays busy while the promoted page is on top, and is free again once
        // that page is popped.
        QVERIFY(page->isBusy());
        navigator.pop();
        QTRY_VERIFY(!page->isBusy());
    }

    void settingsSendWhatTheyShow_data()
    {
        QTest::addColumn<bool>("gitFields");
        QTest::newRow("compose file known") << true;
        QTest::newRow("compose file unknown") << false;
    }
    void settingsSendWhatTheyShow()
    {
        QFETCH(bool, gitFields);
        FakeJson detail = deployment();
        detail["deployEnvironment"] = "test";
        detail["gitRef"] = "release/1.x";
        detail["autoDeploy"] = true;
        detail["tags"] = {"blue"};
        // The first save is refused with 409, so the dialog must stay open and show the server's
        // text.
        fake->on("PATCH", "/api/deployments/dep-1/metadata", HttpResponse::json(409, {{"error", "locked"}}));
        openWith(detail, true, gitFields ? std::optional<QString>("cf-1") : std::nullopt);
        QTRY_VERIFY(toolButton(screen, "Environment, change request, rollout settings")->isEnabled());
        toolButton(screen, "Environment, change request, rollout settings")->click();
        MetadataDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = screen->findChild<MetadataDialog*>()) && dialog->isVisible());
        // The Git branch field is shown only when a compose file id is known.
        QCOMPARE(test::showsText(dialog, "Git branch or tag to track (optional)"), gitFields);
        // Index 0 is "None", which leaves "environment" out of the body entirely.
        dialog->findChildren<QComboBox*>().at(0)->setCurrentIndex(0); // "None"
        // The change request is trimmed, so "  CHG-7 \n" is sent as "CHG-7".
        dialog->findChildren<QLineEdit*>().at(0)->setText("  CHG-7 \n");
        test::button(dialog, "Save")->click();
        // A refusal keeps the dialog open with the control plane's own text.
        QTRY_VERIFY(test::showsText(dialog, "Failed to save: locked"));
        QVERIFY(dialog->isVisible());
        // The fields the user did not touch are sent back as the detail showed them.
        const auto body = fake->requestsTo("PATCH", "/api/deployments/dep-1/metadata").constFirst().json();
        QVERIFY(!body.contains("environment"));
        QCOMPARE(body["changeRequest"], "CHG-7");
        QCOMPARE(body["gitRef"], "release/1.x");
        QCOMPARE(body["autoDeploy"], true);
        QCOMPARE(body["tags"], FakeJson({"blue"}));
        // A 204 with an empty body counts as saved and reloads the detail.
        fake->on("PATCH", "/api/deployments/dep-1/metadata", HttpResponse::text(204, ""));
        test::button(dialog, "Save")->click();
        QTRY_COMPARE(screen->reloadCount(), 2);
    }

    void revisionRows_data()
    {
        QTest::addColumn<bool>("manage");
        QTest::addColumn<bool>("rolling");
        QTest::newRow("viewer") << false << false;
        QTest::newRow("manager") << true << false;
        QTest::newRow("manager mid-rollout") << true << true;
    }
    void revisionRows()
    {
        QFETCH(bool, manage);
        QFETCH(bool, rolling);
        FakeJson first = revision(1, "failed");
        first.erase("createdByEmail");
        fake->onJson("GET", "/api/deployments/dep-1/revisions",
            FakeJson::array({revision(3, "healthy"), revision(2, "running"), first}));
        openWith(deployment(), manage);
        QTRY_COMPARE(screen->reloadCount(), 1);
        QTRY_COMPARE(streams.size(), 1);
        if (rolling) {
            stream()->sendTextMessage(frame(1, "pulling"));
            QTRY_VERIFY(screen->rolloutInProgress());
        }
        showTab(3);
        QWidget* row = nullptr;
        QTRY_VERIFY((row = screen->findChild<QWidget*>("revision:2")));
        // The current revision is marked "(current)" in its title.
        QVERIFY(test::showsText(screen->findChild<QWidget*>("revision:3"), "Redeploy — Healthy (current)"));
        // Revision 1 has no creator email, and "system" is expected in its text.
        QVERIFY(test::showsText(screen->findChild<QWidget*>("revision:1"), "system", true));
        for (const char* name : {"revision:3", "revision:2", "revision:1"}) {
            QWidget* r = screen->findChild<QWidget*>(name);
            QCOMPARE(test::button(r, "View") != nullptr, manage);
            if (manage)
                QCOMPARE(test::button(r, "Roll back")->isEnabled(), !rolling && QByteArray(name) == "revision:2");
        }
        if (rolling) {
            // The rollout ends: the rows follow without reloading.
            stream()->sendTextMessage(frame(2, "running"));
            QTRY_VERIFY(test::button(screen->findChild<QWidget*>("revision:2"), "Roll back")->isEnabled());
        }
    }

    void reloadResetsBuildsAndRevisionsNotDrift()
    {
        fake->onJson("GET", "/api/deployments/dep-1/revisions", FakeJson::array({revision(3, "healthy")}));
        fake->onJson("GET", "/api/deployments/dep-1/builds", FakeJson::array());
        fake->onJson("GET", "/api/deployments/dep-1/drift",
            {{"checkedAt", "2026-12-01T10:00:00Z"}, {"drifted", false},
                {"config", {{"drifted", false}, {"deployedRevision", 3}}}, {"runtime", {{"drifted", false}}}});
        openWith(deployment());
        QTRY_COMPARE(screen->reloadCount(), 1);
        // Nothing loads before its tab is shown.
        QCOMPARE(fake->countOf("GET", "/api/deployments/dep-1/builds"), 0);
        QCOMPARE(fake->countOf("GET", "/api/deployments/dep-1/revisions"), 0);
        showTab(2);
        QTRY_VERIFY(test::showsText(screen, "No image builds for this deployment."));
        showTab(4);
        test::button(screen->driftTab(), "Check for drift")->click();
        QTRY_VERIFY(test::showsText(screen, "No drift — everything matches"));
        showTab(3);
        QTRY_COMPARE(fake->countOf("GET", "/api/deployments/dep-1/revisions"), 1);
        DriftTab* drift = screen->driftTab();
        // After a reload the shown Revisions tab loads again at once, Builds loads on its next
        // showing, and the Drift tab object and report are kept without a new fetch.
        screen->reload();
        QTRY_COMPARE(screen->reloadCount(), 2);
        // The shown tab loads again at once; Builds when shown; Drift keeps its report.
        QTRY_COMPARE(fake->countOf("GET", "/api/deployments/dep-1/revisions"), 2);
        QCOMPARE(fake->countOf("GET", "/api/deployments/dep-1/builds"), 1);
        showTab(2);
        QTRY_COMPARE(fake->countOf("GET", "/api/deployments/dep-1/builds"), 2);
        showTab(4);
        QCOMPARE(screen->driftTab(), drift);
        QVERIFY(test::showsText(screen, "No drift — everything matches"));
        QCOMPARE(fake->countOf("GET", "/api/deployments/dep-1/drift"), 1);
    }

    void revisionViewOutlivesAReload()
    {
        fake->onJson("GET", "/api/deployments/dep-1/revisions", FakeJson::array({revision(3, "healthy")}));
        FakeJson shown = revision(3, "healthy");
        // The revision fetched for View carries compose content, which the YAML dialog shows.
        shown["composeContent"] = "services:\n  web:\n    image: nginx\n";
        fake->onJson("GET", "/api/deployments/dep-1/revisions/3", shown);
        openWith(deployment());
        QTRY_COMPARE(screen->reloadCount(), 1);
        showTab(3);
        QWidget* row = nullptr;
        QTRY_VERIFY((row = screen->findChild<QWidget*>("revision:3")));
        test::button(row, "View")->click();
        QPointer<QDialog> dialog;
        QTRY_VERIFY((dialog = screen->findChild<QDialog*>("yamlDialog")) && dialog->isVisible());
        // A new detail makes the tab afresh; the dialog the user is reading stays.
        screen->reload();
        QTRY_COMPARE(fake->countOf("GET", "/api/deployments/dep-1/revisions"), 2);
        QTRY_VERIFY(screen->findChild<QWidget*>("revision:3"));
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(test::showsText(dialog, "Revision 3"));
        // Rejecting the dialog deletes it, so the QPointer becomes null.
        dialog->reject();
        QTRY_VERIFY(!dialog);
    }

    void gitDriftHeadlines_data()
    {
        QTest::addColumn<int>("behind");
        QTest::addColumn<bool>("more");
        QTest::addColumn<QString>("headline");
        // The singular form is used only for exactly one commit with no more behind.
        // moreCommitsBehind turns any count into "More than N" with the plural.
        QTest::newRow("one") << 1 << false << "1 new commit on main isn't deployed yet.";
        QTest::newRow("one and more") << 1 << true << "More than 1 new commits on main aren't deployed yet.";
        QTest::newRow("three") << 3 << false << "3 new commits on main aren't deployed yet.";
    }
    void gitDriftHeadlines()
    {
        QFETCH(int, behind);
        QFETCH(bool, more);
        QFETCH(QString, headline);
        GitDrift git;
        git.drifted = true;
        git.ref = "main";
        git.deployedCommit = "1111111aaaa";
        git.latestCommit = "2222222bbbb";
        git.deployedCommitInfo = GitCommit{"1111111aaaa", "old", "Ann", {}};
        for (int i = 0; i < behind; ++i)
            git.commitsBehind << GitCommit{QString::number(i), "change", "Ann", {}};
        git.moreCommitsBehind = more;
        QCOMPARE(gitDriftHeadline(git), headline);
        // Without the deployed commit's details it was force-pushed away.
        git.deployedCommitInfo.reset();
        QVERIFY(gitDriftHeadline(git).contains("which is no longer in main's history"));
    }
    void redeployMeetsTheWindowAndOverrides()
    {
        int calls = 0;
        fake->on(
            "POST", "/api/deployments/dep-1/redeploy", [&calls](const HttpRequest&, const QHash<QString, QString>&) {
                // The first call is refused as outside the maintenance window with an override
                // allowed; the second call starts the redeploy.
                if (++calls == 1)
                    return HttpResponse::json(409,
                        {{"error", "Changes to production are only allowed inside its window"},
                            {"outsideMaintenanceWindow", true}, {"nextWindow", "2026-12-21T22:00:00Z"},
                            {"canOverride", true}});
                return HttpResponse::json(202, {{"deploymentId", "dep-1"}, {"status", "started"}, {"revision", 4}});
            });
        open();
        QPushButton* redeploy = nullptr;
        QTRY_VERIFY((redeploy = pushButton(screen, "Redeploy (rolling)")) && redeploy->isEnabled());
        redeploy->click();
        QDialog* gate = nullptr;
        QTRY_VERIFY((gate = shown<QDialog>(screen)));
        QVERIFY(test::showsText(gate, "Outside the maintenance window"));
        // The screen stays busy while the gate dialog waits for a choice.
        QVERIFY(screen->isBusy());
        test::button(gate, "Override — run now")->click();
        QTRY_COMPARE(calls, 2);
        const auto bodies = fake->requestsTo("POST", "/api/deployments/dep-1/redeploy");
        // The first request has no body or an empty object. Only the override request carries
        // overrideMaintenanceWindow set to true.
        QCOMPARE(bodies.at(0).body.isEmpty() || bodies.at(0).json().empty(), true);
        QCOMPARE(bodies.at(1).json(), FakeJson({{"overrideMaintenanceWindow", true}}));
        QTRY_COMPARE(screen->reloadCount(), 2);
        QTRY_VERIFY(!screen->isBusy());
    }
};

} // namespace tst_deployment_status

VORNICK_TEST_MAIN(tst_deployment_status, TestDeploymentStatus)
#include "tst_deployment_status.moc"
