/*
 * Checks the user list screen, its row menus and the add, reset-password and change-password
 * dialogs against the fake server that `ScreenTest` starts before each test and tears down after
 * it. Each test registers its fake routes before building the screen or dialog, drives the
 * widgets, and then checks both what the widgets show and what requests the fake recorded. Many
 * checks use `QTRY_` because loads and answers arrive through the event loop. Data-driven tests
 * vary an action's answer or the typed text through `_data` tables.
 */
#include "api/api_client.h"
#include "features/users/add_user_dialog.h"
#include "features/users/change_password_dialog.h"
#include "features/users/reset_password_dialog.h"
#include "features/users/user_list_screen.h"
#include "features/users/user_row.h"
#include "screen_test.h"
#include "test_support.h"
#include "widgets/confirm_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/text_field.h"

#include "test_main.h"
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

namespace tst_user_accounts {

namespace {

// Every user gets the same `createdAt`, so all rows show the same joined date.
FakeJson user(const char* id, const char* email, const char* role)
{
    return {{"id", id}, {"email", email}, {"role", role}, {"createdAt", "2024-03-05T12:00:00Z"}};
}

FakeJson threeUsers()
{
    // The third user has an empty e-mail and a role of "owner", which the screen reads as an
    // unknown role.
    return FakeJson::array({user("u1", "me@x.io", "admin"), user("u2", "bob@x.io", "viewer"), user("u3", "", "owner")});
}

// Action texts are returned in menu order; when `disabled` is given, it also collects the texts of
// disabled actions.
QStringList menuItems(UserRow* row, QStringList* disabled = nullptr)
{
    QStringList out;
    for (QAction* a : row->menuButton()->menu()->actions()) {
        out << a->text();
        if (disabled && !a->isEnabled())
            *disabled << a->text();
    }
    return out;
}

QAction* menuAction(UserRow* row, const QString& text)
{
    // Callers trigger the result directly, so the text must exist in the menu.
    for (QAction* a : row->menuButton()->menu()->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

using test::field;

} // namespace

class TestUserAccounts : public test::ScreenTest {
    Q_OBJECT

    UserListScreen* makeList()
    {
        // "u1" is the signed-in user's id; the test expects its row to read "you" and to have
        // Delete disabled.
        auto* screen = new UserListScreen(client, QStringLiteral("u1"));
        screen->resize(900, 600);
        screen->show();
        return screen;
    }

private slots:
    void init() { startFake(); }
    void cleanup() { tearDown(); }

    void rowsShowRoleSelfAndDate()
    {
        fake->onJson("GET", "/api/users", threeUsers());
        std::unique_ptr<UserListScreen> screen(makeList());
        QTRY_COMPARE(screen->rows().size(), 3);
        QVERIFY(test::showsText(
            screen.get(), QStringLiteral("People who can sign in, and their roles. Admins can manage users.")));
        const QList<UserRow*> rows = screen->rows();
        // The expected date is the UTC timestamp converted to local time, so the check holds in
        // any time zone.
        const QString joined
            = QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC).toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));

        QVERIFY(test::showsText(rows[0], QStringLiteral("Admin  ·  you  ·  joined ") + joined));
        QVERIFY(test::showsText(rows[0], QStringLiteral("M")));
        QStringList disabled;
        QCOMPARE(menuItems(rows[0], &disabled),
            (QStringList{QStringLiteral("Make viewer"), QStringLiteral("Reset password"), QStringLiteral("Delete")}));
        QCOMPARE(disabled, QStringList{QStringLiteral("Delete")});

        QVERIFY(test::showsText(rows[1], QStringLiteral("Viewer  ·  joined ") + joined));
        disabled.clear();
        QCOMPARE(menuItems(rows[1], &disabled),
            (QStringList{QStringLiteral("Make admin"), QStringLiteral("Reset password"), QStringLiteral("Delete")}));
        QVERIFY(disabled.isEmpty());

        // An unknown role reads as Viewer and offers both role changes; an empty e-mail gets "?".
        QVERIFY(test::showsText(rows[2], QStringLiteral("Viewer  ·  joined ") + joined));
        QVERIFY(test::showsText(rows[2], QStringLiteral("?")));
        QCOMPARE(menuItems(rows[2]),
            (QStringList{QStringLiteral("Make admin"), QStringLiteral("Make viewer"), QStringLiteral("Reset password"),
                QStringLiteral("Delete")}));
    }

    void loadFailureOffersRetry()
    {
        // A 403 answer on the first load brings up the error state together with the access
        // message.
        fake->onJson("GET", "/api/users", {{"error", "x"}}, 403);
        std::unique_ptr<UserListScreen> screen(makeList());
        QTRY_VERIFY(test::showsText(screen.get(), QStringLiteral("Couldn't load users")));
        QVERIFY(test::showsText(screen.get(), QStringLiteral("You don't have access to this. Try signing in again.")));
        // The route is replaced before Retry is clicked, so the next load succeeds.
        fake->onJson("GET", "/api/users", threeUsers());
        test::button(screen.get(), QStringLiteral("Retry"))->click();
        QTRY_COMPARE(screen->rows().size(), 3);
    }

    // An action that worked is never reported as failed because the list then failed to load: the
    // list shows its own error state, the snack bar the action's outcome.
    void actionAndListAreReportedApart_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("actionStatus");
        QTest::addColumn<bool>("listFails");
        QTest::addColumn<QString>("snack");
        // An empty `snack` means no snack bar may be shown.
        QTest::newRow("role changed, list reloaded") << "Make admin" << 204 << false << "";
        QTest::newRow("role changed, list failed")
            << "Make admin" << 204 << true << "Role changed. The list could not be reloaded.";
        QTest::newRow("role change refused")
            << "Make admin" << 500 << false << "Failed to change role: ApiException(500): refused";
        QTest::newRow("user deleted, list reloaded") << "Delete" << 204 << false << "";
        QTest::newRow("user deleted, list failed")
            << "Delete" << 204 << true << "User deleted. The list could not be reloaded.";
        QTest::newRow("deletion refused")
            << "Delete" << 409 << false << "Failed to delete user: ApiException(409): refused";
    }
    void actionAndListAreReportedApart()
    {
        QFETCH(QString, action);
        QFETCH(int, actionStatus);
        QFETCH(bool, listFails);
        QFETCH(QString, snack);
        fake->onJson("GET", "/api/users", threeUsers());
        // A refusal's body "refused" ends up in the snack text after "ApiException(status): ".
        const HttpResponse answer
            = actionStatus == 204 ? HttpResponse::empty(204) : HttpResponse::text(actionStatus, "refused");
        // Both routes give the same answer, so this one answer serves whichever action the row
        // uses.
        fake->on("PATCH", "/api/users/{id}/role", answer);
        fake->on("DELETE", "/api/users/{id}", answer);
        std::unique_ptr<UserListScreen> screen(makeList());
        QTRY_COMPARE(screen->rows().size(), 3);
        // The failing route is set only after the first load succeeded, so only the reload fails.
        if (listFails)
            fake->on("GET", "/api/users", HttpResponse::text(500, "db down"));
        // The load count is taken now, so later checks can count just the reloads the action
        // causes.
        const int loads = fake->countOf("GET", "/api/users");
        // Guarding row 1 with a `QPointer` shows whether a reload rebuilt the rows: the old widget
        // becomes null once it is destroyed.
        QPointer<UserRow> shownRow = screen->rows()[1];

        menuAction(shownRow, action)->trigger();
        if (action == "Delete") {
            // Delete goes through a confirmation, and only its Delete button sends the request.
            QTRY_VERIFY(test::shown<ConfirmDialog>(screen.get()));
            test::button(test::shown<ConfirmDialog>(screen.get()), QStringLiteral("Delete"))->click();
        }
        if (actionStatus == 204) {
            // The reload's answer was shown: the error state, or rows made afresh.
            if (listFails)
                QTRY_VERIFY(test::showsText(screen.get(), QStringLiteral("Couldn't load users")));
            else
                QTRY_VERIFY(shownRow.isNull() && screen->rows().size() == 3);
            // A successful action causes exactly one reload.
            QCOMPARE(fake->countOf("GET", "/api/users"), loads + 1);
        } else {
            QTRY_VERIFY(SnackBar::current(screen.get()));
            // A refused action reloads nothing and leaves the list's error state hidden.
            QCOMPARE(fake->countOf("GET", "/api/users"), loads);
            QVERIFY(!test::showsText(screen.get(), QStringLiteral("Couldn't load users")));
        }
        if (snack.isEmpty()) {
            // This is checked at once; on success the reload's result was already waited for
            // above.
            QVERIFY(!SnackBar::current(screen.get()));
        } else {
            QTRY_VERIFY(SnackBar::current(screen.get()));
            QCOMPARE(SnackBar::current(screen.get())->text(), snack);
        }
        // `constFirst` expects one request to have been recorded; its target shows the row's id in
        // place of `{id}`, which is u2 for row 1.
        const QByteArray target = action == "Delete"
            ? fake->requestsTo("DELETE", "/api/users/{id}").constFirst().target
            : fake->requestsTo("PATCH", "/api/users/{id}/role").constFirst().target;
        QCOMPARE(target, action == "Delete" ? QByteArray("/api/users/u2") : QByteArray("/api/users/u2/role"));
    }

    // A row without an id sends nothing: the request is refused before it leaves, and the action
    // shows that as its failure.
    void aRowWithoutAnIdSendsNothing()
    {
        // The second user has an empty id, so any action on its row has no id to send.
        fake->onJson(
            "GET", "/api/users", FakeJson::array({user("u1", "me@x.io", "admin"), user("", "x@x.io", "viewer")}));
        fake->on("PATCH", "/api/users/{id}/role", HttpResponse::empty(204));
        std::unique_ptr<UserListScreen> screen(makeList());
        QTRY_COMPARE(screen->rows().size(), 2);
        menuAction(screen->rows()[1], QStringLiteral("Make admin"))->trigger();
        QTRY_VERIFY(SnackBar::current(screen.get()));
        QCOMPARE(SnackBar::current(screen.get())->text(),
            QStringLiteral("Failed to change role: Refused a request that needs an id it does not have"));
        // Only the list loads reached the fake; the role change never left the client.
        for (const HttpRequest& request : fake->requests)
            QCOMPARE(request.method, QByteArray("GET"));
    }

    void deleteAsksFirst()
    {
        // The test has three phases: Cancel sends nothing, a confirmed delete sends and reloads,
        // and a 409 answer lands in the snack bar.
        fake->onJson("GET", "/api/users", threeUsers());
        fake->on("DELETE", "/api/users/{id}", HttpResponse::empty(204));
        std::unique_ptr<UserListScreen> screen(makeList());
        QTRY_COMPARE(screen->rows().size(), 3);

        menuAction(screen->rows()[1], QStringLiteral("Delete"))->trigger();
        QTRY_VERIFY(test::shown<ConfirmDialog>(screen.get()));
        ConfirmDialog* confirm = test::shown<ConfirmDialog>(screen.get());
        QVERIFY(test::showsText(confirm, QStringLiteral("Delete bob@x.io? This cannot be undone.")));
        test::button(confirm, QStringLiteral("Cancel"))->click();
        QTRY_VERIFY(!test::shown<ConfirmDialog>(screen.get()));
        QCOMPARE(fake->countOf("DELETE", "/api/users/{id}"), 0);

        const int loads = fake->countOf("GET", "/api/users");
        menuAction(screen->rows()[1], QStringLiteral("Delete"))->trigger();
        QTRY_VERIFY(test::shown<ConfirmDialog>(screen.get()));
        test::button(test::shown<ConfirmDialog>(screen.get()), QStringLiteral("Delete"))->click();
        QTRY_COMPARE(fake->countOf("GET", "/api/users"), loads + 1);
        QCOMPARE(fake->requestsTo("DELETE", "/api/users/{id}").constFirst().target, QByteArray("/api/users/u2"));

        // The reload answered with the same three users, so row 1 is the same user again; this
        // time the delete is refused.
        fake->on("DELETE", "/api/users/{id}", HttpResponse::text(409, "last admin"));
        menuAction(screen->rows()[1], QStringLiteral("Delete"))->trigger();
        QTRY_VERIFY(test::shown<ConfirmDialog>(screen.get()));
        test::button(test::shown<ConfirmDialog>(screen.get()), QStringLiteral("Delete"))->click();
        QTRY_VERIFY(SnackBar::current(screen.get()));
        QCOMPARE(SnackBar::current(screen.get())->text(),
            QStringLiteral("Failed to delete user: ApiException(409): last admin"));
    }

    void addDialogReloadsOnlyAfterCreating()
    {
        fake->onJson("GET", "/api/users", threeUsers());
        fake->on("POST", "/api/users", HttpResponse::empty(201));
        std::unique_ptr<UserListScreen> screen(makeList());
        QTRY_COMPARE(screen->rows().size(), 3);
        const int loads = fake->countOf("GET", "/api/users");

        test::button(screen.get(), QStringLiteral("Add user"))->click();
        QTRY_VERIFY(test::shown<AddUserDialog>(screen.get()));
        test::button(test::shown<AddUserDialog>(screen.get()), QStringLiteral("Cancel"))->click();
        QTRY_VERIFY(!test::shown<AddUserDialog>(screen.get()));
        // Running events once gives any reload a chance to be sent before the count is compared.
        QCoreApplication::processEvents();
        QCOMPARE(fake->countOf("GET", "/api/users"), loads);

        test::button(screen.get(), QStringLiteral("Add user"))->click();
        QTRY_VERIFY(test::shown<AddUserDialog>(screen.get()));
        AddUserDialog* add = test::shown<AddUserDialog>(screen.get());
        QCOMPARE(add->findChild<QComboBox*>(QStringLiteral("role"))->currentText(), QStringLiteral("Viewer"));
        // The e-mail is typed with spaces around it and the password with spaces inside and
        // around; the sent body shows the e-mail trimmed and the password kept as typed.
        QTest::keyClicks(field(add, QStringLiteral("Email"))->edit(), QStringLiteral("  new@x.io "));
        QTest::keyClicks(field(add, QStringLiteral("Password"))->edit(), QStringLiteral(" pass word "));
        test::button(add, QStringLiteral("Create"))->click();
        QTRY_COMPARE(fake->countOf("GET", "/api/users"), loads + 1);
        QCOMPARE(fake->requestsTo("POST", "/api/users").constFirst().body,
            QByteArray(R"({"email":"new@x.io","password":" pass word ","role":"viewer"})"));
    }

    // Each dialog: what is typed, what the form says, and what is sent.
    void dialogs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("typed");  // one text per field, in order
        QTest::addColumn<QStringList>("errors"); // one per field ("" for none)
        QTest::addColumn<QByteArray>("body");    // empty: nothing sent

        // In the add dialog an e-mail of only spaces passes "Required" and is sent trimmed to
        // empty. Password length counts spaces: 8 spaces pass, while 7 characters fail.
        QTest::newRow("add: empty") << "add" << QStringList{"", ""} << QStringList{"Required", "At least 8 characters"}
                                    << QByteArray();
        QTest::newRow("add: blank e-mail counts as filled")
            << "add" << QStringList{"   ", "12345678"} << QStringList{"", ""}
            << QByteArray(R"({"email":"","password":"12345678","role":"viewer"})");
        QTest::newRow("reset: 7 characters")
            << "reset" << QStringList{"1234567"} << QStringList{"At least 8 characters"} << QByteArray();
        QTest::newRow("reset: 8 spaces") << "reset" << QStringList{"        "} << QStringList{""}
                                         << QByteArray(R"({"password":"        "})");
        QTest::newRow("change: empty current")
            << "change" << QStringList{"", "longenough"} << QStringList{"Required", ""} << QByteArray();
        QTest::newRow("change: short new")
            << "change" << QStringList{"old", "short"} << QStringList{"", "At least 8 characters"} << QByteArray();
        QTest::newRow("change: ok") << "change" << QStringList{" old ", "new pass "} << QStringList{"", ""}
                                    << QByteArray(R"({"currentPassword":" old ","newPassword":"new pass "})");
    }
    void dialogs()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, errors);
        QFETCH(QByteArray, body);
        fake->on("POST", "/api/users", HttpResponse::empty(201));
        fake->on("POST", "/api/users/{id}/reset-password", HttpResponse::empty(204));
        fake->on("POST", "/api/auth/change-password", HttpResponse::empty(204));

        // The owner lives on the stack and parents the dialog, so the dialog is destroyed when the
        // test returns.
        QWidget owner;
        owner.show();
        QDialog* dialog = nullptr;
        QStringList labels;
        QString submit;
        if (kind == QLatin1String("add")) {
            dialog = new AddUserDialog(client, &owner);
            labels = {QStringLiteral("Email"), QStringLiteral("Password")};
            submit = QStringLiteral("Create");
        } else if (kind == QLatin1String("reset")) {
            dialog = new ResetPasswordDialog(client, AppUser{"u2", "bob@x.io", "viewer", {}}, &owner);
            labels = {QStringLiteral("New password")};
            submit = QStringLiteral("Reset");
        } else {
            dialog = new ChangePasswordDialog(client, &owner);
            labels = {QStringLiteral("Current password"), QStringLiteral("New password")};
            submit = QStringLiteral("Change");
        }
        dialog->open();
        // Text i is typed into field i, so each row's `typed` list needs at least one entry per
        // field of its dialog.
        for (int i = 0; i < labels.size(); ++i)
            QTest::keyClicks(field(dialog, labels[i])->edit(), typed[i]);
        test::button(dialog, submit)->click();
        // An empty `body` means the form refused locally: each field shows its error, nothing was
        // sent, and the dialog stays open.
        if (body.isEmpty()) {
            for (int i = 0; i < labels.size(); ++i)
                QCOMPARE(field(dialog, labels[i])->error().value_or(QString()), errors[i]);
            QCoreApplication::processEvents();
            QCOMPARE(fake->requests.size(), 0);
            QVERIFY(dialog->isVisible());
            return;
        }
        // The dialog accepts only after the fake's answer arrives, so the test waits for it.
        QTRY_COMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(fake->last().body, body);
    }

    void failuresStayInTheDialog_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("add") << "add"
                             << "Failed to create user: ApiException(409): exists";
        QTest::newRow("reset") << "reset"
                               << "Failed to reset password: ApiException(409): exists";
        QTest::newRow("change") << "change"
                                << "Failed to change password: ApiException(409): exists";
    }
    void failuresStayInTheDialog()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        // Every request under /api/ is held until released, so the test can look at the dialog
        // while it is busy.
        auto held = fake->defer("*", "/api/*");
        QWidget owner;
        owner.show();
        QDialog* dialog = nullptr;
        QString submit;
        if (kind == QLatin1String("add")) {
            dialog = new AddUserDialog(client, &owner);
            QTest::keyClicks(field(dialog, QStringLiteral("Email"))->edit(), QStringLiteral("a@b.c"));
            QTest::keyClicks(field(dialog, QStringLiteral("Password"))->edit(), QStringLiteral("12345678"));
            submit = QStringLiteral("Create");
        } else if (kind == QLatin1String("reset")) {
            dialog = new ResetPasswordDialog(client, AppUser{"u2", "bob@x.io", "viewer", {}}, &owner);
            QVERIFY(test::showsText(dialog, QStringLiteral("Reset password for bob@x.io")));
            QTest::keyClicks(field(dialog, QStringLiteral("New password"))->edit(), QStringLiteral("12345678"));
            submit = QStringLiteral("Reset");
        } else {
            dialog = new ChangePasswordDialog(client, &owner);
            QTest::keyClicks(field(dialog, QStringLiteral("Current password"))->edit(), QStringLiteral("old"));
            QTest::keyClicks(field(dialog, QStringLiteral("New password"))->edit(), QStringLiteral("12345678"));
            submit = QStringLiteral("Change");
        }
        dialog->open();
        QAbstractButton* submitButton = test::button(dialog, submit);
        submitButton->click();
        // `pending` becomes true once the held request has reached the fake.
        QTRY_VERIFY(held->pending());
        // Busy: neither button takes a press and the label gives way to the progress indicator.
        QVERIFY(!test::button(dialog, QStringLiteral("Cancel"))->isEnabled());
        QVERIFY(!test::takesPress(submitButton));
        QVERIFY(submitButton->text().isEmpty());
        // The 409 answer's body "exists" appears in the dialog's error after the action's own
        // prefix.
        held->release(HttpResponse::text(409, "exists"));
        QTRY_COMPARE(test::dialogError(dialog), expected);
        // After the failure the dialog is still open, with Cancel enabled again and the submit
        // label back.
        QVERIFY(dialog->isVisible());
        QVERIFY(test::button(dialog, QStringLiteral("Cancel"))->isEnabled());
        QCOMPARE(submitButton->text(), submit);
    }
};

} // namespace tst_user_accounts

// Registers the class as "tst_user_accounts"; the test program runs it when given that name as its
// first argument.
VORNICK_TEST_MAIN(tst_user_accounts, TestUserAccounts)
#include "tst_user_accounts.moc"
