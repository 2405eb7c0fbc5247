/*
 * Exercises the environment policy screens against the fake control plane: cards built from GET
 * /api/environment-policies, the JSON body that PolicyDialog PUTs on save, and the WindowEditor
 * time fields with their picker. A test opens either the full view, with or without manage rights,
 * or a dialog over a bare host widget. Either one is stored in `view`, so cleanup deletes it along
 * with the dialog it parents. Deferred responses hold a save in flight so the dialog can be
 * checked while it waits and after it fails. Data-driven cases pin the editor's UTC note and how a
 * field's text seeds the picker.
 */
#include "api/api_client.h"
#include "features/governance/environment_policies_view.h"
#include "features/governance/window_editor.h"
#include "models/formatters.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

namespace tst_environment_policies {

namespace {

// Starts from {"environment": name} and copies every key of `extra` over it, so a test can set any
// policy field.
FakeJson policy(const char* environment, FakeJson extra = FakeJson::object())
{
    FakeJson p = {{"environment", environment}};
    for (auto& [key, value] : extra.items())
        p[key] = value;
    return p;
}

// Days are listed 6 then 0 on purpose. The card shows them sorted as "Sun, Sat" and a save sends
// {0, 6}.
const FakeJson weekendWindow = {{"days", {6, 0}}, {"start", "02:00"}, {"end", "04:00"}};

// Searches from the top-level window, so dialogs and popups parented under root are found as well.
template <typename T> T* shown(QWidget* root)
{
    return test::shown<T>(root->window());
}

// Only visible buttons match, so a hidden button with the same text is skipped; returns null when
// nothing matches.
QPushButton* pushButton(QWidget* root, const QString& text)
{
    for (QPushButton* b : root->findChildren<QPushButton*>())
        if (b->isVisible() && b->text() == text)
            return b;
    return nullptr;
}

// Matches hidden checkboxes too, which lets tests ask whether a toggle is visible.
QCheckBox* toggle(QWidget* root, const QString& text)
{
    for (QCheckBox* b : root->findChildren<QCheckBox*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

class TestEnvironmentPolicies : public test::ScreenTest {
    Q_OBJECT

    QWidget* view = nullptr;

    // manage=false opens the read-only layout for viewers.
    EnvironmentPoliciesView* openView(bool manage = true)
    {
        auto* v = new EnvironmentPoliciesView(client, manage);
        view = v;
        v->resize(1024, 700);
        v->show();
        return v;
    }
    PolicyDialog* openDialog(const FakeJson& json)
    {
        auto* host = new QWidget;
        view = host;
        host->resize(1024, 700);
        host->show();
        // open() shows the dialog window-modal and returns at once, so the test goes on while it
        // is up.
        auto* dialog = new PolicyDialog(client, EnvironmentPolicy::fromJson(json), host);
        dialog->open();
        return dialog;
    }
    // Opens the picker of `field`, sets `time` (or cancels) and waits until the picker closed.
    void pickTime(WindowEditor* editor, QLineEdit* field, std::optional<QTime> time)
    {
        QTest::mouseClick(field, Qt::LeftButton);
        QTimeEdit* picker = nullptr;
        // Waits for a visible QTimeEdit anywhere in the editor's window, since the picker opens as
        // its own dialog.
        QTRY_VERIFY((picker = shown<QTimeEdit>(editor)));
        QDialog* dialog = qobject_cast<QDialog*>(picker->window());
        QVERIFY(test::showsText(dialog, "Time in UTC"));
        QCOMPARE(picker->displayFormat(), QStringLiteral("HH:mm"));
        // A QPointer turns null when the picker is destroyed, which is what the wait at the end of
        // this helper watches for.
        QPointer<QTimeEdit> watch(picker);
        if (time) {
            picker->setTime(*time);
            pushButton(dialog, "OK")->click();
        } else {
            pushButton(dialog, "Cancel")->click();
        }
        // The picker is deleted once its answer is written.
        QTRY_VERIFY(watch.isNull());
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init() { startFake(); }
    void cleanup()
    {
        delete view;
        view = nullptr;
        tearDown();
    }

    void cardsShowRulesWindowsAndStatus()
    {
        // Uses the same formatter as the card, so the expected "Next window" text follows its
        // format.
        const QString next = formatTimestamp(QDateTime::fromString("2026-12-19T02:00:00Z", Qt::ISODate));
        fake->onJson("GET", "/api/environment-policies",
            FakeJson::array({policy("development", {{"maintenanceWindows", {weekendWindow}}}),
                policy("staging",
                    {{"requireApproval", true}, {"enforceMaintenanceWindow", true}, {"inMaintenanceWindow", true},
                        {"maintenanceWindows", {weekendWindow}}}),
                policy("production",
                    {{"requireApproval", true}, {"allowSelfApproval", false}, {"requireChangeRequest", true},
                        {"enforceMaintenanceWindow", true}, {"nextWindow", "2026-12-19T02:00:00Z"}}),
                policy("test", {{"requireRollbackPlan", true}, {"enforceMaintenanceWindow", true}})}));
        auto* v = openView();
        QTRY_VERIFY(test::showsText(v, "Production"));
        const QStringList texts = test::visibleTexts(v);
        // Development has no flags and shows "No restrictions". Production's allowSelfApproval
        // false shows "Approval by another admin". Test enforces a window but has neither windows
        // nor nextWindow, so it shows "No upcoming window".
        for (const QString& text : QStringList{"Development", "No restrictions", "Window: Sun, Sat 02:00–04:00 UTC",
                 "Staging", "Approval required", "Maintenance window", "Inside a maintenance window now",
                 "Approval by another admin", "Change request required", "Next window: " + next, "Test",
                 "Rollback plan required", "No upcoming window"})
            QVERIFY2(texts.contains(text), qPrintable(text + " not in " + texts.join(" | ")));
        // A policy that enforces no window has no status line.
        QCOMPARE(v->findChildren<QLabel*>("windowStatus").size(), 3);
        // One edit button per card: four policies give four buttons.
        QCOMPARE(v->findChildren<QToolButton*>().size(), 4);
        QVERIFY(!texts.contains("Only admins can change environment policies."));
    }

    void viewersGetNoEditButtons()
    {
        fake->onJson("GET", "/api/environment-policies", FakeJson::array({policy("production")}));
        auto* v = openView(false);
        QTRY_VERIFY(test::showsText(v, "Only admins can change environment policies."));
        QVERIFY(v->findChildren<QToolButton*>().isEmpty());
    }

    void failedLoadShowsItsText()
    {
        // The load error is shown with its ApiException prefix and status.
        fake->onJson("GET", "/api/environment-policies", {{"error", "forbidden"}}, 403);
        auto* v = openView();
        QTRY_VERIFY(test::showsText(v, "Failed to load policies: ApiException(403): forbidden"));
    }

    // The dialog sends the whole policy: days sorted, times trimmed, a hidden self-approval switch
    // still sent, two added weekend windows, a window left without days.
    void savesTheWholePolicy()
    {
        // The PUT is answered with an empty 204.
        fake->on("PUT", "/api/environment-policies/staging", HttpResponse::empty(204));
        // The starting policy has approval on, self-approval off, and one window with unsorted
        // days and padded times.
        PolicyDialog* dialog = openDialog(policy("staging",
            {{"requireApproval", true}, {"allowSelfApproval", false},
                {"maintenanceWindows", {{{"days", {5, 1, 3}}, {"start", " 22:00"}, {"end", "02:00 "}}}}}));
        QVERIFY(test::showsText(dialog, "Staging policy"));
        QVERIFY(toggle(dialog, "Requesters may approve their own changes")->isVisible());
        // Turning approval off hides the self-approval switch, yet its false value is still sent.
        toggle(dialog, "Require approval")->click();
        QVERIFY(!toggle(dialog, "Requesters may approve their own changes")->isVisible());
        toggle(dialog, "Require a rollback plan")->click();
        // Each added window starts as days {0, 6}, 02:00–04:00, as the expected body shows.
        pushButton(dialog, "Add window")->click();
        pushButton(dialog, "Add window")->click();
        auto editors = dialog->findChildren<WindowEditor*>();
        QCOMPARE(editors.size(), 3);
        // Unchoose every day of the last window.
        editors.at(2)->dayChip(0)->click();
        editors.at(2)->dayChip(6)->click();
        pushButton(dialog, "Save")->click();
        QTRY_COMPARE(fake->countOf("PUT", "/api/environment-policies/staging"), 1);
        const FakeJson sent = fake->requestsTo("PUT", "/api/environment-policies/staging").constFirst().json();
        // The body has no "environment" key. Days are sorted (5,1,3 becomes 1,3,5), times are
        // trimmed, windows keep editor order, and the dayless window is still sent with an empty
        // array.
        QCOMPARE(sent,
            FakeJson({{"requireApproval", false}, {"allowSelfApproval", false}, {"requireChangeRequest", false},
                {"requireRollbackPlan", true}, {"enforceMaintenanceWindow", false},
                {"maintenanceWindows",
                    {{{"days", {1, 3, 5}}, {"start", "22:00"}, {"end", "02:00"}},
                        {{"days", {0, 6}}, {"start", "02:00"}, {"end", "04:00"}},
                        {{"days", FakeJson::array()}, {"start", "02:00"}, {"end", "04:00"}}}}}));
        // A 204 accepts the dialog.
        QTRY_COMPARE(dialog->result(), int(QDialog::Accepted));
    }

    void removedWindowIsNotSent()
    {
        fake->on("PUT", "/api/environment-policies/test", HttpResponse::empty(204));
        PolicyDialog* dialog = openDialog(policy("test", {{"maintenanceWindows", {weekendWindow}}}));
        QToolButton* remove = nullptr;
        // Takes the last button with this tooltip; the single window gives exactly one.
        for (QToolButton* b : dialog->findChildren<QToolButton*>())
            if (b->toolTip() == "Remove window")
                remove = b;
        QVERIFY(remove);
        remove->click();
        QTRY_VERIFY(dialog->findChildren<WindowEditor*>().isEmpty());
        // edited() already reflects the removal before anything is sent.
        QCOMPARE(dialog->edited().maintenanceWindows.size(), 0);
        pushButton(dialog, "Save")->click();
        QTRY_COMPARE(fake->countOf("PUT", "/api/environment-policies/test"), 1);
        // The key is sent as an empty array, not left out.
        QCOMPARE(fake->lastTo("PUT", "/api/environment-policies/test").json()["maintenanceWindows"], FakeJson::array());
    }

    // A refusal keeps the dialog open with every edit and "Save" enabled again.
    void refusedSaveKeepsTheEdits()
    {
        auto held = fake->defer("PUT", "/api/environment-policies/production");
        PolicyDialog* dialog = openDialog(policy("production"));
        toggle(dialog, "Require a change request reference")->click();
        pushButton(dialog, "Save")->click();
        QTRY_VERIFY(held->pending());
        // While the save is in flight, "Save" takes no press, so a second PUT cannot start.
        QVERIFY(!test::takesPress(pushButton(dialog, "Save")));
        held->release(HttpResponse::json(422, {{"error", "enforcing maintenance windows needs at least one window"}}));
        // Unlike the view's load error, the dialog shows only the server's message, without the
        // ApiException prefix.
        QTRY_COMPARE(dialog->error(), QStringLiteral("enforcing maintenance windows needs at least one window"));
        QVERIFY(dialog->isVisible());
        QVERIFY(pushButton(dialog, "Save")->isEnabled());
        QVERIFY(toggle(dialog, "Require a change request reference")->isChecked());
    }

    // A failed save shows its error in view, under a list of windows longer than the dialog, and the focus
    // stays on "Save" rather than jumping to a day chip of the first window.
    void failedSaveShowsInViewWithTheFocusOnSave()
    {
        // Six windows make the content taller than the dialog, so the error label starts outside
        // the scroll area's visible part.
        auto held = fake->defer("PUT", "/api/environment-policies/production");
        FakeJson windows = FakeJson::array();
        for (int i = 0; i < 6; ++i)
            windows.push_back(weekendWindow);
        PolicyDialog* dialog = openDialog(policy("production", {{"maintenanceWindows", windows}}));
        // The window must be active for the focus checks below to mean anything.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QPushButton* save = pushButton(dialog, "Save");
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(held->pending());
        QCOMPARE(QApplication::focusWidget(), save);
        // A plain-text 500 still has to produce a non-empty error.
        held->release(HttpResponse::text(500, "Connection closed"));
        QTRY_VERIFY(!dialog->error().isEmpty());
        QCOMPARE(QApplication::focusWidget(), save);
        auto* error = dialog->findChild<QLabel*>("policyError");
        // The error label's third ancestor is expected to be the scroll area. The cast gives null
        // if the nesting differs, and the next check then fails.
        auto* scroll = qobject_cast<QScrollArea*>(error->parentWidget()->parentWidget()->parentWidget());
        QVERIFY(scroll);
        QWidget* viewport = scroll->viewport();
        // The label's rectangle, mapped into the viewport, must lie fully inside it, so it has
        // been scrolled into view.
        QTRY_VERIFY(viewport->rect().contains(QRect(error->mapTo(viewport, QPoint()), error->size())));
    }

    void cancelSendsNothing()
    {
        fake->onJson("GET", "/api/environment-policies", FakeJson::array({policy("production")}));
        auto* v = openView();
        QToolButton* edit = nullptr;
        QTRY_VERIFY((edit = v->findChild<QToolButton*>()));
        QCOMPARE(edit->toolTip(), QStringLiteral("Edit policy"));
        edit->click();
        PolicyDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shown<PolicyDialog>(v)));
        toggle(dialog, "Require approval")->click();
        pushButton(dialog, "Cancel")->click();
        QTRY_VERIFY(!shown<PolicyDialog>(v));
        // No PUT and still only the first GET: cancelling neither saves nor reloads.
        QCOMPARE(fake->countOf("PUT", "/api/environment-policies/{env}"), 0);
        QCOMPARE(fake->countOf("GET", "/api/environment-policies"), 1);
    }

    void savedDialogReloadsTheList()
    {
        fake->onJson("GET", "/api/environment-policies", FakeJson::array({policy("production")}));
        fake->on("PUT", "/api/environment-policies/production", HttpResponse::empty(204));
        auto* v = openView();
        QToolButton* edit = nullptr;
        QTRY_VERIFY((edit = v->findChild<QToolButton*>()));
        edit->click();
        PolicyDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shown<PolicyDialog>(v)));
        pushButton(dialog, "Save")->click();
        // A second GET after the save shows that the list reloaded.
        QTRY_COMPARE(fake->countOf("GET", "/api/environment-policies"), 2);
    }

    void editorNote_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("note");
        QTest::newRow("same day") << "02:00"
                                  << "04:00"
                                  << "UTC";
        // An end earlier than the start ends the next day, for example 22:00 to 02:00.
        QTest::newRow("over midnight") << "22:00"
                                       << "02:00"
                                       << "UTC, ends the next day";
        // Equal times also count as ending the next day.
        QTest::newRow("equal") << "02:00"
                               << "02:00"
                               << "UTC, ends the next day";
    }
    void editorNote()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, note);
        // A draft is {days, start, end}; the editor gets no callbacks and no parent.
        WindowDraft draft{{1}, start, end};
        WindowEditor editor(&draft, {}, {});
        QCOMPARE(editor.note(), note);
    }

    // Where the picker starts for a field's text, and what a chosen time writes.
    void pickerStartsAndWrites_data()
    {
        // startOf reads the hour and minute the picker starts at.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("start");
        QTest::newRow("a time") << "22:30" << QTime(22, 30);
        // Missing minutes become 0, and minutes that are not numbers keep the hour. An hour that
        // does not parse or is out of range resets to 00:00, for example "24:00" and "99:99".
        QTest::newRow("no minutes") << "7" << QTime(7, 0);
        QTest::newRow("junk") << "soon" << QTime(0, 0);
        QTest::newRow("junk minutes") << "09:xx" << QTime(9, 0);
        QTest::newRow("hour out of range") << "24:00" << QTime(0, 0);
        QTest::newRow("both out of range") << "99:99" << QTime(0, 0);
    }
    void pickerStartsAndWrites()
    {
        QFETCH(QString, text);
        QFETCH(QTime, start);
        const auto [hour, minute] = WindowEditor::startOf(text);
        QCOMPARE(QTime(hour, minute), start);
    }

    void pickingWritesTwoDigitsAndCancelChangesNothing()
    {
        // The host is stored in `view`, so cleanup deletes it along with the editor.
        auto* host = new QWidget;
        view = host;
        WindowDraft draft{{6, 0}, "02:00", "04:00"};
        int changes = 0;
        // The first callback counts changes; the second is left empty.
        auto* editor = new WindowEditor(
            &draft, [&changes] { ++changes; }, {}, host);
        host->show();
        pickTime(editor, editor->fromField(), QTime(7, 5));
        // 7:05 is written zero-padded as "07:05" to both the field and the draft, with exactly one
        // change.
        QCOMPARE(editor->fromField()->text(), QStringLiteral("07:05"));
        QCOMPARE(draft.start, QStringLiteral("07:05"));
        QCOMPARE(changes, 1);
        // Cancelling leaves the field and the draft as they were and reports no change.
        pickTime(editor, editor->toField(), std::nullopt);
        QCOMPARE(editor->toField()->text(), QStringLiteral("04:00"));
        QCOMPARE(draft.end, QStringLiteral("04:00"));
        QCOMPARE(changes, 1);
        pickTime(editor, editor->toField(), QTime(1, 0));
        // An end of 01:00 is earlier than the 07:05 start, so the note switches to the next day.
        QCOMPARE(editor->note(), QStringLiteral("UTC, ends the next day"));
    }
};

} // namespace tst_environment_policies

VORNICK_TEST_MAIN(tst_environment_policies, TestEnvironmentPolicies)
#include "tst_environment_policies.moc"
