/*
 * Tests how a SessionGate, built against a FakeControlPlane, chooses and keeps a session. At start
 * it asks for a local session; a grant opens the shell, and a refusal falls back to a token read
 * from the secure store or to the sign-in page. Each slot gets a fresh MemorySecureStore from
 * init() and scripts the fake's answers with onJson or defer. The slots then poll with QTRY_*
 * because network answers and store writes finish later on the event loop. The cases cover sign-in
 * and sign-out, refused store writes, recovery after 401 refusals, late answers that must not undo
 * a newer session, renewal ticks, password changes and access-mode changes.
 */
#include "api/auth_storage.h"
#include "api/session_api.h"
#include "fake_control_plane.h"
#include "features/auth/login_screen.h"
#include "features/auth/session_gate.h"
#include "features/shell/app_shell.h"
#include "memory_secure_store.h"
#include "platform/plugin_registry.h"
#include "test_support.h"
#include "widgets/snack_bar.h"

#include "test_main.h"
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace tst_session_gate {

namespace {

// The store key for a signed-in token. Tests insert it to act out an earlier sign-in, and the
// store's call log names it as in "read auth_token" and "write auth_token".
const QString storedKey = QStringLiteral("auth_token");
// Expected notices, compared both with gate.notice() and with the text the page shows.
const QString sessionEnded = QStringLiteral("Your session ended. Sign in to continue.");
const QString loginRequiredNotice = QStringLiteral("Login is now required on this computer.");
const QString localAccessButton = QStringLiteral("Use this computer without signing in");

// The control plane's answer to a local-session request: a token, or a refusal.
void grantLocal(FakeControlPlane& fake, const char* token)
{
    // A 200 answer carrying the token. A later onJson on the same route takes over, which the
    // renewal test uses to switch between failure and grant.
    fake.onJson("POST", "/api/auth/local-session", {{"token", token}});
}

void refuseLocal(FakeControlPlane& fake)
{
    // A 403 refusal of the local session, which makes the gate fall back to the store or the
    // sign-in page.
    fake.onJson("POST", "/api/auth/local-session", {{"error", "login required"}}, 403);
}

// qobject_cast yields null when the current page is of another type, so these helpers also test
// which page is shown; both null means the progress page.
AppShell* shellOf(const SessionGate& gate)
{
    return qobject_cast<AppShell*>(gate.currentPage());
}
LoginScreen* loginOf(const SessionGate& gate)
{
    return qobject_cast<LoginScreen*>(gate.currentPage());
}

// Swallows whatever the request throws, so a test can await a request the fake refuses with 401
// and then look only at how the gate reacted.
QCoro::Task<void> refusedRequest(ApiClient* client, QByteArray path = "/api/refused")
{
    try {
        co_await client->get(path);
    } catch (...) {
    }
}

// A key store whose refusal quotes the value it was given.
class QuotingStore : public SecureStore {
public:
    // Reads never find a token, so a gate using this store starts without a stored session.
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    // Counts the attempt, then fails with a message that contains the value. The test checks that
    // this message reaches the user with the token masked.
    QCoro::Task<void> write(QString, QString value) override
    {
        ++writes;
        throw std::runtime_error("cannot store \"" + value.toStdString() + "\": no keyring daemon");
        // The co_return makes this a coroutine, so the exception travels in the returned task and
        // surfaces where the gate awaits the write.
        co_return;
    }
    QCoro::Task<void> remove(QString) override { co_return; }
    int writes = 0;
};

} // namespace

class TestSessionGate : public QObject {
    Q_OBJECT

private slots:
    // Runs before every slot and every data row, so stored values, the call log and the failReads
    // and failWrites switches never leak between cases.
    void init() { store = MemorySecureStore::install(); }

    void grantedLocalSessionOpensTheShellAndStoresNothing()
    {
        FakeControlPlane fake;
        grantLocal(fake, "local-1");
        SessionGate gate(fake.baseUrl());
        // Right after construction the local-session request is still in flight, so the gate is
        // checking.
        QVERIFY(gate.isChecking());
        QTRY_VERIFY(shellOf(gate));
        QVERIFY(gate.isLocal());
        QCOMPARE(gate.client()->token, std::optional<QString>("local-1"));
        QVERIFY(store->values.isEmpty());
        // A granted local session opens without consulting the store at all.
        QVERIFY(!store->calls.contains("read auth_token")); // a local session needs no stored one
        QVERIFY(gate.renewalTimer() && gate.renewalTimer()->isActive());
        // The renewal interval is 43200 seconds, which is 12 hours, given in milliseconds.
        QCOMPARE(gate.renewalTimer()->interval(), 43200 * 1000);
        // The shell's own first read may already have arrived: check the session request itself.
        const auto localRequests = fake.requestsTo("POST", "/api/auth/local-session");
        QCOMPARE(localRequests.size(), 1);
        // The session request carries neither credentials nor a body.
        QVERIFY(!localRequests.first().hasHeader("Authorization"));
        QVERIFY(localRequests.first().body.isEmpty());
    }

    // Rows: nothing stored; a stored token; a stored token that cannot be read because failReads
    // is set, which must act like no token.
    void refusedLocalSessionFallsBackToTheStoredToken_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("no stored token") << false << false;
        QTest::newRow("stored token") << true << false;
        QTest::newRow("unreadable store") << true << true;
    }

    void refusedLocalSessionFallsBackToTheStoredToken()
    {
        QFETCH(bool, stored);
        QFETCH(bool, unreadable);
        FakeControlPlane fake;
        refuseLocal(fake);
        if (stored)
            store->values.insert(storedKey, "signed-in");
        store->failReads = unreadable;
        SessionGate gate(fake.baseUrl());
        // Waits only until checking ends, since the expected page depends on the row.
        QTRY_VERIFY(!gate.isChecking());
        if (stored && !unreadable) {
            QVERIFY(shellOf(gate));
            QVERIFY(!gate.isLocal());
            QCOMPARE(gate.client()->token, std::optional<QString>("signed-in"));
            // Only local sessions get a renewal timer; a stored sign-in has none.
            QVERIFY(!gate.renewalTimer());
        } else {
            QVERIFY(loginOf(gate));
            QVERIFY(!gate.notice());
            QVERIFY(!gate.client()->token);
            // On failure, QVERIFY2 prints the visible texts to show what the page offered instead
            // of the local-access button.
            QVERIFY2(test::button(&gate, localAccessButton), qPrintable(test::visibleTexts(&gate).join(" | ")));
        }
    }

    // The deadline shows the sign-in page; a local session granted later still opens the shell, unless
    // the user signed in meanwhile.
    void hangingStartUpEndsOnTheSignInPage_data()
    {
        QTest::addColumn<bool>("signInMeanwhile");
        QTest::newRow("late grant opens the shell") << false;
        QTest::newRow("a sign-in meanwhile stands") << true;
    }

    void hangingStartUpEndsOnTheSignInPage()
    {
        QFETCH(bool, signInMeanwhile);
        FakeControlPlane fake;
        // The local-session request is held unanswered until released, so the start-up hangs.
        auto held = fake.defer("POST", "/api/auth/local-session");
        SessionGate gate(fake.baseUrl());
        // Shortens the checking deadline to 20 ms, so the sign-in page appears quickly while the
        // request is still held.
        gate.checkingDeadline()->setInterval(20);
        QTRY_VERIFY(loginOf(gate));
        QVERIFY(!gate.isChecking());
        QVERIFY(!gate.client()->token);
        if (signInMeanwhile) {
            // onLoggedIn switches the page at once, so no QTRY is needed here.
            gate.onLoggedIn("signed-in");
            QVERIFY(shellOf(gate));
        }
        // Null in the late-grant row; in the sign-in row, the shell that the late grant must leave
        // in place.
        AppShell* shell = shellOf(gate);

        QStringList answered;
        // Records each answered path, which tells when the held answer has been processed even
        // while the shell sends requests of its own. The gate is the connection's context, so the
        // connection ends with the gate.
        QObject::connect(gate.client()->findChild<QNetworkAccessManager*>(), &QNetworkAccessManager::finished, &gate,
            [&answered](QNetworkReply* reply) { answered << reply->url().path(); });
        // The deadline can pass before the held request is even read on a loaded machine.
        QTRY_VERIFY(held->pending());
        held->release(HttpResponse::json(200, {{"token", "late"}}));
        QTRY_VERIFY(answered.contains("/api/auth/local-session"));
        if (signInMeanwhile) {
            // The late grant must neither replace the signed-in shell nor its token.
            QCOMPARE(shellOf(gate), shell);
            QVERIFY(!gate.isLocal());
            QCOMPARE(gate.client()->token, std::optional<QString>("signed-in"));
        } else {
            QVERIFY(shellOf(gate));
            QVERIFY(gate.isLocal());
            QCOMPARE(gate.client()->token, std::optional<QString>("late"));
            QVERIFY(gate.renewalTimer() && gate.renewalTimer()->isActive());
            QVERIFY(store->values.isEmpty());
        }
    }

    void signInStoresTheTokenAndSignOutDeletesIt()
    {
        FakeControlPlane fake;
        refuseLocal(fake);
        SessionGate gate(fake.baseUrl());
        QTRY_VERIFY(loginOf(gate));

        gate.onLoggedIn("signed-in");
        QVERIFY(shellOf(gate));
        QVERIFY(!gate.isLocal());
        QCOMPARE(gate.client()->token, std::optional<QString>("signed-in"));
        // The store write finishes later than the page switch, hence the polling.
        QTRY_COMPARE(store->values.value(storedKey), QStringLiteral("signed-in"));

        gate.onLogout();
        QVERIFY(loginOf(gate));
        QVERIFY(!gate.notice());
        QVERIFY(!gate.client()->token);
        QTRY_VERIFY(store->values.isEmpty());
        // The pattern matches every auth route. The single match is the start-up local-session
        // request, so sign-in and sign-out reach no server route under /api/auth/.
        QCOMPARE(fake.countOf("*", "/api/auth/*"), 1); // sign-out sends nothing
    }

    // A key store that refuses the token: the session goes on, the user is told once why the sign-in
    // will not be remembered, and the token shows nowhere in the text nor lands anywhere else.
    void unsavedSignInIsToldOnce_data()
    {
        QTest::addColumn<bool>("quoting");
        QTest::addColumn<QString>("reason");
        // The expected reason after the fixed prefix. In the quoting row the token inside the
        // store's message appears as "…".
        QTest::newRow("store refuses") << false << "the keychain refused the item";
        QTest::newRow("refusal quotes the token") << true << "cannot store \"…\": no keyring daemon";
    }
    void unsavedSignInIsToldOnce()
    {
        QFETCH(bool, quoting);
        QFETCH(QString, reason);
        auto quotingStore = std::make_shared<QuotingStore>();
        // After registration the gate writes to quotingStore, as its writes count shows; otherwise
        // the memory store is made to refuse writes.
        if (quoting)
            PluginRegistry::instance().registerSecureStore(quotingStore);
        else
            store->failWrites = true;
        // Counts write attempts in whichever store the row uses; the memory store logs them as
        // "write auth_token".
        const auto writes
            = [&] { return quoting ? quotingStore->writes : int(store->calls.count("write auth_token")); };
        FakeControlPlane fake;
        refuseLocal(fake);
        SessionGate gate(fake.baseUrl());
        QTRY_VERIFY(loginOf(gate));

        gate.onLoggedIn("secret-token-1");
        QVERIFY(shellOf(gate));
        QCOMPARE(gate.client()->token, std::optional<QString>("secret-token-1"));
        // The notice appears only once the refused write has been awaited.
        QTRY_VERIFY(SnackBar::current(&gate));
        const QString told = SnackBar::current(&gate)->text();
        QCOMPARE(told, "Your sign-in could not be saved, so you will need to sign in again next time: " + reason);
        QVERIFY(!told.contains("secret-token"));
        // The refused token must not end up in the memory store either.
        QVERIFY(store->values.isEmpty());

        // A later refused write (a renewed token) is not told again.
        SnackBar::current(&gate)->dismiss();
        QVERIFY(!SnackBar::current(&gate));
        gate.onTokenRenewed("secret-token-2");
        // Two attempts: one from the sign-in and one from the renewal. The second refusal shows no
        // snack bar.
        QTRY_COMPARE(writes(), 2);
        QVERIFY(!SnackBar::current(&gate));
        // onTokenRenewed also moves the session's own token, unlike a renewal tick.
        QCOMPARE(gate.sessionToken(), std::optional<QString>("secret-token-2"));
    }

    void localAccessFromTheSignInPage()
    {
        FakeControlPlane fake;
        refuseLocal(fake);
        SessionGate gate(fake.baseUrl());
        QTRY_VERIFY(loginOf(gate));
        // Rescripted after start-up so that the button's own request is granted.
        grantLocal(fake, "local-2");
        QAbstractButton* button = test::button(&gate, localAccessButton);
        QVERIFY(button);
        button->click();
        QTRY_VERIFY(shellOf(gate));
        QVERIFY(gate.isLocal());
        QCOMPARE(gate.client()->token, std::optional<QString>("local-2"));
        QVERIFY(store->values.isEmpty());
    }

    // Three requests refused at once: one recovery and at most one change of page.
    void refusedTokenRecovers_data()
    {
        QTest::addColumn<bool>("localGranted");
        QTest::newRow("local session granted") << true;
        QTest::newRow("local session refused") << false;
    }

    // A stored token opens the shell without being checked. Three requests are then refused with
    // 401 while the recovery request is held.
    void refusedTokenRecovers()
    {
        QFETCH(bool, localGranted);
        FakeControlPlane fake;
        refuseLocal(fake);
        store->values.insert(storedKey, "expired");
        SessionGate gate(fake.baseUrl());
        QTRY_VERIFY(shellOf(gate));
        AppShell* signedInShell = shellOf(gate);
        // Counts page changes only from here on, after start-up.
        QSignalSpy pages(&gate, &SessionGate::pageChanged);

        fake.onJson("GET", "/api/refused", {{"error", "token expired"}}, 401);
        // Holding the recovery keeps it pending, so all three refusals arrive during one recovery.
        auto held = fake.defer("POST", "/api/auth/local-session");
        auto a = refusedRequest(gate.client());
        auto b = refusedRequest(gate.client());
        auto c = refusedRequest(gate.client());
        test::await(std::move(a));
        test::await(std::move(b));
        test::await(std::move(c));
        // Three refused requests, but only one held recovery: refusals during a pending recovery
        // do not start another.
        QCOMPARE(fake.countOf("GET", "/api/refused"), 3);
        QTRY_COMPARE(held->count(), 1);

        if (localGranted)
            held->release(HttpResponse::json(200, {{"token", "local-3"}}));
        else
            held->release(HttpResponse::json(403, {{"error", "login required"}}));
        QTRY_COMPARE(pages.count(), 1);
        if (localGranted) {
            QVERIFY(shellOf(gate));
            // A granted recovery builds a new shell rather than reusing the signed-in one.
            QVERIFY(shellOf(gate) != signedInShell);
            QVERIFY(gate.isLocal());
            QCOMPARE(gate.client()->token, std::optional<QString>("local-3"));
            QVERIFY(gate.renewalTimer());
        } else {
            QVERIFY(loginOf(gate));
            QCOMPARE(gate.notice(), std::optional<QString>(sessionEnded));
            QVERIFY(test::showsText(&gate, sessionEnded, true));
            // A refused recovery ends the session and deletes the stored token.
            QTRY_VERIFY(!store->values.contains(storedKey));
        }
        // Two local-session requests: the one at start-up and the single recovery.
        QCOMPARE(fake.countOf("POST", "/api/auth/local-session"), 2);
        QCOMPARE(pages.count(), 1);
    }

    void lateRecoveryKeepsTheNewerSession()
    {
        FakeControlPlane fake;
        refuseLocal(fake);
        store->values.insert(storedKey, "expired");
        SessionGate gate(fake.baseUrl());
        QTRY_VERIFY(shellOf(gate));

        auto held = fake.defer("POST", "/api/auth/local-session");
        // Starts a recovery by hand, as a 401 refusal would.
        gate.onUnauthorized("expired");
        QTRY_COMPARE(held->count(), 1);
        // Signs in while the recovery request is still held.
        gate.onLoggedIn("fresh");
        AppShell* fresh = shellOf(gate);
        // The fresh shell sends requests of its own; wait for the held one by its path.
        QStringList answered;
        QObject::connect(gate.client()->findChild<QNetworkAccessManager*>(), &QNetworkAccessManager::finished, &gate,
            [&answered](QNetworkReply* reply) { answered << reply->url().path(); });
        held->release(HttpResponse::json(200, {{"token", "local"}}));
        QTRY_VERIFY(answered.contains("/api/auth/local-session"));
        // The late grant leaves the newer sign-in's shell and token in place.
        QCOMPARE(shellOf(gate), fresh);
        QCOMPARE(gate.client()->token, std::optional<QString>("fresh"));
        QVERIFY(!gate.isLocal());
    }

    // A refusal that answers a request of the ended session after a newer one began changes nothing:
    // neither a second sign-in nor the local session that the recovery found is thrown away.
    void lateRefusalOfAnEndedSession_data()
    {
        QTest::addColumn<bool>("localGranted");
        QTest::newRow("signed in again") << false;
        QTest::newRow("recovered into a local session") << true;
    }

    void lateRefusalOfAnEndedSession()
    {
        QFETCH(bool, localGranted);
        FakeControlPlane fake;
        refuseLocal(fake);
        store->values.insert(storedKey, "first");
        SessionGate gate(fake.baseUrl());
        QTRY_VERIFY(shellOf(gate));
        // Held, so this request belongs to the first session and is answered only after that
        // session has ended.
        auto held = fake.defer("GET", "/api/late");
        auto late = refusedRequest(gate.client(), "/api/late");
        // Waits until the fake has the request, so it was sent under the first session.
        QTRY_VERIFY(held->pending());

        fake.onJson("GET", "/api/refused", {{"error", "expired"}}, 401);
        // Scripted before the refusal, so the recovery it triggers is granted.
        if (localGranted)
            grantLocal(fake, "local");
        test::await(refusedRequest(gate.client()));
        if (localGranted) {
            QTRY_VERIFY(gate.isLocal());
        } else {
            QTRY_VERIFY(loginOf(gate));
            QTRY_VERIFY(store->values.isEmpty());
            gate.onLoggedIn("second");
            QTRY_COMPARE(store->values.value(storedKey), QStringLiteral("second"));
        }
        QTRY_VERIFY(!gate.isRecovering());
        AppShell* shell = shellOf(gate);
        QVERIFY(shell);
        // The token of the newer session, which the late refusal must leave unchanged.
        const std::optional<QString> current = gate.client()->token;

        held->release(HttpResponse::json(401, {{"error", "expired"}}));
        test::await(std::move(late));
        // Checked at once: a stale refusal starts no recovery, so no third local-session request
        // goes out.
        QVERIFY(!gate.isRecovering()); // no third local-session request
        QCOMPARE(shellOf(gate), shell);
        QCOMPARE(gate.client()->token, current);
        if (!localGranted)
            QCOMPARE(store->values.value(storedKey), QStringLiteral("second"));
        // Start-up plus one recovery, in both rows.
        QCOMPARE(fake.countOf("POST", "/api/auth/local-session"), 2);
    }

    void noRecoveryWithoutASession()
    {
        FakeControlPlane fake;
        refuseLocal(fake);
        SessionGate gate(fake.baseUrl());
        QTRY_VERIFY(loginOf(gate));
        // On the sign-in page there is no session, so an unauthorized report must start no
        // recovery.
        gate.onUnauthorized("expired");
        // Awaiting a request lets queued work run before the count is taken.
        test::await(gate.client()->get("/api/ping"));
        QCOMPARE(fake.countOf("POST", "/api/auth/local-session"), 1);
    }

    void renewalTickReplacesOnlyTheClientsToken()
    {
        FakeControlPlane fake;
        grantLocal(fake, "local-1");
        SessionGate gate(fake.baseUrl());
        QTRY_VERIFY(shellOf(gate));
        AppShell* shell = shellOf(gate);
        QSignalSpy pages(&gate, &SessionGate::pageChanged);

        // A failed renewal keeps the token and waits for the next tick.
        fake.onJson("POST", "/api/auth/local-session", {{"error", "busy"}}, 503);
        // Ticks every 10 ms so that failed renewals happen quickly.
        gate.renewalTimer()->setInterval(10);
        // Start-up plus at least one failed renewal tick, answered with 503.
        QTRY_VERIFY(fake.countOf("POST", "/api/auth/local-session") >= 2);
        QCOMPARE(gate.client()->token, std::optional<QString>("local-1"));

        grantLocal(fake, "local-2");
        QTRY_COMPARE(gate.client()->token, std::optional<QString>("local-2"));
        gate.renewalTimer()->stop();
        // A tick replaces only the client's token; the session's own token stays the one it opened
        // with.
        QCOMPARE(gate.sessionToken(), std::optional<QString>("local-1"));
        QCOMPARE(shellOf(gate), shell);
        QCOMPARE(pages.count(), 0);
        // A local session reads and writes nothing in the store, from init() on.
        QVERIFY(store->calls.isEmpty());
    }

    void passwordChangeWithANewToken_data()
    {
        QTest::addColumn<bool>("local");
        QTest::newRow("local session stores nothing") << true;
        QTest::newRow("signed-in session stores it") << false;
    }

    void passwordChangeWithANewToken()
    {
        QFETCH(bool, local);
        FakeControlPlane fake;
        if (local) {
            grantLocal(fake, "session");
        } else {
            refuseLocal(fake);
            store->values.insert(storedKey, "session");
        }
        SessionGate gate(fake.baseUrl());
        QTRY_VERIFY(shellOf(gate));
        AppShell* shell = shellOf(gate);
        // Clears the log, so only calls caused by the password change are checked.
        store->calls.clear();

        fake.onJson("POST", "/api/auth/change-password", {{"token", "renewed"}});
        // The token returned by the change replaces both the client's and the session's token
        // without changing the page.
        test::await(gate.client()->changePassword("old", "new"));
        QCOMPARE(gate.client()->token, std::optional<QString>("renewed"));
        QCOMPARE(gate.sessionToken(), std::optional<QString>("renewed"));
        QCOMPARE(shellOf(gate), shell);
        if (local) {
            QVERIFY(store->calls.isEmpty());
        } else {
            QTRY_COMPARE(store->values.value(storedKey), QStringLiteral("renewed"));
        }
    }

    void accessModeChanged_data()
    {
        QTest::addColumn<bool>("loginRequired");
        QTest::newRow("login now required") << true;
        QTest::newRow("login no longer required") << false;
    }

    void accessModeChanged()
    {
        QFETCH(bool, loginRequired);
        FakeControlPlane fake;
        refuseLocal(fake);
        store->values.insert(storedKey, "admin-token");
        SessionGate gate(fake.baseUrl());
        QTRY_VERIFY(shellOf(gate));

        if (loginRequired) {
            // Login now required: the gate switches to the sign-in page at once, shows the notice,
            // drops the token and later deletes the stored one.
            gate.onAccessModeChanged(true);
            QVERIFY(loginOf(gate));
            QCOMPARE(gate.notice(), std::optional<QString>(loginRequiredNotice));
            QVERIFY(test::showsText(&gate, loginRequiredNotice, true));
            QVERIFY(!gate.client()->token);
            QTRY_VERIFY(store->values.isEmpty());
        } else {
            // Login no longer required: the gate goes back to checking, and its new local-session
            // request is held to observe that state.
            auto held = fake.defer("POST", "/api/auth/local-session");
            gate.onAccessModeChanged(false);
            QVERIFY(gate.isChecking());
            // Neither shell nor sign-in page, which is the progress page.
            QVERIFY(!shellOf(gate) && !loginOf(gate)); // the progress page
            QVERIFY(!gate.client()->token);
            QTRY_COMPARE(held->count(), 1);
            held->release(HttpResponse::json(200, {{"token", "local"}}));
            QTRY_VERIFY(shellOf(gate));
            QVERIFY(gate.isLocal());
            QVERIFY(store->values.isEmpty());
        }
    }

    void anEndedSessionIsNotReusedAtTheNextStart()
    {
        FakeControlPlane fake;
        refuseLocal(fake);
        store->values.insert(storedKey, "expired");
        {
            SessionGate gate(fake.baseUrl());
            QTRY_VERIFY(shellOf(gate));
            fake.onJson("GET", "/api/refused", {{"error", "expired"}}, 401);
            test::await(refusedRequest(gate.client()));
            QTRY_VERIFY(loginOf(gate));
        }
        // The ended session's token has left the store, so the next start finds nothing to reuse.
        QTRY_VERIFY(store->values.isEmpty());
        SessionGate next(fake.baseUrl());
        QTRY_VERIFY(loginOf(next));
        QVERIFY(!next.client()->token);
    }

private:
    // The memory store installed by init() for the current slot.
    std::shared_ptr<MemorySecureStore> store;
};

} // namespace tst_session_gate

VORNICK_TEST_MAIN(tst_session_gate, TestSessionGate)
#include "tst_session_gate.moc"
