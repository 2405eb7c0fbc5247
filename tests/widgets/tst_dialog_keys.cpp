// Keys in dialogs: the one key rule over every kind of house dialog (where the focus opens, Return, Enter,
// Space and Esc on each kind of control), Return in a question whose caller deletes the dialog at once (the
// key handler that closed it must have returned first), and Esc or the close button on a form dialog
// whose request is still running.
#include "../databases/database_fixtures.h"
#include "../storage/storage_fixtures.h"
#include "api/api_client.h"
#include "features/containers/clone_rename_dialogs.h"
#include "features/containers/date_time_pickers.h"
#include "features/containers/schedule_dialog.h"
#include "features/databases/database_detail_screen.h"
#include "features/databases/maintenance_dialogs.h"
#include "features/databases/postgres_admin_screen.h"
#include "features/deployments/deploy_from_repository_dialog.h"
#include "features/images/image_admin_widgets.h"
#include "features/networks/network_dialogs.h"
#include "features/volumes/volume_detail_screen.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialog_foot.h"
#include "widgets/name_prompt_dialog.h"
#include "widgets/page_navigator.h"
#include "widgets/show_dialog.h"
#include "widgets/text_field.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace tst_dialog_keys {

namespace {

QDialog* shownDialog(const QString& name = {})
{
    return test::shownWindow<QDialog>(name);
}

// Common prefix of the Postgres administration endpoints for database d1; createDatabaseWithReturn
// appends each section name to it so every fake route shares one base.
const QString postgres = "/api/databases/d1/postgres/";

// Counts the times a window is activated.
class ActivationCount : public QObject {
public:
    // Installs itself as an event filter on the window. The tests keep it on the stack after the
    // window, so it is destroyed first and never outlives the widget it watches.
    explicit ActivationCount(QWidget* window) { window->installEventFilter(this); }
    // Number of WindowActivate events seen so far; it starts at zero so a test can wait for it to
    // rise above zero.
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The bool comparison converts to 0 or 1, so only activation events raise the count;
        // returning false lets every event still reach the window unchanged.
        count += event->type() == QEvent::WindowActivate;
        return false;
    }
};

// Runs a dialog's task to its end and keeps how it ended, described.
template <typename T, typename Describe>
QCoro::Task<void> describeEnd(QCoro::Task<T> shown, Describe describe, std::shared_ptr<std::optional<QString>> out)
{
    // Waits for the dialog's task, then stores the described answer. The shared_ptr keeps the
    // target alive while this coroutine is suspended, and tests poll has_value() to learn that the
    // dialog has ended.
    const T answer = co_await std::move(shown);
    *out = describe(answer);
}

QString resultText(int result)
{
    // Maps a dialog result to a word: Accepted gives "accepted", FormDialog::Cancelled gives
    // "cancelled", and any other value, Rejected included, gives "rejected".
    return result == QDialog::Accepted    ? QStringLiteral("accepted")
        : result == FormDialog::Cancelled ? QStringLiteral("cancelled")
                                          : QStringLiteral("rejected");
}

} // namespace

// Screen tests for keyboard handling. openKind builds each kind of dialog over a test window, and
// the slots below drive keys, clicks and focus against those dialogs and the fake server started
// in init().
class TestDialogKeys : public test::ScreenTest {
    Q_OBJECT

    // Opens one kind of house dialog over `window`; `ended` gets how it ended.
    QCoro::Task<void> openKind(const QString& kind, QWidget* window, std::shared_ptr<std::optional<QString>> ended)
    {
        // Each branch returns describeEnd over a different task type, so every kind reports its
        // end as one string that the key rows compare.
        if (kind == "form")
            return describeEnd(
                showScheduleDialog(window, client, "c1", "web", "s1"),
                [](std::optional<bool> saved) {
                    // Maps the schedule dialog's optional<bool>: nullopt becomes 0, giving
                    // "rejected"; true becomes 1, giving "accepted"; false becomes
                    // FormDialog::Cancelled, giving "cancelled".
                    return resultText(!saved ? 0 : *saved ? 1 : FormDialog::Cancelled);
                },
                ended);
        if (kind == "choices")
            return describeEnd(
                chooseOption(window, QStringLiteral("Permission"), {"read", "write", "none"}),
                [](std::optional<int> chosen) {
                    // The chosen index looks up the same three labels passed to chooseOption, so
                    // index 1 describes as "chose write".
                    return chosen ? QStringLiteral("chose ") + QStringList{"read", "write", "none"}.at(*chosen)
                                  : resultText(QDialog::Rejected);
                },
                ended);
        if (kind == "date")
            return describeEnd(
                pickDate(window, QStringLiteral("Show logs since"), QDate(2026, 3, 1), QDate(2026, 3, 20),
                    QDate(2026, 3, 10)),
                [](std::optional<QDate> day) {
                    // An accepted pick is written in ISO form, so keeping the start date the
                    // dialog opens on describes as "picked " followed by that date.
                    return day ? QStringLiteral("picked ") + day->toString(Qt::ISODate) : resultText(QDialog::Rejected);
                },
                ended);
        // Each kind from here on builds a plain QDialog pointer and shares the tail at the end of
        // this method; a kind not named below falls through to the plain "question" confirmation.
        QDialog* dialog = nullptr;
        // The deploy dialog fetches repository refs and servers after opening, so both routes are
        // faked before it is built. Its field therefore appears only after those replies arrive.
        if (kind == "late form") {
            // Its fields show once its choices have loaded, after it opened.
            fake->onJson("GET", "/api/git-repositories/{id}/refs",
                {{"branches", FakeJson::array({{{"name", "main"}, {"commit", "abc"}}})}, {"tags", FakeJson::array()}});
            fake->onJson("GET", "/api/servers", FakeJson::array());
            dialog = new DeployFromRepositoryDialog(client,
                GitRepository::fromJson(
                    {{"id", "r1"}, {"name", "shop"}, {"provider", "github"}, {"url", "https://git.example/shop.git"},
                        {"hasToken", false}, {"defaultBranch", "main"}, {"createdAt", "2026-12-01T10:00:00Z"}}),
                window);
        } else if (kind == "radios") {
            // A bare QDialog with two radio buttons and the house foot, wired by hand so Cancel
            // rejects and OK accepts. It tests the key rule on radios outside any house dialog
            // class.
            dialog = new QDialog(window);
            auto* layout = new QVBoxLayout(dialog);
            for (const char* label : {"Daily", "Weekly"})
                layout->addWidget(new QRadioButton(QString::fromLatin1(label), dialog));
            // Checks one radio so the group starts with a choice already made, as a real choice
            // group would.
            dialog->findChild<QRadioButton*>()->setChecked(true);
            const DialogFoot foot = dialogFoot(dialog, QStringLiteral("Cancel"), QStringLiteral("OK"));
            connect(foot.dismiss, &QPushButton::clicked, dialog, &QDialog::reject);
            connect(foot.confirm, &QPushButton::clicked, dialog, &QDialog::accept);
            layout->addLayout(foot.row);
        } else if (kind == "prompt")
            dialog = new NamePromptDialog(QStringLiteral("Clone volume"), QStringLiteral("New volume name"),
                QStringLiteral("pg-copy"), QStringLiteral("Clone"), 312, window);
        else if (kind == "destructive")
            dialog = new ConfirmDialog(QStringLiteral("Delete schedule?"), QStringLiteral("The schedule is removed."),
                QStringLiteral("Delete"), FootAction::Destroys, window);
        else if (kind == "irreversible")
            dialog = new ConfirmDialog(QStringLiteral("Restore this backup?"),
                QStringLiteral("This overwrites the current state of this deployment."), QStringLiteral("Restore"),
                FootAction::Irreversible, window);
        else
            dialog = new ConfirmDialog(QStringLiteral("Restart?"), QStringLiteral("The container restarts."),
                QStringLiteral("Restart"), FootAction::Confirms, window);
        // Every dialog built in this method is freed when it closes, and its int result is
        // described through resultText.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        return describeEnd(showDialog(dialog), resultText, ended);
    }

private slots:
    // Applies the app theme once for the whole run, so the dialogs are laid out and coloured as
    // they are in the app.
    void initTestCase() { AppTheme::apply(); }
    // Each test function starts with a fresh fake server and ends with tearDown, so routes and
    // request counts never carry over from one row to the next.
    void init() { startFake(); }
    void cleanup() { tearDown(); }

    // The caller reads the dialog and deletes it as soon as its answer is in, whatever closed it.
    void callerDeletesTheDialogAtOnce_data()
    {
        // A zero key means the confirm button is clicked instead of a key being sent.
        QTest::addColumn<int>("key"); // 0: a click on the confirm button
        QTest::addColumn<int>("expected");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(QDialog::Accepted);
        QTest::newRow("Esc") << int(Qt::Key_Escape) << int(QDialog::Rejected);
        QTest::newRow("click") << 0 << int(QDialog::Accepted);
    }
    void callerDeletesTheDialogAtOnce()
    {
        QFETCH(int, key);
        QFETCH(int, expected);
        QWidget window;
        window.resize(800, 600);
        window.show();
        // Held in a QPointer so the test can check at the end that the caller's delete really
        // destroyed the dialog.
        QPointer<NamePromptDialog> dialog = new NamePromptDialog(QStringLiteral("Clone volume"),
            QStringLiteral("New volume name"), QStringLiteral("pg-copy"), QStringLiteral("Clone"), 312, &window);
        struct Outcome {
            int result = -1;
            QString name;
            bool done = false;
        };
        auto outcome = std::make_shared<Outcome>();
        // Awaits the answer, reads the name, and deletes the dialog inside the continuation. This
        // only works if the key or click handler that closed the dialog has already unwound;
        // otherwise the delete would destroy the dialog beneath its own handler.
        auto ask = [](QPointer<NamePromptDialog> d, std::shared_ptr<Outcome> out) -> QCoro::Task<void> {
            auto shown = showDialog(d);
            out->result = co_await shown;
            // The QPointer turns null if the dialog is gone before its name can be read; in that
            // case an empty name makes the comparison at the end fail.
            out->name = d ? d->name() : QString();
            delete d.data();
            out->done = true;
        };
        auto asking = ask(dialog, outcome);
        QVERIFY(dialog->isVisible());
        QLineEdit* edit = test::field(dialog, "New volume name")->edit();
        // The surrounding spaces let the test check that name() trims its text: " pg-2 " is
        // expected back as "pg-2".
        edit->setText(QStringLiteral(" pg-2 "));
        if (key)
            QTest::keyClick(edit, Qt::Key(key));
        else
            test::button(dialog, "Clone")->click();
        // The answer arrives through the event loop, so the test polls until the coroutine has run
        // to its end.
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->result, expected);
        QCOMPARE(outcome->name, QStringLiteral("pg-2"));
        // This dialog lacks WA_DeleteOnClose, so only the delete in the coroutine can clear the
        // pointer.
        QVERIFY(dialog.isNull());
    }

    // The key rule, alike in every kind of house dialog: Return or Enter on a focused button presses it, as
    // Space does; a chip, segment or radio button is a choice, which Space makes and where Return runs the
    // default action, as it does elsewhere (for a question whose action takes something away, red or not,
    // Cancel); a list of choices takes Return on its focused item; a date picker takes it as OK; Esc
    // dismisses.
    void keyRule_data()
    {
        QTest::addColumn<QString>("kind");
        // "toggled" in the outcome column means Space flipped the focused button's check state
        // while the dialog stayed open.
        QTest::addColumn<QString>("focus"); // empty: where the dialog opened it; else a button's text, or "calendar"
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("outcome");
        const int ret = Qt::Key_Return;
        const int enter = Qt::Key_Enter;
        QTest::newRow("form, opened, Return") << "form"
                                              << "" << ret << "accepted";
        QTest::newRow("form, Cancel, Return") << "form"
                                              << "Cancel" << ret << "cancelled";
        QTest::newRow("form, day chip, Return") << "form"
                                                << "Sat" << ret << "accepted";
        QTest::newRow("form, day chip, Space") << "form"
                                               << "Sat" << int(Qt::Key_Space) << "toggled";
        QTest::newRow("form, segment, Return") << "form"
                                               << "Start" << ret << "accepted";
        QTest::newRow("form, segment, Space") << "form"
                                              << "Start" << int(Qt::Key_Space) << "toggled";
        QTest::newRow("radios, radio, Enter") << "radios"
                                              << "Weekly" << enter << "accepted";
        QTest::newRow("radios, radio, Space") << "radios"
                                              << "Weekly" << int(Qt::Key_Space) << "toggled";
        QTest::newRow("prompt, field, Enter") << "prompt"
                                              << "" << enter << "accepted";
        QTest::newRow("prompt, Cancel, Enter") << "prompt"
                                               << "Cancel" << enter << "rejected";
        // With no focus given, Return goes where the dialog placed the focus; for a destructive
        // question that is Cancel (see opensWithFocusInside), so the dialog is rejected.
        QTest::newRow("destructive, opened, Return") << "destructive"
                                                     << "" << ret << "rejected";
        // Once the focus is moved onto the Delete button itself, Return presses that button and
        // the dialog is accepted.
        QTest::newRow("destructive, Delete, Return") << "destructive"
                                                     << "Delete" << ret << "accepted";
        QTest::newRow("irreversible, opened, Return") << "irreversible"
                                                      << "" << ret << "rejected";
        QTest::newRow("irreversible, opened, Enter") << "irreversible"
                                                     << "" << enter << "rejected";
        QTest::newRow("irreversible, Restore, Return") << "irreversible"
                                                       << "Restore" << ret << "accepted";
        QTest::newRow("question, opened, Return") << "question"
                                                  << "" << ret << "accepted";
        // Space presses the focused Cancel button, so the dialog is rejected even though Return
        // would have accepted it.
        QTest::newRow("question, Cancel, Space") << "question"
                                                 << "Cancel" << int(Qt::Key_Space) << "rejected";
        QTest::newRow("choices, item, Return") << "choices"
                                               << "write" << ret << "chose write";
        // Return on the calendar acts as OK and keeps the date the picker opened on.
        QTest::newRow("date, calendar, Return") << "date"
                                                << "calendar" << ret << "picked 2026-03-10";
        QTest::newRow("date, calendar, Enter") << "date"
                                               << "calendar" << enter << "picked 2026-03-10";
        QTest::newRow("date, Cancel, Return") << "date"
                                              << "Cancel" << ret << "rejected";
        QTest::newRow("date, calendar, Esc") << "date"
                                             << "calendar" << int(Qt::Key_Escape) << "rejected";
    }
    void keyRule()
    {
        QFETCH(QString, kind);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(QString, outcome);
        // The schedule save answers 201 with an id, so an accepted form completes. The last line
        // of keyRule checks that a POST was sent only for accepted form rows.
        fake->onJson("POST", "/api/schedules", {{"id", "s9"}}, 201);
        QWidget window;
        window.resize(1000, 800);
        window.show();
        auto ended = std::make_shared<std::optional<QString>>();
        auto ending = openKind(kind, &window, ended);
        QDialog* dialog = nullptr;
        // Waits for the dialog to show and then become active, so the synthetic keys reach it
        // rather than the window behind it.
        QTRY_VERIFY((dialog = shownDialog()));
        QTRY_VERIFY(dialog->isActiveWindow());
        // TabFocusReason moves the focus the way tabbing would, so widgets that react to keyboard
        // focus behave as they do for a user.
        if (focus == "calendar")
            dialog->findChild<QCalendarWidget*>()->setFocus(Qt::TabFocusReason);
        else if (!focus.isEmpty())
            test::button(dialog, focus)->setFocus(Qt::TabFocusReason);
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused && dialog->isAncestorOf(focused));
        // chip is null when the focus is not a button, for example a field or the calendar;
        // wasChecked is then false and is only read in the toggled rows.
        auto* chip = qobject_cast<QAbstractButton*>(focused);
        const bool wasChecked = chip && chip->isChecked();
        // Keypad Enter is sent with KeypadModifier because that is how a real keypad press
        // arrives.
        QTest::keyClick(focused, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        // After a toggle the dialog must still be open; the test then rejects it by hand and
        // expects "rejected", so the shared checks below still apply.
        if (outcome == "toggled") {
            QCOMPARE(chip->isChecked(), !wasChecked);
            QVERIFY(dialog->isVisible());
            dialog->reject();
            outcome = "rejected";
        }
        QTRY_VERIFY2(ended->has_value(), "the dialog is still open");
        // The task is awaited before the window goes out of scope, so the coroutine never resumes
        // against a destroyed window.
        test::await(std::move(ending));
        QCOMPARE(ended->value_or("still open"), outcome);
        QCOMPARE(fake->countOf("POST", "/api/schedules"), kind == "form" && outcome == "accepted" ? 1 : 0);
    }

    // Every kind of dialog opens with the keyboard focus inside it: its first field, else its default button,
    // else its first control. When the window behind it is activated meanwhile (a window manager finishing
    // the click that opened the dialog), the activation comes back to the dialog, its focus where it was.
    void opensWithFocusInside_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("focused"); // a button's text, "field" or "calendar"
        QTest::newRow("form opening on a segment") << "form"
                                                   << "Stop";
        QTest::newRow("prompt") << "prompt"
                                << "field";
        QTest::newRow("form whose fields arrive later") << "late form"
                                                        << "field";
        QTest::newRow("destructive question") << "destructive"
                                              << "Cancel";
        QTest::newRow("irreversible question") << "irreversible"
                                               << "Cancel";
        QTest::newRow("question") << "question"
                                  << "Restart";
        QTest::newRow("choices") << "choices"
                                 << "read";
        QTest::newRow("date picker") << "date"
                                     << "calendar";
    }
    void opensWithFocusInside()
    {
        QFETCH(QString, kind);
        QFETCH(QString, focused);
        QWidget window;
        window.resize(1000, 800);
        window.show();
        // The window is made active before the dialog opens, as it would be after the click that
        // opens a dialog in the app.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto ended = std::make_shared<std::optional<QString>>();
        auto ending = openKind(kind, &window, ended);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog()));
        QTRY_VERIFY(dialog->isActiveWindow());
        QWidget* expected = nullptr;
        if (focused == "field")
            expected = dialog->findChild<QLineEdit*>();
        else if (focused == "calendar")
            expected = dialog->findChild<QCalendarWidget*>()->focusProxy();
        else
            expected = test::button(dialog, focused);
        QVERIFY(expected);
        // Polled because a late form focuses its field only after its data has loaded.
        QTRY_COMPARE(QApplication::focusWidget(), expected);

        // Activates the window behind the dialog, waits until that activation has really been
        // delivered, and then expects the dialog to take the activation back with its focus
        // unchanged.
        ActivationCount activated(&window);
        window.activateWindow();
        QTRY_VERIFY(activated.count > 0);
        QTRY_VERIFY(dialog->isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), expected);
        // The same when only the widgets took the window for active (as after a popup closed) while the
        // platform kept the dialog's.
        QApplication::setActiveWindow(&window);
        QTRY_VERIFY(dialog->isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), expected);
        dialog->reject();
        test::await(std::move(ending));
    }

    // A date picker's days outside its range, which cannot be picked, look disabled, also after a page turn.
    void datePickerDimsDaysItCannotPick()
    {
        QWidget window;
        window.resize(1000, 800);
        window.show();
        auto picking = pickDate(
            &window, QStringLiteral("Show logs since"), QDate(2026, 3, 5), QDate(2026, 4, 20), QDate(2026, 3, 10));
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog("datePicker")));
        auto* calendar = dialog->findChild<QCalendarWidget*>();
        // A disabled day is recognised by its text colour matching the palette's disabled text
        // colour.
        const QColor dim = calendar->palette().color(QPalette::Disabled, QPalette::Text);
        auto looksDisabled
            = [calendar, dim](QDate day) { return calendar->dateTextFormat(day).foreground().color() == dim; };
        // The day before the first allowed day is dimmed, and the first allowed day is not, so the
        // lower bound is inclusive.
        QVERIFY(looksDisabled(QDate(2026, 3, 4)));
        QVERIFY(!looksDisabled(QDate(2026, 3, 5)));
        QVERIFY(!looksDisabled(QDate(2026, 3, 31)));
        // Turning to the next month checks that the dimming also covers days on pages that were
        // not shown when the picker opened. The day after the last allowed day is dimmed, and the
        // last allowed day is not.
        calendar->setCurrentPage(2026, 4);
        QVERIFY(looksDisabled(QDate(2026, 4, 21)));
        QVERIFY(!looksDisabled(QDate(2026, 4, 20)));
        dialog->reject();
        // A rejected picker answers nullopt.
        QCOMPARE(test::await(std::move(picking)), std::nullopt);
    }

    // A dialog deleted on close stays readable right after the await, then goes; one destroyed while
    // open, or after it finished but before its caller ran, answers "dismissed".
    void lifetimeAroundTheAnswer()
    {
        QWidget window;
        window.show();
        auto* dialog = new NamePromptDialog(QStringLiteral("Name"), QStringLiteral("Name"), QStringLiteral("typed"),
            QStringLiteral("OK"), 200, &window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<NamePromptDialog> watch(dialog);
        auto readAfter = [](NamePromptDialog* d, QString* read) -> QCoro::Task<int> {
            // The dialog has WA_DeleteOnClose, yet it must still exist when the coroutine resumes,
            // so reading its name here is expected to work.
            const int result = co_await showDialog(d);
            *read = d->name(); // still alive here
            co_return result;
        };
        QString read;
        auto reading = readAfter(dialog, &read);
        dialog->accept();
        QCOMPARE(test::await(std::move(reading)), int(QDialog::Accepted));
        QCOMPARE(read, QStringLiteral("typed"));
        // The deferred deletion happens only later, in the event loop, so the test polls until the
        // pointer clears.
        QTRY_VERIFY(watch.isNull());

        auto* destroyed = new QDialog(&window);
        auto destroyedTask = showDialog(destroyed);
        // A dialog deleted while it is still open answers Rejected.
        delete destroyed;
        QCOMPARE(test::await(std::move(destroyedTask)), int(QDialog::Rejected));

        auto* late = new QDialog(&window);
        auto lateTask = showDialog(late);
        // It is accepted, but it is deleted before the awaiting code has run, so the answer is
        // still Rejected, not Accepted.
        late->accept();
        delete late;
        QCOMPARE(test::await(std::move(lateTask)), int(QDialog::Rejected));
    }

    // "Clone volume" on the volume page, confirmed with Return.
    void cloneVolumeWithReturn()
    {
        // Fakes the volume page's data and a clone reply of 201, so that confirming the dialog
        // completes the clone.
        fake->onJson("GET", "/api/servers/{sid}/volumes/{name}", storage::volume("s1", "edge", "pg", true));
        fake->onJson("POST", "/api/servers/{sid}/volumes/{name}/clone", {{"name", "pg-2"}}, 201);
        VolumeSummary v;
        v.serverId = "s1";
        v.serverName = "edge";
        v.name = "pg";
        auto* screen = push(new VolumeDetailScreen(client, v, true));
        QAbstractButton* clone = nullptr;
        QTRY_VERIFY((clone = test::button(screen, "Clone volume")));
        clone->click();
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog()));
        QLineEdit* edit = test::field(dialog, "New volume name")->edit();
        edit->setText(QStringLiteral("pg-2"));
        // Return in the name field confirms. The request body must carry the typed name as
        // "target", and the dialog must then close.
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE(fake->countOf("POST", "/api/servers/{sid}/volumes/{name}/clone"), 1);
        const QByteArray sent = fake->requestsTo("POST", "/api/servers/{sid}/volumes/{name}/clone").constFirst().body;
        QVERIFY2(FakeJson::parse(sent.toStdString()) == FakeJson({{"target", "pg-2"}}), sent.constData());
        QTRY_VERIFY(!shownDialog());
    }

    // "Create database" in the Postgres administration, confirmed with Return.
    void createDatabaseWithReturn()
    {
        fake->onJson("GET", postgres + "overview", {{"serverVersion", "16.4"}});
        fake->onJson("GET", postgres + "metrics", {{"transactionRate", 1.0}, {"storageGrowthBytes", 0}});
        fake->onJson("GET", postgres + "alerts", FakeJson::array());
        fake->onJson("GET", postgres + "sessions", FakeJson::array());
        fake->onJson("GET", postgres + "slow-queries", FakeJson::array());
        fake->onJson("GET", postgres + "sizes", {{"databases", FakeJson::array()}, {"tables", FakeJson::array()}});
        fake->onJson("POST", postgres + "databases", FakeJson::object(), 201);
        auto* screen
            = push(new PostgresAdminScreen(client, DatabaseInstance::fromJson(dbfix::instance("d1", "orders")), true));
        // Switches to the tab that holds the "Create database" button; the button is then awaited
        // until it is enabled, since it can stay disabled while the screen is still loading.
        screen->tabs()->setCurrentIndex(2);
        QAbstractButton* create = nullptr;
        QTRY_VERIFY((create = test::button(screen, "Create database")) && create->isEnabled());
        create->click();
        QDialog* dialog = nullptr;
        // The admin dialog is found by its object name, "adminAsk".
        QTRY_VERIFY((dialog = shownDialog("adminAsk")));
        QLineEdit* edit = test::field(dialog, "Database name")->edit();
        edit->setText(QStringLiteral("shop"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE(fake->countOf("POST", postgres + "databases"), 1);
        const QByteArray sent = fake->requestsTo("POST", postgres + "databases").constFirst().body;
        // Return in the field submits the typed name as the only key of the request body.
        QVERIFY2(FakeJson::parse(sent.toStdString()) == FakeJson({{"name", "shop"}}), sent.constData());
    }

    // Each dialog opens with its first field focused and has a default button, which Return in that
    // field clicks. A destructive confirmation declines on Return.
    void focusAndReturn_data()
    {
        QTest::addColumn<QString>("dialog");
        // An empty label marks a dialog without fields; Return is then sent to the dialog itself
        // and handled by its default button.
        QTest::addColumn<QString>("focused"); // the label of the focused field; empty: none has a field
        QTest::addColumn<QString>("defaultButton");
        QTest::addColumn<int>("onReturn");
        QTest::newRow("add registry") << "registry"
                                      << "Name"
                                      << "Add" << int(QDialog::Accepted);
        // The network row's onReturn value is not compared; its branch below checks instead that
        // the form refuses an empty name and stays open.
        QTest::newRow("create network") << "network"
                                        << "Name"
                                        << "Create" << int(QDialog::Rejected);
        QTest::newRow("change configuration") << "configure"
                                              << "Image version (same major version)"
                                              << "Apply" << int(QDialog::Accepted);
        QTest::newRow("question") << "confirm"
                                  << ""
                                  << "Confirm" << int(QDialog::Accepted);
        QTest::newRow("destructive question") << "delete"
                                              << ""
                                              << "Cancel" << int(QDialog::Rejected);
    }
    void focusAndReturn()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, focused);
        QFETCH(QString, defaultButton);
        QFETCH(int, onReturn);
        QWidget window;
        window.resize(1000, 800);
        window.show();
        // Each kind of dialog returns a different task type, so exactly one of these three
        // optionals is filled, and it decides which branch checks the answer.
        std::optional<QCoro::Task<int>> shown;
        std::optional<QCoro::Task<std::optional<ResourceEntries>>> configured;
        std::optional<QCoro::Task<bool>> created;
        if (dialog == "registry") {
            // The Name field is added first, so it is the field expected to hold the focus when
            // the dialog opens.
            auto* d = new AddFormDialog(QStringLiteral("Add registry"), &window);
            d->addField(QStringLiteral("Name"));
            d->addField(QStringLiteral("URL"));
            d->setAttribute(Qt::WA_DeleteOnClose);
            shown = showDialog(d);
        } else if (dialog == "network") {
            created = showCreateNetworkDialog(&window, client, QStringLiteral("s1"), QStringLiteral("edge"));
        } else if (dialog == "configure") {
            // The configure dialog is given its current values. The check at 552 reads the second
            // of them back as memoryMb, so Return must accept the values unchanged.
            configured = showConfigureDialog(&window, QStringLiteral("PostgreSQL"), true, {"16.4", "1024", "1", "20"});
        } else {
            const bool destructive = dialog == "delete";
            auto* d = new ConfirmDialog(destructive ? QStringLiteral("Delete schedule?") : QStringLiteral("Restart?"),
                QStringLiteral("A question."), destructive ? QStringLiteral("Delete") : QStringLiteral("Confirm"),
                destructive ? FootAction::Destroys : FootAction::Confirms, &window);
            d->setAttribute(Qt::WA_DeleteOnClose);
            shown = showDialog(d);
        }
        QDialog* open = nullptr;
        QTRY_VERIFY((open = shownDialog()));
        QPushButton* byDefault = nullptr;
        // Collects the button marked as default. The test requires one to exist and compares its
        // text with the row's expected label.
        for (QPushButton* b : open->findChildren<QPushButton*>())
            if (b->isDefault())
                byDefault = b;
        QVERIFY(byDefault);
        QCOMPARE(byDefault->text(), defaultButton);
        QWidget* focus = open->focusWidget();
        if (focused.isEmpty()) {
            QVERIFY(!qobject_cast<QLineEdit*>(focus));
            QTest::keyClick(open, Qt::Key_Return);
        } else {
            QCOMPARE(focus, test::field(open, focused)->edit());
            // Returning in an empty required field keeps the form open with its message.
            QTest::keyClick(focus, Qt::Key_Return);
        }
        if (created) {
            // The network's name is required: Return submits, the form refuses and stays, tall enough
            // that its message and fields keep their full height.
            QVERIFY(open->isVisible());
            QTRY_VERIFY(test::showsText(open, "Server and name are required", true));
            // The form must not have shrunk below its layout's height for its width once the error
            // message was added; otherwise the message or the fields would be clipped.
            QVERIFY2(open->height() >= open->layout()->totalHeightForWidth(open->width()),
                qPrintable(QStringLiteral("%1 < %2")
                               .arg(open->height())
                               .arg(open->layout()->totalHeightForWidth(open->width()))));
            // Rejecting the refused form makes the network task answer false.
            open->reject();
            QCOMPARE(test::await(std::move(*created)), false);
        } else if (configured) {
            const std::optional<ResourceEntries> entries = test::await(std::move(*configured));
            QCOMPARE(entries.has_value(), onReturn == QDialog::Accepted);
            QCOMPARE(entries->memoryMb, QStringLiteral("1024"));
        } else {
            QCOMPARE(test::await(std::move(*shown)), onReturn);
        }
    }

    // A confirmation shows its whole text, also under a title wider than the text column.
    void confirmationShowsItsWholeText_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("short title") << "Delete schedule?";
        QTest::newRow("wide title") << "Some settings aren't shown in Visual mode";
        QTest::newRow("title wider than a column")
            << "Some settings of this Compose file aren't shown in Visual mode and will be removed";
    }
    void confirmationShowsItsWholeText()
    {
        QFETCH(QString, title);
        QWidget window;
        window.resize(1024, 700);
        window.show();
        auto* dialog = new ConfirmDialog(title,
            QStringLiteral("Saving from Visual mode removes the settings it cannot show: build options, healthchecks "
                           "and extension fields. Comments in the file are removed too. Switch to YAML mode to keep "
                           "them, or save to drop them."),
            QStringLiteral("Save anyway"), FootAction::Destroys, &window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto shown = showDialog(dialog);
        QTRY_VERIFY(dialog->isVisible());
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            // Every label must be at least as tall as QLabel's own heightForWidth at its width,
            // and lie wholly inside the dialog, so no line of a long title or body is cut. The
            // call is qualified so that no subclass override changes the measure.
            QVERIFY2(label->height() >= label->QLabel::heightForWidth(label->width()),
                qPrintable(QStringLiteral("\"%1\": %2 < %3")
                               .arg(label->text().left(30))
                               .arg(label->height())
                               .arg(label->QLabel::heightForWidth(label->width()))));
            QVERIFY(dialog->rect().contains(QRect(label->mapTo(dialog, QPoint(0, 0)), label->size())));
        }
        dialog->reject();
        QCOMPARE(test::await(std::move(shown)), int(QDialog::Rejected));
    }

    // A bottom sheet dims the page behind it while it is open.
    void bottomSheetDimsThePage()
    {
        QWidget window;
        window.resize(1024, 700);
        window.show();
        // A point near the top of the window; its grey level is compared before the sheet opens,
        // while it is open, and after it closes.
        const QPoint probe(512, 100);
        const int before = qGray(window.grab().toImage().pixel(probe));
        auto* sheet = new QDialog(&window);
        sheet->setMinimumHeight(200);
        auto shown = showBottomSheet(sheet);
        QTRY_VERIFY(sheet->isVisible());
        const int dimmed = qGray(window.grab().toImage().pixel(probe));
        // The probe is expected to be darker while the sheet is open, and back to the same grey
        // level after it closes.
        QVERIFY2(dimmed < before, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(dimmed)));
        sheet->reject();
        QCOMPARE(test::await(std::move(shown)), int(QDialog::Rejected));
        QCOMPARE(qGray(window.grab().toImage().pixel(probe)), before);
        // The sheet has no WA_DeleteOnClose, so the test deletes it itself.
        delete sheet;
    }

    // Esc with a menu open on the database page closes the menu and leaves the page.
    void escClosesTheMenuOnly()
    {
        fake->onJson("GET", "/api/databases/d1", dbfix::detail(dbfix::instance("d1", "orders")));
        fake->onJson("GET", "/api/databases/d1/credentials", FakeJson::array());
        auto* page = push(new DatabaseDetailScreen(client, "d1", true));
        QTRY_COMPARE(navigator->depth(), 1);
        // The navigator window must be active for the synthetic Esc keys to go through normal
        // focus handling.
        navigator->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(navigator));
        QToolButton* actions = nullptr;
        QTRY_VERIFY((actions = page->findChild<QToolButton*>("databaseActions")) && actions->isVisible());
        actions->setFocus();
        QMenu* menu = actions->menu();
        // Opens the actions menu just below its button, as a click on the button would.
        menu->popup(actions->mapToGlobal(QPoint(0, actions->height())));
        QTRY_VERIFY(menu->isVisible());
        // Esc sent to the open menu must only close it: the navigator keeps depth 1 with this page
        // on top.
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(navigator->depth(), 1);
        QCOMPARE(navigator->top(), page);
        // With nothing open, Esc goes back.
        QTest::keyClick(actions, Qt::Key_Escape);
        QTRY_COMPARE(navigator->depth(), 0);
    }

    // While the rename runs, Esc and the window's close button leave the dialog open; the answer then
    // decides. A dialog that goes with its window meanwhile is left alone when the answer arrives.
    void busyFormDialogStaysOpen_data()
    {
        QTest::addColumn<QString>("ending"); // "renamed", "refused" or "window closed"
        QTest::newRow("renamed") << "renamed";
        QTest::newRow("refused") << "refused";
        QTest::newRow("window closed") << "window closed";
    }
    void busyFormDialogStaysOpen()
    {
        QFETCH(QString, ending);
        // Holds back the rename request so the dialog stays busy until the test releases a reply.
        auto held = fake->defer("POST", "/api/servers/{sid}/containers/{cid}/rename");
        auto window = std::make_unique<QWidget>();
        window->resize(800, 600);
        window->show();
        // The outer optional records whether the rename task has answered at all; the inner one is
        // the dialog's own answer.
        auto outcome = std::make_shared<std::optional<std::optional<bool>>>();
        auto rename = [](QWidget* context, ApiClient* api,
                          std::shared_ptr<std::optional<std::optional<bool>>> out) -> QCoro::Task<void> {
            auto shown = showRenameContainerDialog(context, api, "c1", "web", "s1");
            *out = co_await shown;
        };
        auto renaming = rename(window.get(), client, outcome);
        // The dialog is looked up right after the coroutine starts, so it must already be shown by
        // the time the coroutine first suspends.
        QPointer<ContainerNameDialog> dialog = window->findChild<ContainerNameDialog*>();
        QVERIFY(dialog && dialog->isVisible());
        dialog->nameField()->edit()->setText(QStringLiteral("web-2"));
        test::button(dialog, "Rename")->click();
        QTRY_VERIFY(held->pending());

        // While the request is held, both Esc and close() are ignored: the dialog stays visible,
        // Cancel is disabled, and no answer is given.
        QTest::keyClick(dialog, Qt::Key_Escape);
        dialog->close();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(!test::button(dialog, "Cancel")->isEnabled());
        QVERIFY(!outcome->has_value());

        if (ending == "window closed") {
            // Destroying the window destroys the dialog with it. The reply released afterwards
            // must not touch the gone dialog, and the task answers nullopt.
            window.reset();
            QVERIFY(dialog.isNull());
            held->release(HttpResponse::json(200, storage::opOk()));
            QTRY_VERIFY(outcome->has_value());
            QCOMPARE(**outcome, std::nullopt);
            return;
        }
        // The fake replies with success or with a "name taken" failure; success answers true and
        // then removes the dialog.
        held->release(HttpResponse::json(200, ending == "renamed" ? storage::opOk() : storage::opFail("name taken")));
        if (ending == "renamed") {
            QTRY_VERIFY(outcome->has_value());
            QCOMPARE(**outcome, std::optional(true));
            QTRY_VERIFY(dialog.isNull());
            return;
        }
        // On refusal the dialog shows the message, gives no answer yet and re-enables Cancel, so
        // Esc now works again and ends the task with nullopt.
        QTRY_VERIFY(test::showsText(dialog, "name taken"));
        QVERIFY(!outcome->has_value());
        QVERIFY(test::button(dialog, "Cancel")->isEnabled());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(outcome->has_value());
        QCOMPARE(**outcome, std::nullopt);
    }
};

} // namespace tst_dialog_keys

VORNICK_TEST_MAIN(tst_dialog_keys, TestDialogKeys)
#include "tst_dialog_keys.moc"
