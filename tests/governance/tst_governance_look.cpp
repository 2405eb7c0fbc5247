// Renders the three governance sections, a policy dialog with two windows and its time picker to PNG
// so that their look can be checked by eye. Against the demo control plane:
//   VORNICK_LOOK_DIR=/tmp/look VORNICK_LOOK_CONTROL_PLANE=http://127.0.0.1:8080 build/dev/tests/tests_governance
//   tst_governance_look
// Without VORNICK_LOOK_CONTROL_PLANE a small scripted control plane stands in; without VORNICK_LOOK_DIR
// nothing is written and the test only checks that the sections fill in.
#include "api/api_client.h"
#include "fake_control_plane.h"
#include "features/governance/approvals_view.h"
#include "features/governance/audit_trail_view.h"
#include "features/governance/environment_policies_view.h"
#include "features/governance/governance_screen.h"
#include "features/governance/window_editor.h"
#include "look_support.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/page_navigator.h"
#include "widgets/segmented_buttons.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListView>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

namespace tst_governance_look {

namespace {

// Builds one deployment request with a fixed deployment, time, source, server and production
// environment, then lets `extra` add or override keys.
FakeJson request(const char* id, const char* action, const char* status, FakeJson extra)
{
    FakeJson r = {{"id", id}, {"deploymentId", "dep-1"}, {"action", action}, {"status", status},
        {"requestedAt", "2026-12-14T21:10:00Z"}, {"sourceName", "shop-web"}, {"serverName", "edge-01"},
        {"environment", "production"}};
    for (auto& [key, value] : extra.items())
        r[key] = value;
    return r;
}

} // namespace

// Grabs the governance sections as images at two window sizes. initTestCase scripts the fake only
// when openLookControlPlane returns true, so data from a configured control plane is left as it
// is.
class TestGovernanceLook : public test::LookTest {
    Q_OBJECT

    void script()
    {
        // There is one request per status (pending, scheduled, executed, rejected), so each tile
        // state appears in the approvals image.
        fake->onJson("GET", "/api/deployment-requests",
            FakeJson::array({request("r1", "redeploy", "pending_approval",
                                 {{"requestedByEmail", "sam@vornick.local"}, {"changeRequest", "CHG-1042"}}),
                request("r2", "scale", "scheduled",
                    {{"params", {{"service", "worker"}, {"replicas", 2}}}, {"scheduledFor", "2026-12-15T22:00:00Z"}}),
                request("r3", "rollback", "executed",
                    {{"params", {{"revision", 3}}}, {"requestedByEmail", "dana@vornick.local"},
                        {"decidedByEmail", "admin@vornick.local"}, {"decisionComment", "Go ahead"},
                        {"resultMessage", "Rollout of revision 5 started"}}),
                request("r4", "deploy", "rejected",
                    {{"decidedByEmail", "admin@vornick.local"}, {"decisionComment", "Not during the sale"}})}));
        // Production turns every rule on and has two windows; policyDialog opens it.
        fake->onJson("GET", "/api/environment-policies",
            FakeJson::array({{{"environment", "development"}},
                {{"environment", "staging"}, {"requireApproval", true},
                    {"maintenanceWindows", {{{"days", {2, 4}}, {"start", "09:00"}, {"end", "17:00"}}}}},
                {{"environment", "production"}, {"requireApproval", true}, {"allowSelfApproval", false},
                    {"requireChangeRequest", true}, {"requireRollbackPlan", true}, {"enforceMaintenanceWindow", true},
                    {"maintenanceWindows",
                        {{{"days", {1, 5}}, {"start", "22:00"}, {"end", "02:00"}},
                            {{"days", {6}}, {"start", "01:00"}, {"end", "05:00"}}}},
                    {"nextWindow", "2026-12-15T22:00:00Z"}}}));
        // The 100 events cycle through six entity types, one of them unknown. actorEmail is null
        // when i % 4 == 0, localSession is set when i % 5 == 1, and the summary is empty when i %
        // 7 == 0, so every row variant shows.
        const char* types[] = {"deployment", "compose_file", "environment", "user", "settings", "backup"};
        FakeJson events = FakeJson::array();
        for (int i = 0; i < 100; ++i)
            events.push_back({{"id", 1000 - i}, {"actorEmail", i % 4 ? FakeJson("dana@vornick.local") : FakeJson()},
                {"localSession", i % 5 == 1}, {"action", "deployment.redeploy"}, {"entityType", types[i % 6]},
                {"summary", i % 7 ? "Redeployed shop-web in production" : ""}, {"createdAt", "2026-12-14T21:10:00Z"}});
        fake->onJson("GET", "/api/audit-events", events);
    }

    // The screen is a child of the navigator, and the caller takes ownership of the navigator
    // through the reference.
    GovernanceScreen* openScreen(PageNavigator*& navigator, const QSize& size)
    {
        auto* screen = new GovernanceScreen(client.get(), true);
        navigator = new PageNavigator(screen);
        navigator->resize(size);
        navigator->show();
        return screen;
    }
    void save(QWidget* scene, const QString& name) { QVERIFY(test::saveLook(scene->grab(), name)); }

private slots:
    void initTestCase()
    {
        AppTheme::apply();
        if (test::openLookControlPlane(fake, client))
            script();
    }

    void sections_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024x700") << QSize(1024, 700);
        QTest::newRow("1440x900") << QSize(1440, 900);
    }
    void sections()
    {
        QFETCH(QSize, size);
        const QString tag = QTest::currentDataTag();
        PageNavigator* navigator = nullptr;
        GovernanceScreen* screen = openScreen(navigator, size);
        // Deleting the navigator also deletes the screen, even when a QVERIFY returns early.
        std::unique_ptr<PageNavigator> owner(navigator);
        QVERIFY(QTest::qWaitForWindowExposed(navigator));
        // "Recently decided" appearing means the approvals list has loaded before the grab.
        QTRY_VERIFY(test::showsText(screen, "Recently decided"));
        save(navigator, "governance-approvals-" + tag);
        // The focus ring a keyboard user sees on a row.
        QApplication::setActiveWindow(navigator);
        QList<RequestTile*> tiles = screen->findChildren<RequestTile*>();
        QVERIFY(!tiles.isEmpty());
        tiles.constFirst()->setFocus(Qt::TabFocusReason);
        save(navigator, "governance-approvals-focus-" + tag);

        screen->segments()->button("policies")->click();
        QTRY_VERIFY(test::showsText(screen, "Production"));
        save(navigator, "governance-environments-" + tag);

        // Switches segments by their keys, "policies" and then "audit".
        screen->segments()->button("audit")->click();
        AuditTrailView* audit = nullptr;
        QTRY_VERIFY((audit = screen->findChild<AuditTrailView*>()));
        QTRY_VERIFY(audit->model()->rowCount() > 0);
        // Waits for loading to finish so no loading footer ends up in the image.
        QTRY_VERIFY(!audit->isLoading());
        audit->list()->setFocus(Qt::TabFocusReason);
        // Focus on the list plus a current second row shows the selected and focused row look.
        audit->list()->setCurrentIndex(audit->model()->index(1));
        save(navigator, "governance-audit-" + tag);
    }

    // The production policy's dialog with its two windows, then the time picker over it.
    void policyDialog_data() { sections_data(); }
    void policyDialog()
    {
        QFETCH(QSize, size);
        const QString tag = QTest::currentDataTag();
        PageNavigator* navigator = nullptr;
        GovernanceScreen* screen = openScreen(navigator, size);
        std::unique_ptr<PageNavigator> owner(navigator);
        QVERIFY(QTest::qWaitForWindowExposed(navigator));
        screen->segments()->button("policies")->click();
        QTRY_VERIFY(test::showsText(screen, "Production"));
        QList<QToolButton*> edits = screen->findChildren<QToolButton*>();
        // Keeps only the edit buttons. With the scripted data the last card is production, the one
        // with two windows.
        edits.removeIf([](QToolButton* b) { return b->toolTip() != "Edit policy"; });
        QVERIFY(!edits.isEmpty());
        edits.constLast()->click();
        PolicyDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = screen->findChild<PolicyDialog*>()) && dialog->isVisible());
        QCOMPARE(dialog->windows().size(), size_t(2));
        QVERIFY(test::saveLook(dialog->grab(), "governance-policy-dialog-" + tag));
        auto* editor = dialog->findChild<WindowEditor*>();
        QTest::mouseClick(editor->fromField(), Qt::LeftButton);
        QTimeEdit* picker = nullptr;
        // The picker opens as a child of the dialog; its own window is grabbed next.
        QTRY_VERIFY((picker = dialog->findChild<QTimeEdit*>()) && picker->isVisible());
        QVERIFY(test::saveLook(picker->window()->grab(), "governance-time-picker-" + tag));
        // Closes the picker and rejects the dialog, so no window stays open into the next data
        // row.
        picker->window()->close();
        dialog->reject();
    }
};

} // namespace tst_governance_look

VORNICK_TEST_MAIN(tst_governance_look, TestGovernanceLook)
#include "tst_governance_look.moc"
