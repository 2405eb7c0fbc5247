/*
 * Checks the governance screen and its approvals view against a fake control plane. It covers
 * which sections and controls appear for the manage flag, how request tiles read, and what each
 * decision prompt sends. init answers all three list endpoints with empty arrays, so each case
 * overrides only the list it needs before opening a view. Views are shown through showNavigator.
 * decide() presses a tile action and waits for its prompt, returning null when either wait fails
 * so that the caller's QVERIFY ends the case.
 */
#include "api/api_client.h"
#include "features/deployments/deployment_status_screen.h"
#include "features/governance/approvals_view.h"
#include "features/governance/governance_screen.h"
#include "models/formatters.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/page_navigator.h"
#include "widgets/segmented_buttons.h"
#include "widgets/snack_bar.h"

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace tst_approvals {

namespace {

// The base request is a redeploy of dep-1. Keys in extra replace or add fields;
// unreadableSummaryBreaksOneRow uses this to swap in another action and params.
FakeJson request(const char* id, const char* status, FakeJson extra = FakeJson::object())
{
    FakeJson r = {{"id", id}, {"deploymentId", "dep-1"}, {"action", "redeploy"}, {"status", status},
        {"requestedAt", "2026-12-01T10:00:00Z"}, {"sourceName", "shop"}};
    for (auto& [key, value] : extra.items())
        r[key] = value;
    return r;
}

// Collects hidden buttons too, in findChildren order; the cases compare against exact ordered
// lists.
QStringList buttonTexts(QWidget* root)
{
    QStringList out;
    for (QPushButton* b : root->findChildren<QPushButton*>())
        out << b->text();
    return out;
}

// The search starts at the owner's top-level window rather than at the owner itself.
QDialog* shownDialog(QWidget* owner)
{
    return test::shown<QDialog>(owner->window());
}

// Unlike the helper in the request-decision tests, this does not require the button to be enabled,
// so it also finds buttons during a busy state.
QPushButton* pushButton(QWidget* root, const QString& text)
{
    for (QPushButton* b : root->findChildren<QPushButton*>())
        if (b->isVisible() && b->text() == text)
            return b;
    return nullptr;
}

} // namespace

class TestApprovals : public test::ScreenTest {
    Q_OBJECT

    template <typename View> View* open(View* view)
    {
        // The view goes into the navigator at a fixed size and is returned with its own type.
        showNavigator({1024, 700}, view);
        return view;
    }
    ApprovalsView* openApprovals(bool manage = true)
    {
        auto* view = open(new ApprovalsView(client, manage));
        return view;
    }
    // The snack is read from the navigator, not from the view.
    QString snackText() const { return test::snack(navigator); }
    // Clicks `action` on the first tile that has it, then confirms the prompt with `comment`.
    QDialog* decide(ApprovalsView* view, const QString& action)
    {
        QPushButton* button = nullptr;
        // QTRY_VERIFY returns from its enclosing function when it fails. Wrapping it in a lambda
        // that is called at once lets decide() continue and return null instead.
        [&] { QTRY_VERIFY((button = pushButton(view, action)) && button->isEnabled()); }();
        if (!button)
            return nullptr;
        button->click();
        QDialog* prompt = nullptr;
        [&] { QTRY_VERIFY((prompt = shownDialog(view))); }();
        return prompt;
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        startFake();
        // Empty lists by default; a case routes its own answer before opening a view.
        fake->onJson("GET", "/api/deployment-requests", FakeJson::array());
        fake->onJson("GET", "/api/environment-policies", FakeJson::array());
        fake->onJson("GET", "/api/audit-events", FakeJson::array());
    }
    void cleanup() { tearDown(); }

    void sectionsFollowTheManageFlag_data()
    {
        QTest::addColumn<bool>("manage");
        QTest::addColumn<QStringList>("segments");
        // Admins see three sections and viewers see two; the audit trail is the one left out.
        QTest::newRow("admin") << true << QStringList{"Approvals", "Environments", "Audit trail"};
        QTest::newRow("viewer") << false << QStringList{"Approvals", "Environments"};
    }
    void sectionsFollowTheManageFlag()
    {
        QFETCH(bool, manage);
        QFETCH(QStringList, segments);
        auto* screen = open(new GovernanceScreen(client, manage));
        QCOMPARE(buttonTexts(screen->segments()), segments);
        // The screen opens on Approvals and loads the requests once.
        QCOMPARE(screen->section(), GovernanceScreen::Section::Approvals);
        QTRY_COMPARE(fake->countOf("GET", "/api/deployment-requests"), 1);
        QVERIFY(qobject_cast<ApprovalsView*>(screen->sectionView()));

        // Leaving a section discards its view; coming back builds and loads it again.
        screen->segments()->button("policies")->click();
        QTRY_COMPARE(fake->countOf("GET", "/api/environment-policies"), 1);
        QTRY_VERIFY(!screen->findChild<ApprovalsView*>());
        screen->segments()->button("approvals")->click();
        QTRY_COMPARE(fake->countOf("GET", "/api/deployment-requests"), 2);
        if (manage) {
            screen->segments()->button("audit")->click();
            QTRY_COMPARE(fake->countOf("GET", "/api/audit-events"), 1);
            screen->segments()->button("approvals")->click();
            // Going to approvals and back rebuilds the audit view, which is why its load count
            // becomes 2.
            screen->segments()->button("audit")->click();
            QTRY_COMPARE(fake->countOf("GET", "/api/audit-events"), 2);
        }
    }

    void emptyAnswerShowsBothHeadings()
    {
        auto* view = openApprovals();
        // With an empty answer, both the waiting and the decided headings still show, each with
        // its empty note. A failing check prints every visible text.
        for (const char* text : {"Waiting (0)", "Nothing is waiting for approval or a maintenance window.",
                 "Recently decided", "No approvals have been decided yet."})
            QTRY_VERIFY2(test::showsText(view, text), qPrintable(test::visibleTexts(view).join(" | ")));
    }

    void failedLoadShowsTheFailureAlone()
    {
        // A 500 puts the exception text after "Failed to load requests: ", and the decided heading
        // is not drawn.
        fake->onJson("GET", "/api/deployment-requests", {{"error", "database is locked"}}, 500);
        auto* view = openApprovals();
        QTRY_VERIFY(test::showsText(view, "Failed to load requests: ApiException(500): database is locked"));
        QVERIFY(!test::showsText(view, "Recently decided"));
    }

    void listsOpenAndAtMostFiftyDecided()
    {
        FakeJson list = FakeJson::array();
        list.push_back(request("open-1", "pending_approval"));
        // One pending request, sixty decided ones alternating between executed and rejected, and
        // one scheduled. Waiting counts the pending and scheduled ones, so it reads 2.
        for (int i = 0; i < 60; ++i)
            list.push_back(request(("done-" + std::to_string(i)).c_str(), i % 2 ? "executed" : "rejected"));
        list.push_back(request("open-2", "scheduled"));
        fake->onJson("GET", "/api/deployment-requests", list);
        auto* view = openApprovals();
        QTRY_VERIFY(test::showsText(view, "Waiting (2)"));
        // The tile count is 2 plus the decidedShown cap, so decided requests beyond the cap get no
        // tile.
        QCOMPARE(view->tiles().size(), 2 + ApprovalsView::decidedShown);
    }

    // Which controls a request gets, by its status and the manage flag.
    void controlsPerStatusAndFlag_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("manage");
        QTest::addColumn<QStringList>("controls");
        // Pending requests give admins Cancel, Reject and Approve in that order, and viewers only
        // Cancel. Scheduled requests give Cancel either way. Executed and cancelled requests give
        // no controls.
        QTest::newRow("pending, admin") << "pending_approval" << true << QStringList{"Cancel", "Reject", "Approve"};
        QTest::newRow("pending, viewer") << "pending_approval" << false << QStringList{"Cancel"};
        QTest::newRow("scheduled, admin") << "scheduled" << true << QStringList{"Cancel"};
        QTest::newRow("scheduled, viewer") << "scheduled" << false << QStringList{"Cancel"};
        QTest::newRow("executed, admin") << "executed" << true << QStringList{};
        QTest::newRow("cancelled, viewer") << "cancelled" << false << QStringList{};
    }
    void controlsPerStatusAndFlag()
    {
        QFETCH(QString, status);
        QFETCH(bool, manage);
        QFETCH(QStringList, controls);
        fake->onJson("GET", "/api/deployment-requests", FakeJson::array({request("r1", qPrintable(status))}));
        auto* view = openApprovals(manage);
        QTRY_COMPARE(view->tiles().size(), 1);
        QCOMPARE(buttonTexts(view->tiles().constFirst()), controls);
    }

    // The three prompts: title, field label, confirm label and whether it is red; the comment goes as
    // typed, an empty one too.
    void decisionsPromptAndSend_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fieldLabel");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("snack");
        // The approve answer still waits for another admin, so its snack quotes that message.
        // Reject and cancel expect no snack text. The confirm button for cancel reads "Cancel
        // request", and its role property is "filled" or "danger".
        QTest::newRow("approve") << "Approve"
                                 << "Approve"
                                 << "Approve: Redeploy"
                                 << "Comment (optional)"
                                 << "filled"
                                 << "/api/deployment-requests/r1/approve"
                                 << ""
                                 << "Waiting for approval — a second admin";
        QTest::newRow("reject") << "Reject"
                                << "Reject"
                                << "Reject: Redeploy"
                                << "Reason"
                                << "danger"
                                << "/api/deployment-requests/r1/reject"
                                << "not tonight"
                                << "";
        QTest::newRow("cancel") << "Cancel"
                                << "Cancel request"
                                << "Cancel: Redeploy"
                                << "Comment (optional)"
                                << "danger"
                                << "/api/deployment-requests/r1/cancel"
                                << ""
                                << "";
    }
    void decisionsPromptAndSend()
    {
        QFETCH(QString, action);
        QFETCH(QString, confirm);
        QFETCH(QString, title);
        QFETCH(QString, fieldLabel);
        QFETCH(QString, role);
        QFETCH(QString, path);
        QFETCH(QString, comment);
        QFETCH(QString, snack);
        fake->onJson("GET", "/api/deployment-requests", FakeJson::array({request("r1", "pending_approval")}));
        // All three routes are set so each row hits only its own. Approve answers 202 with a
        // message, which appears after "Waiting for approval — ".
        fake->onJson("POST", "/api/deployment-requests/r1/approve",
            {{"deploymentId", "dep-1"}, {"status", "pending_approval"}, {"message", "a second admin"}}, 202);
        fake->on("POST", "/api/deployment-requests/r1/reject", HttpResponse::empty(204));
        fake->on("POST", "/api/deployment-requests/r1/cancel", HttpResponse::empty(204));
        auto* view = openApprovals();
        QDialog* prompt = decide(view, action);
        QVERIFY(prompt);
        QVERIFY(test::showsText(prompt, title));
        QVERIFY(test::showsText(prompt, fieldLabel));
        QPushButton* ok = pushButton(prompt, confirm);
        QVERIFY(ok);
        QCOMPARE(ok->property("role").toString(), role);
        // keyClicks types nothing for an empty comment, and the body must still carry it.
        QTest::keyClicks(prompt->findChild<QPlainTextEdit*>(), comment);
        ok->click();
        QTRY_COMPARE(fake->countOf("POST", path), 1);
        // The body must be exactly one comment key and nothing else.
        QCOMPARE(fake->requestsTo("POST", path).constFirst().json(), FakeJson({{"comment", comment.toStdString()}}));
        // Every decision reloads the list.
        QTRY_COMPARE(fake->countOf("GET", "/api/deployment-requests"), 2);
        QCOMPARE(snackText(), snack);
    }

    void dismissedPromptSendsNothing()
    {
        fake->onJson("GET", "/api/deployment-requests", FakeJson::array({request("r1", "pending_approval")}));
        auto* view = openApprovals();
        QDialog* prompt = decide(view, "Approve");
        QVERIFY(prompt);
        // This is the prompt's own Cancel button, not the Cancel on the tile.
        pushButton(prompt, "Cancel")->click();
        QTRY_VERIFY(!shownDialog(view));
        QVERIFY(!view->isBusy());
        QCOMPARE(fake->countOf("POST", "/api/deployment-requests/{id}/{decision}"), 0);
        // Dismissing the prompt leaves the list as loaded, with no reload.
        QCOMPARE(fake->countOf("GET", "/api/deployment-requests"), 1);
    }

    // While a decision runs every control of the list is off and its progress bar shows in room kept for it
    // (no request moves); a refusal shows "Failed: " and the control plane's own text, then the list reloads.
    void failedDecisionDisablesThenReloads()
    {
        fake->onJson("GET", "/api/deployment-requests",
            FakeJson::array({request("r1", "pending_approval"), request("r2", "scheduled")}));
        // The reject for r1 is held open so the busy state can be inspected.
        auto held = fake->defer("POST", "/api/deployment-requests/r1/reject");
        auto* view = openApprovals();
        QTRY_COMPARE(view->tiles().size(), 2);
        // Layouts are flushed before recording the first tile's place, and again after the press,
        // so both positions are final.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPoint tileAt = view->tiles().constFirst()->mapTo(view, QPoint(0, 0));
        QDialog* prompt = decide(view, "Reject");
        QVERIFY(prompt);
        pushButton(prompt, "Reject")->click();
        QTRY_VERIFY(held->pending());
        QVERIFY(view->isBusy());
        QVERIFY(view->findChild<QProgressBar*>()->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The progress bar showing while the tile stays put proves its room was kept in advance.
        QCOMPARE(view->tiles().constFirst()->mapTo(view, QPoint(0, 0)), tileAt);
        const auto buttons = view->findChildren<QPushButton*>();
        // Not one button of the view may be enabled while the decision runs.
        QCOMPARE(std::count_if(buttons.begin(), buttons.end(), [](QPushButton* b) { return b->isEnabled(); }), 0);

        // A 409 shows as "Failed: " followed by the server text, then the list reloads and the
        // controls come back enabled.
        held->release(HttpResponse::json(409, {{"error", "the request is already executed"}}));
        QTRY_COMPARE(snackText(), QStringLiteral("Failed: the request is already executed"));
        QTRY_COMPARE(fake->countOf("GET", "/api/deployment-requests"), 2);
        QTRY_VERIFY(!view->isBusy());
        QTRY_VERIFY(pushButton(view, "Reject") && pushButton(view, "Reject")->isEnabled());
    }

    // A row opens its deployment; the list reloads when that page closes.
    void rowOpensItsDeployment()
    {
        fake->onJson("GET", "/api/deployment-requests", FakeJson::array({request("r1", "executed")}));
        // The deployment page that the row opens needs its detail and a silent stream socket.
        fake->onJson("GET", "/api/deployments/dep-1",
            {{"id", "dep-1"}, {"serverId", "s1"}, {"phase", "running"}, {"createdAt", "2026-12-01T10:00:00Z"},
                {"updatedAt", "2026-12-01T10:00:00Z"}, {"sourceName", "shop"}});
        fake->onSocket("/api/deployments/{id}/stream", [](QWebSocket*, const HttpRequest&) {});
        auto* view = openApprovals();
        QTRY_COMPARE(view->tiles().size(), 1);
        // Clicking the tile pushes the status page for dep-1 without reloading the list; popping
        // it triggers the reload.
        QTest::mouseClick(view->tiles().constFirst(), Qt::LeftButton);
        DeploymentStatusScreen* page = nullptr;
        QTRY_VERIFY((page = navigator->findChild<DeploymentStatusScreen*>()));
        QCOMPARE(page->deploymentId(), QStringLiteral("dep-1"));
        QCOMPARE(fake->countOf("GET", "/api/deployment-requests"), 1);
        navigator->pop();
        QTRY_COMPARE(fake->countOf("GET", "/api/deployment-requests"), 2);
    }

    // A request whose summary can't be made breaks its own row only.
    void unreadableSummaryBreaksOneRow()
    {
        // The params carry gitCommit as a number, and the test expects that row's summary to fail.
        // The failing row shows an error title and no buttons, while the other row keeps its
        // normal title and controls.
        FakeJson broken = request("r1", "pending_approval", {{"action", "rollback"}, {"params", {{"gitCommit", 42}}}});
        fake->onJson("GET", "/api/deployment-requests", FakeJson::array({broken, request("r2", "pending_approval")}));
        auto* view = openApprovals();
        QTRY_COMPARE(view->tiles().size(), 2);
        QVERIFY(view->tiles().at(0)->title().startsWith("Couldn't show this request: "));
        QCOMPARE(buttonTexts(view->tiles().at(0)), QStringList{});
        QCOMPARE(view->tiles().at(1)->title(), QStringLiteral("Redeploy — shop"));
        QCOMPARE(buttonTexts(view->tiles().at(1)), (QStringList{"Cancel", "Reject", "Approve"}));
    }

    void tileLines_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("threeLine");
        // Expected times come from the same formatter, so the texts follow its format and zone.
        const QString at = formatTimestamp(QDateTime::fromString("2026-12-01T10:00:00Z", Qt::ISODate));
        const QString later = formatTimestamp(QDateTime::fromString("2026-12-02T02:00:00Z", Qt::ISODate));
        // A missing requester reads as system. A scheduled request lists its context joined by
        // bullets plus a "runs" time, and scheduledFor is ignored for other statuses. A rejection
        // reads "rejected by" while other decisions read "decided by". The quoted comment and the
        // result message each add a line, and the tile is three-line once there are more than two
        // lines.
        QTest::newRow("no requester") << QByteArray(R"({"status":"pending_approval"})")
                                      << QStringList{"Pending approval", "requested by system " + at} << false;
        QTest::newRow("scheduled with context") << QByteArray(
            R"({"status":"scheduled","environment":"production","serverName":"edge-01",)"
            R"("changeRequest":"CR-7","requestedByEmail":"ann@x.io","scheduledFor":"2026-12-02T02:00:00Z"})")
                                                << QStringList{"Scheduled • production • edge-01 • CR-7",
                                                       "requested by ann@x.io " + at + " • runs " + later}
                                                << false;
        QTest::newRow("a time but not scheduled")
            << QByteArray(R"({"status":"executed","scheduledFor":"2026-12-02T02:00:00Z","decidedByEmail":"bo@x.io"})")
            << QStringList{"Executed", "requested by system " + at + " • decided by bo@x.io"} << false;
        QTest::newRow("rejected with comment")
            << QByteArray(R"({"status":"rejected","decidedByEmail":"bo@x.io","decisionComment":"not tonight"})")
            << QStringList{"Rejected", "requested by system " + at + " • rejected by bo@x.io", "“not tonight”"} << true;
        QTest::newRow("comment and result")
            << QByteArray(
                   R"({"status":"executed","decisionComment":"go","resultMessage":"Rollout of revision 4 started"})")
            << QStringList{"Executed", "requested by system " + at, "“go”", "Rollout of revision 4 started"} << true;
    }
    void tileLines()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, lines);
        QFETCH(bool, threeLine);
        // The required fields are filled so fromJson accepts the row; with no sourceName the title
        // ends right after the dash.
        Json o = Json::parse(json.toStdString());
        o["id"] = "r";
        o["deploymentId"] = "d";
        o["action"] = "redeploy";
        o["requestedAt"] = "2026-12-01T10:00:00Z";
        const DeploymentRequest r = DeploymentRequest::fromJson(o);
        QCOMPARE(RequestTile::subtitleLines(r), lines);
        RequestTile tile(r, {}, {});
        QCOMPARE(tile.isThreeLine(), threeLine);
        QCOMPARE(tile.title(), QStringLiteral("Redeploy — "));
    }
};

} // namespace tst_approvals

VORNICK_TEST_MAIN(tst_approvals, TestApprovals)
#include "tst_approvals.moc"
