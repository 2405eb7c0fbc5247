/*
 * Tests the credential rows of the database detail screen. They cover which controls and menu
 * entries a row shows for each admin flag, right and credential kind; revealing, hiding and
 * copying with the 30 s hide timer; rotation, including the dialog that keeps a new password the
 * vault failed to store; temporary logins; one-time download; and revoke. A Qt message handler
 * stays installed for the whole run and records every log line, and cleanup fails any test whose
 * logs or last snack bar contain either test password. init serves a default instance, a single
 * credential c1, and a reveal answer for any secret id. Dialogs are found by object name among the
 * visible dialogs of the page's window.
 */
#include "api/api_client.h"
#include "database_fixtures.h"
#include "features/databases/credential_dialogs.h"
#include "features/databases/credential_row.h"
#include "features/databases/credentials_card.h"
#include "features/databases/database_detail_screen.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/page_navigator.h"
#include "widgets/snack_bar.h"
#include "widgets/status_pill.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace tst_database_credentials {

using namespace dbfix;

namespace {

// Both values are fixed so cleanup can search every log line and snack text for them.
const QString secret = QStringLiteral("s3cr3t-Value-9f8e7d");
const QString rotated = QStringLiteral("n3w-Rotated-Pass-42");

// Every message logged while a test runs, to prove that no secret is ever written to a log.
QStringList logged;
// The handler that was installed before, kept so messages still reach it and so cleanupTestCase
// can put it back.
QtMessageHandler previousHandler = nullptr;
void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Each message is recorded before it is passed on, so lines that the previous handler would
    // drop are still checked.
    logged << message;
    if (previousHandler)
        previousHandler(type, context, message);
}

void fire(QTimer* timer)
{
    // Invoking the timer's timeout signal directly runs the 30 s hide at once instead of waiting
    // for it; the QVERIFY fails if the signal cannot be invoked.
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
}

QDialog* waitDialog(QWidget* root, const QString& name)
{
    QDialog* found = nullptr;
    (void)QTest::qWaitFor([&] {
        // The search starts from the page's window, not the page, and if several visible dialogs
        // share the name the last one listed wins.
        for (QDialog* d : root->window()->findChildren<QDialog*>(name))
            if (d->isVisible())
                found = d;
        return found != nullptr;
    });
    return found;
}

QString menuSummary(CredentialRow* row)
{
    QStringList out;
    // Builds the format used by the visibility table: values joined by commas, each disabled one
    // prefixed with "-". For example, "-download,rotate,share" means download is present but
    // disabled.
    for (const auto& item : row->menuItems())
        out << (item.enabled ? "" : "-") + item.value;
    return out.join(',');
}

} // namespace

class TestDatabaseCredentials : public test::ScreenTest {
    Q_OBJECT

    DatabaseDetailScreen* open(bool admin = true)
    {
        auto* page = push(new DatabaseDetailScreen(client, "d1", admin), {1000, 900});
        (void)QTest::qWaitFor([page] { return page->detail().has_value(); });
        return page;
    }
    CredentialRow* rowOf(DatabaseDetailScreen* page, const QString& id)
    {
        // Returns null until the credentials list has loaded, which is why tests wrap this in
        // QTRY_VERIFY before using the row.
        for (CredentialRow* r : page->credentialsCard()->credentialRows())
            if (r->credential().id == id)
                return r;
        return nullptr;
    }
    void serveCredentials(const FakeJson& list) { fake->onJson("GET", "/api/databases/d1/credentials", list); }

private slots:
    void initTestCase()
    {
        AppTheme::apply();
        // Installed once for the whole run, so messages from every test, including those logged
        // during its setup, are captured.
        previousHandler = qInstallMessageHandler(recordMessage);
    }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }
    void init()
    {
        // Cleared per test, so a leak is reported against the test that caused it.
        logged.clear();
        startFake();
        fake->onJson("GET", "/api/databases/d1", detail(instance("d1", "orders")));
        serveCredentials(FakeJson::array({credential("c1", "Admin password")}));
        // The "{id}" path answers reveal for every secret id; busyRow overrides it for c1 alone
        // with a deferred answer.
        fake->onJson("POST", "/api/secrets/{id}/reveal", {{"value", secret.toStdString()}});
    }
    void cleanup()
    {
        // No secret reached a log line, and none stays in a snack bar.
        for (const QString& line : std::as_const(logged)) {
            QVERIFY2(!line.contains(secret) && !line.contains(rotated), qPrintable(line));
        }
        // The snack check runs only when a navigator exists.
        if (navigator)
            if (SnackBar* bar = SnackBar::current(navigator))
                QVERIFY(!bar->text().contains(secret) && !bar->text().contains(rotated));
        // The fake is torn down only after the leak checks, so the checks still see the state the
        // test left.
        tearDown();
    }

    void visibility_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("patch");
        QTest::addColumn<QString>("rotation");
        QTest::addColumn<QString>("controls"); // eye, copy, more
        QTest::addColumn<QString>("menu");     // values, "-" before a disabled one
        // Patch is merged over the default credential; rotation is the instance's rotation mode;
        // controls and menu are the expected row state.
        QTest::newRow("admin, all rights") << true << R"({})"
                                           << "in_place"
                                           << "eye copy more"
                                           << "download,rotate,share";
        QTest::newRow("admin, rotation by redeploy") << true << R"({})"
                                                     << "redeploy"
                                                     << "eye copy more"
                                                     << "download,rotate,share";
        QTest::newRow("admin, engine cannot rotate") << true << R"({})"
                                                     << "none"
                                                     << "eye copy more"
                                                     << "download,share";
        // Without reveal the eye and copy buttons disappear and download is shown disabled, but
        // rotate and share remain.
        QTest::newRow("admin without reveal") << true << R"({"canReveal":false})"
                                              << "in_place"
                                              << "more"
                                              << "-download,rotate,share";
        QTest::newRow("admin without manage") << true << R"({"canManage":false})"
                                              << "in_place"
                                              << "eye copy more"
                                              << "download";
        // A user without reveal sees no controls; the empty menu string skips the menu check.
        QTest::newRow("user without reveal") << false << R"({"canReveal":false})"
                                             << "in_place"
                                             << ""
                                             << "";
        QTest::newRow("user with reveal") << false << R"({})"
                                          << "in_place"
                                          << "eye copy more"
                                          << "download";
        // A credential already downloaded keeps its download entry but disabled, since it can be
        // downloaded only once.
        QTest::newRow("already downloaded") << true << R"({"downloadedAt":"2025-02-03T04:05:06Z"})"
                                            << "in_place"
                                            << "eye copy more"
                                            << "-download,rotate,share";
        QTest::newRow("other kind") << true << R"({"kind":"user"})"
                                    << "in_place"
                                    << "eye copy more"
                                    << "download,share";
        // Only temporary credentials get revoke; once inactive they lose share, and once revoked
        // they lose revoke as well.
        QTest::newRow("temporary, active") << true << R"({"kind":"temporary"})"
                                           << "in_place"
                                           << "eye copy more"
                                           << "download,share,revoke";
        QTest::newRow("temporary, expired") << true << R"({"kind":"temporary","active":false})"
                                            << "in_place"
                                            << "eye copy more"
                                            << "download,revoke";
        QTest::newRow("temporary, revoked")
            << true << R"({"kind":"temporary","active":false,"revokedAt":"2025-02-03T04:05:06Z"})"
            << "in_place"
            << "eye copy more"
            << "download";
    }
    void visibility()
    {
        QFETCH(bool, admin);
        QFETCH(QString, patch);
        QFETCH(QString, rotation);
        QFETCH(QString, controls);
        QFETCH(QString, menu);
        FakeJson c = credential("c1", "Admin password");
        // The row's JSON is merged over the default credential, so "{}" leaves it unchanged.
        c.merge_patch(FakeJson::parse(patch.toStdString()));
        serveCredentials(FakeJson::array({c}));
        FakeJson i = instance("d1", "orders");
        i["rotation"] = rotation.toStdString();
        fake->onJson("GET", "/api/databases/d1", detail(i));
        auto* page = open(admin);
        QTRY_VERIFY(rowOf(page, "c1"));
        CredentialRow* row = rowOf(page, "c1");
        QStringList shown;
        if (row->eyeButton()->isVisibleTo(page))
            shown << "eye";
        if (row->copyButton()->isVisibleTo(page))
            shown << "copy";
        if (row->moreButton()->isVisibleTo(page))
            shown << "more";
        QCOMPARE(shown.join(' '), controls);
        if (!menu.isEmpty())
            QCOMPARE(menuSummary(row), menu);
        // Before any reveal the value always reads as eight U+2022 bullets, whatever the rights.
        QCOMPARE(row->valueText(), QString(8, QChar(0x2022)));
    }

    void factsLine()
    {
        FakeJson t = credential("c2", "Temporary login", "temporary");
        // Inactive with a revoke time also set, the pill still reads "Expired" in the neutral
        // tone.
        t["active"] = false;
        t["version"] = 3;
        t["expiresAt"] = "2025-02-03T04:05:06Z";
        t["revokedAt"] = "2025-02-03T04:05:06Z";
        serveCredentials(FakeJson::array({t}));
        auto* page = open();
        QTRY_VERIFY(rowOf(page, "c2"));
        auto* pill = rowOf(page, "c2")->findChild<StatusPill*>();
        QCOMPARE(pill->label(), "Expired");
        QCOMPARE(pill->tone(), StatusTone::Neutral);
        // Partial matches, because the expiry and revoke times follow these fragments and are not
        // compared.
        QVERIFY(test::showsText(page, "tmp_c2 · v3 · expired ", true));
        QVERIFY(test::showsText(page, " · revoked", true));
    }

    void emptyAndFailed()
    {
        // An empty credentials list shows the engine's no-credentials note instead of the vault
        // note.
        serveCredentials(FakeJson::array());
        auto* page = open();
        QTRY_VERIFY(test::showsText(page,
            "PostgreSQL runs without authentication in this template, so there are no credentials. Keep its access "
            "local."));
        QVERIFY(!test::showsText(page, "Values are encrypted in the vault", true));
        fake->on("GET", "/api/databases/d1/credentials", HttpResponse::json(500, {{"error", "vault sealed"}}));
        // A refresh with a failing credentials read shows the server's error, while the rest of
        // the detail, such as the version line, stays on screen.
        page->refresh();
        QTRY_VERIFY(test::showsText(page, "Couldn't load credentials: vault sealed"));
        QVERIFY(test::showsText(page, "PostgreSQL 16.4"));
    }

    // A row is busy while any key ends with its id: the spinner shows, its controls are disabled.
    void busyRow()
    {
        serveCredentials(FakeJson::array({credential("c1", "Admin password"), credential("c2", "Reporting")}));
        // Only c1's reveal is held, so c2 can be checked while c1 is busy.
        auto deferred = fake->defer("POST", "/api/secrets/c1/reveal");
        auto* page = open();
        QTRY_VERIFY(rowOf(page, "c2"));
        CredentialRow* one = rowOf(page, "c1");
        CredentialRow* two = rowOf(page, "c2");
        one->eyeButton()->click();
        QTRY_VERIFY(deferred->pending());
        // The busy key carries the row id as a suffix, which is how only c1's row is marked busy.
        QVERIFY(page->busyKeys().contains("reveal-c1"));
        QVERIFY(!one->eyeButton()->isEnabled() && !one->copyButton()->isEnabled() && !one->moreButton()->isEnabled());
        // c2 has no key ending in its id, so its controls stay enabled.
        QVERIFY(two->eyeButton()->isEnabled() && two->moreButton()->isEnabled());
        deferred->release(HttpResponse::json(200, {{"value", secret.toStdString()}}));
        QTRY_COMPARE(one->valueText(), secret);
        QVERIFY(page->busyKeys().isEmpty());
        QVERIFY(one->eyeButton()->isEnabled());
        QCOMPARE(one->eyeButton()->toolTip(), "Hide");
        // Hiding sends nothing.
        one->eyeButton()->click();
        QCOMPARE(one->valueText(), QString(8, QChar(0x2022)));
        QVERIFY(!page->credentialsCard()->hideTimer("c1"));
        QCOMPARE(fake->countOf("POST", "/api/secrets/c1/reveal"), 1);
    }

    // A revealed value is masked again by its 30 s timer; copying it meanwhile asks for nothing new and
    // keeps the first hide time.
    void copyRevealed()
    {
        auto* page = open();
        QTRY_VERIFY(rowOf(page, "c1"));
        CredentialRow* row = rowOf(page, "c1");
        row->eyeButton()->click();
        QTRY_COMPARE(row->valueText(), secret);
        QTimer* timer = page->credentialsCard()->hideTimer("c1");
        QVERIFY(timer && timer->isActive());
        // 30000 ms is the 30 s reveal window.
        QCOMPARE(timer->interval(), 30000);
        // Copying an already revealed value uses the value on screen: no second reveal, and the
        // same timer object keeps the original hide time.
        row->copyButton()->click();
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), secret);
        QTRY_VERIFY(page->busyKeys().isEmpty());
        QCOMPARE(fake->countOf("POST", "/api/secrets/c1/reveal"), 1);
        QCOMPARE(page->credentialsCard()->hideTimer("c1"), timer);
        QCOMPARE(SnackBar::current(page)->text(), "Copied. Clear your clipboard when you're done.");
        // A re-read of the credentials keeps the revealed value.
        page->refresh();
        QTRY_COMPARE(fake->countOf("GET", "/api/databases/d1/credentials"), 2);
        QVERIFY(test::settle(client));
        QCOMPARE(rowOf(page, "c1")->valueText(), secret);
        // Firing the kept timer masks the value and clears the revealed state.
        fire(timer);
        QTRY_COMPARE(rowOf(page, "c1")->valueText(), QString(8, QChar(0x2022)));
        QVERIFY(!page->credentialsCard()->isRevealed("c1"));
        // Copy of a hidden value fetches it and shows it for 30 s.
        rowOf(page, "c1")->copyButton()->click();
        QTRY_COMPARE(rowOf(page, "c1")->valueText(), secret);
        QCOMPARE(fake->countOf("POST", "/api/secrets/c1/reveal"), 2);
        QVERIFY(page->credentialsCard()->hideTimer("c1")->isActive());
        // The clipboard is cleared so the password does not stay there after the test.
        QGuiApplication::clipboard()->clear();
    }

    void revealFails()
    {
        // Every reveal is refused with 403; a copy of a hidden value needs a reveal and so fails
        // with that error.
        fake->on("POST", "/api/secrets/{id}/reveal", HttpResponse::json(403, {{"error", "Not allowed to reveal"}}));
        auto* page = open();
        QTRY_VERIFY(rowOf(page, "c1"));
        rowOf(page, "c1")->copyButton()->click();
        QTRY_VERIFY(SnackBar::current(page));
        QCOMPARE(SnackBar::current(page)->text(), "Not allowed to reveal");
        QVERIFY(!page->credentialsCard()->isRevealed("c1"));
        QTRY_VERIFY(page->busyKeys().isEmpty());
    }

    void rotateSucceeds()
    {
        // The rotate answer carries the updated credential and the message the snack must show.
        fake->onJson("POST", "/api/secrets/{id}/rotate",
            {{"credential", credential("c1", "Admin password")}, {"message", "Password rotated."}});
        auto* page = open();
        QTRY_VERIFY(rowOf(page, "c1"));
        rowOf(page, "c1")->eyeButton()->click();
        QTRY_VERIFY(page->credentialsCard()->isRevealed("c1"));
        const int reads = fake->countOf("GET", "/api/databases/d1/credentials");
        // The menu is popped up before the action is triggered and hidden afterwards.
        rowOf(page, "c1")->menu()->popup(QPoint(0, 0));
        QMenu* menu = rowOf(page, "c1")->menu();
        QAction* rotate = nullptr;
        for (QAction* a : menu->actions())
            if (a->data() == "rotate")
                rotate = a;
        QVERIFY(rotate);
        rotate->trigger();
        menu->hide();
        QDialog* confirm = waitDialog(page, "databaseConfirm");
        QVERIFY(confirm);
        // The confirm text is the in-place wording, which matches the default instance served by
        // init.
        QVERIFY(test::showsText(confirm, "Rotate admin password?"));
        QVERIFY(test::showsText(confirm,
            "A new password is generated and set in the running database without a "
            "restart. Existing connections stay open; new ones need the new password."));
        test::button(confirm, "Rotate")->click();
        QTRY_VERIFY(SnackBar::current(page));
        QCOMPARE(SnackBar::current(page)->text(), "Password rotated.");
        // Rotation drops the revealed old value, and the credentials list is read once more.
        QVERIFY(!page->credentialsCard()->isRevealed("c1"));
        QTRY_COMPARE(fake->countOf("GET", "/api/databases/d1/credentials"), reads + 1);
    }

    // The vault failed to store the new password: the dialog holds its only copy and asks before it goes.
    void rotateUnsaved()
    {
        // A 500 that still carries newPassword means the password was changed but not stored, so
        // the client must show it instead of only an error.
        fake->on("POST", "/api/secrets/{id}/rotate",
            HttpResponse::json(500, {{"error", "Vault write failed"}, {"newPassword", rotated.toStdString()}}));
        auto* page = open();
        QTRY_VERIFY(rowOf(page, "c1"));
        const int reads = fake->countOf("GET", "/api/databases/d1/credentials");
        runDetached_rotate(page);
        auto* dialog = qobject_cast<UnsavedPasswordDialog*>(waitDialog(page, "unsavedPasswordDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QPlainTextEdit*>("secretText")->toPlainText(), rotated);
        // The vault error must not appear as a snack; the dialog is where the password is shown.
        QVERIFY(!SnackBar::current(page) || !SnackBar::current(page)->text().contains("Vault"));
        // Esc before "Copy" asks; "Back" keeps the dialog.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QDialog* question = waitDialog(page, "closeWithoutSaving");
        QVERIFY(question);
        QVERIFY(test::showsText(question, "Close without saving the password?"));
        test::button(question, "Back")->click();
        QTRY_VERIFY(!question->isVisible());
        QVERIFY(dialog->isVisible());
        QCOMPARE(fake->countOf("GET", "/api/databases/d1/credentials"), reads);
        // After "Copy", "Done" closes at once, and the list is read again.
        test::button(dialog, "Copy")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), rotated);
        test::button(dialog, "Done")->click();
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QTRY_COMPARE(fake->countOf("GET", "/api/databases/d1/credentials"), reads + 1);
        QGuiApplication::clipboard()->clear();
    }

    void rotateUnsavedClosedAfterAsking()
    {
        fake->on("POST", "/api/secrets/{id}/rotate",
            HttpResponse::json(500, {{"error", "Vault write failed"}, {"newPassword", rotated.toStdString()}}));
        auto* page = open();
        QTRY_VERIFY(rowOf(page, "c1"));
        runDetached_rotate(page);
        // A QPointer becomes null if the dialog is deleted on close, so the check below accepts
        // either a deleted or a hidden dialog.
        QPointer<QDialog> dialog = waitDialog(page, "unsavedPasswordDialog");
        QVERIFY(dialog);
        // Done before Copy asks as Esc does; Close in the question then closes the dialog.
        test::button(dialog, "Done")->click();
        QDialog* question = waitDialog(page, "closeWithoutSaving");
        QVERIFY(question);
        test::button(question, "Close")->click();
        QTRY_VERIFY(!dialog || !dialog->isVisible());
    }

    void rotateFails()
    {
        // A 409 refusal shows the server's text, clears the busy state and reloads nothing.
        fake->on("POST", "/api/secrets/{id}/rotate", HttpResponse::json(409, {{"error", "Rotation already running"}}));
        auto* page = open();
        QTRY_VERIFY(rowOf(page, "c1"));
        const int reads = fake->countOf("GET", "/api/databases/d1/credentials");
        runDetached_rotate(page);
        QTRY_VERIFY(SnackBar::current(page) && SnackBar::current(page)->text() == "Rotation already running");
        QTRY_VERIFY(page->busyKeys().isEmpty());
        QCOMPARE(fake->countOf("GET", "/api/databases/d1/credentials"), reads);
    }

    void temporaryLogin()
    {
        FakeJson created = credential("c9", "Temporary login", "temporary");
        created["expiresAt"] = "2025-02-03T12:00:00Z";
        fake->on("POST", "/api/databases/d1/temporary-credentials", HttpResponse::json(201, created));
        auto* page = open();
        QTRY_VERIFY(rowOf(page, "c1"));
        QAbstractButton* issue = test::button(page, "Temporary login");
        QVERIFY(issue);
        const int reads = fake->countOf("GET", "/api/databases/d1/credentials");
        issue->click();
        QDialog* dialog = waitDialog(page, "temporaryCredentialDialog");
        QVERIFY(dialog);
        // Issuing without picking a lifetime sends 480 minutes, that is 8 hours.
        test::button(dialog, "Issue")->click();
        QTRY_COMPARE(fake->countOf("POST", "/api/databases/d1/temporary-credentials"), 1);
        QCOMPARE(fake->requestsTo("POST", "/api/databases/d1/temporary-credentials").first().body,
            QByteArray(R"({"ttlMinutes":480})"));
        QTRY_VERIFY(SnackBar::current(page));
        // Only the prefix is compared; the time part that follows is not checked.
        QVERIFY(SnackBar::current(page)->text().startsWith("Issued tmp_c9, read-only, until 2025-02-03 "));
        QTRY_COMPARE(fake->countOf("GET", "/api/databases/d1/credentials"), reads + 1);
        // A cancelled choice sends nothing.
        test::button(page, "Temporary login")->click();
        dialog = waitDialog(page, "temporaryCredentialDialog");
        test::button(dialog, "1 day")->click();
        test::button(dialog, "Cancel")->click();
        QVERIFY(test::settle(client));
        QCOMPARE(fake->countOf("POST", "/api/databases/d1/temporary-credentials"), 1);
    }

    // A lifetime chip is a choice: after a click on one, Return issues the login for it.
    void returnAfterAChipIssues()
    {
        FakeJson created = credential("c9", "Temporary login", "temporary");
        created["expiresAt"] = "2025-02-03T12:00:00Z";
        fake->on("POST", "/api/databases/d1/temporary-credentials", HttpResponse::json(201, created));
        auto* page = open();
        QTRY_VERIFY(rowOf(page, "c1"));
        test::button(page, "Temporary login")->click();
        QDialog* dialog = waitDialog(page, "temporaryCredentialDialog");
        QVERIFY(dialog);
        // The dialog must be the active window for the click below to give the chip keyboard
        // focus.
        QTRY_VERIFY(dialog->isActiveWindow());
        QAbstractButton* day = test::button(dialog, "1 day");
        QTest::mouseClick(day, Qt::LeftButton);
        // The click both checks the chip and focuses it, so Return goes to the dialog's issue
        // action with that lifetime.
        QVERIFY(day->isChecked() && day->hasFocus());
        QTest::keyClick(day, Qt::Key_Return);
        QTRY_COMPARE(fake->countOf("POST", "/api/databases/d1/temporary-credentials"), 1);
        // "1 day" is 24 × 60 = 1440 minutes.
        QCOMPARE(fake->requestsTo("POST", "/api/databases/d1/temporary-credentials").first().body,
            QByteArray(R"({"ttlMinutes":1440})"));
    }

    void downloadOnce()
    {
        // The downloaded file embeds the test password, so cleanup also checks that its contents
        // were never logged.
        const QByteArray file = "DB_USER=app_admin\nDB_PASSWORD=" + secret.toUtf8() + "\n";
        fake->on("POST", "/api/secrets/{id}/download", HttpResponse::text(200, file));
        auto* page = open();
        QTRY_VERIFY(rowOf(page, "c1"));
        const int reads = fake->countOf("GET", "/api/databases/d1/credentials");
        CredentialRow* row = rowOf(page, "c1");
        row->menu()->popup(QPoint(0, 0));
        // Download is the first menu entry for an admin with all rights, as the visibility table
        // shows.
        row->menu()->actions().first()->trigger();
        row->menu()->hide();
        QDialog* confirm = waitDialog(page, "databaseConfirm");
        QVERIFY(confirm);
        QVERIFY(test::showsText(confirm, "Download credentials?"));
        test::button(confirm, "Download")->click();
        QDialog* dialog = waitDialog(page, "credentialsFileDialog");
        QVERIFY(dialog);
        // The dialog shows the whole file text exactly as served and labels it as shown once.
        QCOMPARE(dialog->findChild<QPlainTextEdit*>("secretText")->toPlainText(), QString::fromUtf8(file));
        QVERIFY(test::showsText(dialog, "Shown once"));
        test::button(dialog, "Copy")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8(file));
        QVERIFY(dialog->isVisible());
        test::button(dialog, "I've saved it")->click();
        QTRY_COMPARE(fake->countOf("GET", "/api/databases/d1/credentials"), reads + 1);
        QGuiApplication::clipboard()->clear();
    }

    void revoke()
    {
        serveCredentials(FakeJson::array({credential("c2", "Temporary login", "temporary")}));
        fake->on("POST", "/api/secrets/{id}/revoke", HttpResponse::empty(204));
        auto* page = open();
        QTRY_VERIFY(rowOf(page, "c2"));
        CredentialRow* row = rowOf(page, "c2");
        row->menu()->popup(QPoint(0, 0));
        // For an active temporary credential revoke is the last entry, and its data value confirms
        // it before triggering.
        QAction* revoke = row->menu()->actions().last();
        QCOMPARE(revoke->data().toString(), "revoke");
        revoke->trigger();
        row->menu()->hide();
        QDialog* confirm = waitDialog(page, "databaseConfirm");
        QVERIFY(test::showsText(confirm, "Revoke tmp_c2?"));
        test::button(confirm, "Revoke")->click();
        // The 204 answer has no body, so the snack text is built on the client from the credential
        // name.
        QTRY_VERIFY(SnackBar::current(page) && SnackBar::current(page)->text() == "tmp_c2 revoked.");
        QCOMPARE(fake->countOf("POST", "/api/secrets/c2/revoke"), 1);
    }

private:
    // Shared by the three rotate tests: opens c1's menu, triggers rotate and confirms it. A failed
    // QVERIFY here returns only from this helper, so the caller's next wait fails as well.
    void runDetached_rotate(DatabaseDetailScreen* page)
    {
        CredentialRow* row = rowOf(page, "c1");
        row->menu()->popup(QPoint(0, 0));
        for (QAction* a : row->menu()->actions())
            if (a->data() == "rotate")
                a->trigger();
        row->menu()->hide();
        QDialog* confirm = waitDialog(page, "databaseConfirm");
        QVERIFY(confirm);
        test::button(confirm, "Rotate")->click();
    }
};

} // namespace tst_database_credentials

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
VORNICK_TEST_MAIN(tst_database_credentials, TestDatabaseCredentials)
#include "tst_database_credentials.moc"
