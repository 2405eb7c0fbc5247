// The gated run of a change and the phase words and controls that the deployment screens share,
// driven against the fake control plane's redeploy route.
#include "api/api_client.h"
#include "api/deployments_api.h"
#include "fake_control_plane.h"
#include "screen_test.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/commit_lines.h"
#include "widgets/deployment_widgets.h"
#include "widgets/snack_bar.h"

#include "test_main.h"
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace tst_deployment_widgets {
namespace {

// Builds the 409 body the fake answers with when a run is gated. canOverride decides whether the
// dialog offers Override, and nextWindow adds the field that brings Schedule and a "Next window: "
// line. For example, refusal(false, true) leads to a dialog with only Cancel and Schedule.
FakeJson refusal(bool canOverride, bool nextWindow, const char* error = "outside the maintenance window")
{
    // outsideMaintenanceWindow is true in every body built here, so only the error text and the
    // two option flags vary between refusals.
    FakeJson body{{"error", error}, {"outsideMaintenanceWindow", true}, {"canOverride", canOverride}};
    if (nextWindow)
        body["nextWindow"] = "2024-05-03T22:00:00Z";
    return body;
}

// Success body; its revision 4 comes back both in the outcome and in the snack text "Rollout
// started (revision 4).".
const FakeJson started{{"deploymentId", "d1"}, {"status", "running"}, {"revision", 4}, {"message", ""}};

// Scans top-level widgets for a visible QDialog whose title matches exactly, and returns null when
// none is up. Callers poll it with QTRY_VERIFY because the dialog only appears after the fake's
// reply is processed by the event loop.
QDialog* gateDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w);
            d && d->isVisible() && d->windowTitle() == "Outside the maintenance window")
            return d;
    return nullptr;
}

// Keeps findChildren order, so comparing against a QStringList also checks the order of the
// buttons; buttons hidden relative to root are left out.
QStringList buttonTexts(QWidget* root)
{
    QStringList texts;
    for (QPushButton* b : root->findChildren<QPushButton*>())
        if (b->isVisibleTo(root))
            texts << b->text();
    return texts;
}

} // namespace

class TestDeploymentWidgets : public test::ScreenTest {
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    // Parent handed to runGatedAction. afterThePageClosed deletes it while a request is in flight
    // and sets it to null, then builds a new one under window before reusing it.
    QWidget* page = nullptr;

    // Wraps runGatedAction for deployment d1. The tests expect each answer in the gate dialog to
    // send a fresh request through the lambda with that answer's flag in GateOptions. The client
    // pointer is captured by value.
    QCoro::Task<std::optional<DeploymentActionOutcome>> redeploy(bool showOutcome = true)
    {
        ApiClient* c = client;
        return runGatedAction(
            page, [c](GateOptions gate) { return c->redeployDeployment(QStringLiteral("d1"), gate); },
            QStringLiteral("Failed to redeploy"), showOutcome);
    }

private slots:
    // The theme is applied once for the whole run, before any widget exists.
    void initTestCase() { AppTheme::apply(); }

    void init()
    {
        startFake();
        window = std::make_unique<QWidget>();
        window->resize(900, 600);
        page = new QWidget(window.get());
        // The window is shown and exposed so that isVisible, isVisibleTo and focus checks in the
        // tests reflect a real on-screen state.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        // Destroying the window also destroys page and any dialogs parented under it, before the
        // fake is torn down.
        window.reset();
        tearDown();
    }

    void successShowsTheOutcomeUnlessAskedNotTo()
    {
        fake->onJson("POST", "/api/deployments/{id}/redeploy", started);
        // With showOutcome false no snack bar appears. A first attempt with no gate answer sends
        // an empty JSON object as its body.
        auto outcome = test::await(redeploy(false));
        QVERIFY(outcome);
        QCOMPARE(outcome->revision, 4);
        QVERIFY(!SnackBar::current(window.get()));
        QCOMPARE(fake->last().body, QByteArray("{}"));

        // A pending_approval reply still counts as an outcome, and its snack joins "Waiting for
        // approval" with the server's message.
        fake->onJson("POST", "/api/deployments/{id}/redeploy",
            {{"deploymentId", "d1"}, {"status", "pending_approval"}, {"message", "needs a reviewer"}});
        QVERIFY(test::await(redeploy()));
        QCOMPARE(SnackBar::current(window.get())->text(), QStringLiteral("Waiting for approval — needs a reviewer"));
    }

    // Which answers the dialog offers follows the refusal.
    void gateDialogButtons_data()
    {
        QTest::addColumn<bool>("canOverride");
        QTest::addColumn<bool>("nextWindow");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("both") << true << true
                              << QStringList{"Cancel", "Override — run now", "Schedule for next window"};
        QTest::newRow("override only") << true << false << QStringList{"Cancel", "Override — run now"};
        QTest::newRow("window only") << false << true << QStringList{"Cancel", "Schedule for next window"};
        QTest::newRow("neither") << false << false << QStringList{"Cancel"};
    }
    void gateDialogButtons()
    {
        QFETCH(bool, canOverride);
        QFETCH(bool, nextWindow);
        QFETCH(QStringList, buttons);
        // The 409 status together with the refusal body is what makes the gated run open the
        // dialog instead of failing.
        fake->onJson("POST", "/api/deployments/{id}/redeploy", refusal(canOverride, nextWindow), 409);
        // The task is held without awaiting it, so the dialog can be inspected and answered while
        // the run waits.
        auto running = redeploy();
        QDialog* dialog = nullptr;
        // The doubled parentheses allow an assignment inside the macro, which retries until
        // gateDialog returns non-null.
        QTRY_VERIFY((dialog = gateDialog()));
        QCOMPARE(buttonTexts(dialog), buttons);
        const QString text = test::visibleTexts(dialog).join(QLatin1Char('|'));
        QVERIFY2(text.contains(QStringLiteral("outside the maintenance window.")), qPrintable(text));
        // The "Next window: " line is shown exactly when the refusal carries nextWindow.
        QCOMPARE(text.contains(QStringLiteral("Next window: ")), nextWindow);
        // Cancel sends nothing more and completes with nothing.
        test::button(dialog, QStringLiteral("Cancel"))->click();
        QVERIFY(!test::await(std::move(running)));
        // A count of 1 proves that Cancel sent no second request.
        QCOMPARE(fake->countOf("POST", "/api/deployments/{id}/redeploy"), 1);
    }

    // Override sends only its flag; a second refusal asks again with its own text; Schedule then runs.
    void answersRepeatTheRequestWithTheirFlag()
    {
        int calls = 0;
        // Serves three replies in order: a refusal offering both answers, a refusal that only
        // allows scheduling, and then success. The run ends after exactly three requests.
        fake->on("POST", "/api/deployments/{id}/redeploy", [&calls](const HttpRequest&, const auto&) {
            ++calls;
            if (calls == 1)
                return HttpResponse::json(409, refusal(true, true));
            if (calls == 2)
                return HttpResponse::json(409, refusal(false, true, "window closed for production"));
            return HttpResponse::json(200, started);
        });
        auto running = redeploy();
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = gateDialog()));
        test::button(dialog, QStringLiteral("Override — run now"))->click();
        QTRY_COMPARE(calls, 2);
        // The retried body carries only the override flag; the schedule flag is absent.
        QCOMPARE(fake->last().body, QByteArray(R"({"overrideMaintenanceWindow":true})"));
        // The second dialog shows the server's new error text followed by a period. Because
        // canOverride is false, the Override button must be gone.
        QTRY_VERIFY((dialog = gateDialog()) && test::showsText(dialog, "window closed for production.", true));
        QVERIFY(!test::button(dialog, QStringLiteral("Override — run now")));
        test::button(dialog, QStringLiteral("Schedule for next window"))->click();
        auto outcome = test::await(std::move(running));
        QVERIFY(outcome);
        // The third request carries only the schedule flag.
        QCOMPARE(fake->last().body, QByteArray(R"({"scheduleForMaintenanceWindow":true})"));
        QCOMPARE(SnackBar::current(window.get())->text(), QStringLiteral("Rollout started (revision 4)."));
    }

    // A refusal that answers after the page closed asks nothing; a failure still reaches the window.
    void afterThePageClosed()
    {
        // Holds the request unanswered so that page can be deleted while the request is still in
        // flight.
        auto held = fake->defer("POST", "/api/deployments/{id}/redeploy");
        auto running = redeploy();
        QTRY_VERIFY(held->pending());
        // Once page is gone, the released refusal must complete with no outcome and must open no
        // dialog.
        delete page;
        page = nullptr;
        held->release(HttpResponse::json(409, refusal(true, true)));
        QVERIFY(!test::await(std::move(running)));
        QVERIFY(!gateDialog());

        // The same held handle catches the second request, and pending() becomes true again once
        // that request arrives.
        page = new QWidget(window.get());
        running = redeploy();
        QTRY_VERIFY(held->pending());
        delete page;
        page = nullptr;
        // A 423 failure still shows its snack on window after page is deleted, formatted as the
        // failure prefix, a colon, and the server's error.
        held->release(HttpResponse::json(423, {{"error", "deployment is locked"}}));
        QVERIFY(!test::await(std::move(running)));
        QCOMPARE(SnackBar::current(window.get())->text(), QStringLiteral("Failed to redeploy: deployment is locked"));
    }

    void networkFailureShowsItsTextForm()
    {
        // A local address the test expects nothing to answer, so the request fails at the network
        // level rather than with an HTTP status.
        ApiClient unreachable(QStringLiteral("http://127.0.0.1:9"));
        auto outcome = test::await(runGatedAction(
            page, [&unreachable](GateOptions gate) { return unreachable.redeployDeployment("d1", gate); },
            QStringLiteral("Failed to redeploy")));
        QVERIFY(!outcome);
        const QString text = SnackBar::current(window.get())->text();
        // "Failed to redeploy: " is 20 characters long, so a size above 20 proves that some error
        // text follows the prefix.
        QVERIFY2(text.startsWith(QStringLiteral("Failed to redeploy: ")) && text.size() > 20, qPrintable(text));
    }

    // Only the exact lowercase phases listed get Healthy, Failed or Neutral. Everything else gets
    // Warning, including "succeeded", a capitalised "Running" and the empty string. The shown word
    // replaces underscores with spaces and capitalises the first character, so "_x" becomes " x",
    // since a leading space has no capital.
    void phaseWords_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<StatusTone>("tone");
        QTest::addColumn<QString>("shown");
        QTest::newRow("running") << "running" << StatusTone::Healthy << "Running";
        QTest::newRow("completed") << "completed" << StatusTone::Healthy << "Completed";
        QTest::newRow("rejected") << "rejected" << StatusTone::Failed << "Rejected";
        QTest::newRow("unknown") << "unknown" << StatusTone::Neutral << "Unknown";
        QTest::newRow("cancelled") << "cancelled" << StatusTone::Neutral << "Cancelled";
        QTest::newRow("pending_approval") << "pending_approval" << StatusTone::Warning << "Pending approval";
        QTest::newRow("succeeded") << "succeeded" << StatusTone::Warning << "Succeeded";
        QTest::newRow("capitalised") << "Running" << StatusTone::Warning << "Running";
        QTest::newRow("empty") << "" << StatusTone::Warning << "";
        QTest::newRow("leading underscore") << "_x" << StatusTone::Warning << " x";
    }
    void phaseWords()
    {
        QFETCH(QString, phase);
        QFETCH(StatusTone, tone);
        QFETCH(QString, shown);
        QCOMPARE(phaseTone(phase), tone);
        QCOMPARE(humanizePhase(phase), shown);
        // StatusChip must agree with both free functions for every row.
        StatusChip chip(phase);
        QCOMPARE(chip.label(), shown);
        QCOMPARE(chip.tone(), tone);
    }

    void healthBadge()
    {
        // An unknown health state with empty detail gets a tooltip identical to its label.
        HealthBadge unknown(QStringLiteral("unknown"), QString());
        QCOMPARE(unknown.label(), QStringLiteral("Health not verified"));
        QCOMPARE(unknown.iconColor(), QColor::fromRgba(0xFF8D98A5));
        QCOMPARE(unknown.toolTip(), QStringLiteral("Health not verified"));
        HealthBadge unhealthy(QStringLiteral("unhealthy"), QStringLiteral("probe <failed>"));
        QCOMPARE(unhealthy.label(), QStringLiteral("Unhealthy"));
        QCOMPARE(unhealthy.iconColor(), toneColor(StatusTone::Failed));
        // The detail is HTML-escaped in the tooltip, so the angle brackets appear as entities.
        QVERIFY(unhealthy.toolTip().contains(QStringLiteral("probe &lt;failed&gt;")));
        // "verifying" maps to the Warning tone colour.
        QCOMPARE(HealthBadge(QStringLiteral("verifying"), {}).iconColor(), toneColor(StatusTone::Warning));
    }

    // The comment is trimmed, may be empty, and is absent only when the prompt is cancelled.
    void commentPrompt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("press");
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::newRow("trimmed") << "  ship it \n"
                                 << "Approve" << std::optional<QString>("ship it");
        QTest::newRow("empty") << ""
                               << "Approve" << std::optional<QString>("");
        QTest::newRow("cancelled") << "no"
                                   << "Cancel" << std::optional<QString>();
    }
    void commentPrompt()
    {
        QFETCH(QString, typed);
        QFETCH(QString, press);
        QFETCH(std::optional<QString>, answer);
        auto asked = promptComment(page, QStringLiteral("Approve"), QStringLiteral("Approve: redeploy web"));
        QDialog* dialog = nullptr;
        // The prompt dialog is found among window's children, which shows it is parented under the
        // page's window.
        QTRY_VERIFY((dialog = window->findChild<QDialog*>()) && dialog->isVisible());
        auto* field = dialog->findChild<QPlainTextEdit*>(QStringLiteral("comment"));
        // The comment field takes focus when the prompt opens, so the user can type straight away.
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(field->accessibleName(), QStringLiteral("Comment (optional)"));
        field->setPlainText(typed);
        // The confirm button carries the label passed as the second argument, "Approve".
        test::button(dialog, press)->click();
        QCOMPARE(test::await(std::move(asked)), answer);
    }

    void destructivePromptIsRed()
    {
        // The fourth argument becomes the field's accessible name. The fifth, true, gives the
        // confirm button the "danger" role.
        auto asked = promptComment(page, QStringLiteral("Reject"), QStringLiteral("Reject: x"), "Reason", true);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = window->findChild<QDialog*>()) && dialog->isVisible());
        QCOMPARE(test::button(dialog, QStringLiteral("Reject"))->property("role").toString(), QStringLiteral("danger"));
        QCOMPARE(dialog->findChild<QPlainTextEdit*>()->accessibleName(), QStringLiteral("Reason"));
        // Rejecting the dialog, as Escape would, completes the prompt with no value.
        dialog->reject();
        QVERIFY(!test::await(std::move(asked)));
    }

    void commitLines()
    {
        // A time three hours back formats with the suffix " (3 h ago)".
        const QDateTime date = QDateTime::currentDateTimeUtc().addSecs(-3 * 3600);
        const QString when = formatWhen(date);
        QVERIFY2(when.endsWith(QStringLiteral(" (3 h ago)")), qPrintable(when));

        // With no hash and no commit, the line shows an em dash placeholder.
        CommitSummaryLine none(QStringLiteral("Deployed"), QString(), std::nullopt, std::nullopt);
        QVERIFY(test::showsText(&none, QStringLiteral("—")));
        CommitSummaryLine full(QStringLiteral("Latest"), QStringLiteral("3f2a9c1e7b5d"),
            GitCommit{.hash = "3f2a9c1e7b5d", .message = "fix the build", .author = "ana", .date = date}, date);
        // The hash is cut to seven characters: "3f2a9c1e7b5d" is shown as "3f2a9c1".
        QVERIFY(test::showsText(&full, QStringLiteral("3f2a9c1")));
        // The commit date and the deploy date are both formatted with formatWhen and joined by " ·
        // ".
        QVERIFY(test::showsText(&full, QStringLiteral("committed ") + when + QStringLiteral(" · deployed ") + when));

        // true adds the trailing note about older commits. The empty message is shown as "(no
        // message)" and the hash is cut to "abcdef0".
        CommitsBehindList list({GitCommit{.hash = "abcdef0123", .message = "", .author = "", .date = date}}, true,
            QStringLiteral("Not deployed yet"));
        QVERIFY(test::showsText(&list, QStringLiteral("abcdef0")));
        QVERIFY(test::showsText(&list, QStringLiteral("(no message)")));
        QVERIFY(test::showsText(&list, when));
        QVERIFY(test::showsText(&list, QStringLiteral("…and older commits not shown.")));
        // With false, the note is left out.
        CommitsBehindList complete({}, false, QStringLiteral("Not deployed yet"));
        QVERIFY(!test::showsText(&complete, QStringLiteral("…and older commits not shown.")));
    }

    void filterControls()
    {
        QStringList submitted;
        // The callback fires only on Return, not on every keystroke.
        FilterSearchField search(QStringLiteral("Search deployments"), [&](const QString& t) { submitted << t; });
        QTest::keyClicks(&search, QStringLiteral("web"));
        QVERIFY(submitted.isEmpty());
        QTest::keyClick(&search, Qt::Key_Return);
        QCOMPARE(submitted, QStringList{"web"});
        // The search field has a fixed width of 280.
        QCOMPARE(search.width(), 280);

        std::optional<QString> chosen = QStringLiteral("unset");
        // Arguments: the current value "test", the label of the catch-all entry, the value/label
        // options, the callback, and the width.
        FilterDropdown dropdown(
            QStringLiteral("test"), QStringLiteral("All environments"),
            {{"production", "Production"}, {"test", "Test"}}, [&](const auto& v) { chosen = v; }, 190);
        // A count of 3 is the catch-all entry plus two options. The current text shows the label
        // matching the value "test".
        QCOMPARE(dropdown.count(), 3);
        QCOMPARE(dropdown.currentText(), QStringLiteral("Test"));
        // Index 0 is the catch-all entry. In Qt, setCurrentIndex does not emit activated, so the
        // signal is emitted by hand; the callback then receives nullopt.
        dropdown.setCurrentIndex(0);
        emit dropdown.activated(0);
        QVERIFY(!chosen.has_value());
        // With no options only the catch-all entry remains, and value() is empty.
        FilterDropdown empty(std::nullopt, QStringLiteral("All"), {}, {}, 210);
        QCOMPARE(empty.count(), 1);
        QVERIFY(!empty.value());
    }
};

} // namespace tst_deployment_widgets

VORNICK_TEST_MAIN(tst_deployment_widgets, TestDeploymentWidgets)
#include "tst_deployment_widgets.moc"
