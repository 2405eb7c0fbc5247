/*
 * Drives LoginScreen through its widgets against a fake control plane, using the test::ScreenTest
 * base for `fake` and `client`. makeScreen builds a shown screen whose sign-in callback appends
 * the token to loggedIn and whose optional local-access callback appends to local, so each test
 * can tell which path handed over a token. The slots cover validation only on submit, the exact
 * login body, initial focus and Return handling, the failure texts, the busy state that locks both
 * buttons while a request runs, and when the local-access button and a notice appear.
 */
#include "api/api_client.h"
#include "api/session_api.h"
#include "fake_control_plane.h"
#include "features/auth/login_screen.h"
#include "screen_test.h"
#include "test_support.h"
#include "widgets/text_field.h"

#include "test_main.h"
#include <QLineEdit>
#include <QtTest>

namespace tst_login_screen {

namespace {

// The button is found by this label, so it must match the screen's text exactly.
const QString localAccessButton = QStringLiteral("Use this computer without signing in");

using test::field;

// Returns the label text only while it is visible within the screen, so a hidden leftover error
// reads as none.
QString shownError(QWidget* screen)
{
    auto* label = screen->findChild<QLabel*>(QStringLiteral("loginError"));
    return label && label->isVisibleTo(screen) ? label->text() : QString();
}

// A control plane address on which nothing listens.
QString deadAddress()
{
    // The fake is destroyed on return, leaving its address with no listener, so connecting to it
    // fails.
    FakeControlPlane gone;
    return gone.baseUrl();
}

} // namespace

class TestLoginScreen : public test::ScreenTest {
    Q_OBJECT

    QStringList loggedIn;
    // Tokens passed to the local-access callback, kept apart from loggedIn to tell the two paths
    // apart.
    QStringList local;

    // Leaving withLocalAccess false passes an empty callback, which hides the local-access button;
    // `using_` replaces the fixture client, as the unreachable cases do; the caller owns the
    // returned screen.
    LoginScreen* makeScreen(
        bool withLocalAccess = true, std::optional<QString> notice = std::nullopt, ApiClient* using_ = nullptr)
    {
        std::function<void(const QString&)> onLocal;
        if (withLocalAccess)
            onLocal = [this](const QString& token) { local << token; };
        auto* screen = new LoginScreen(
            using_ ? using_ : client, [this](const QString& token) { loggedIn << token; }, onLocal, notice);
        screen->resize(800, 700);
        screen->show();
        return screen;
    }

private slots:
    // Each slot gets a fresh fake and empty token lists.
    void init()
    {
        startFake();
        loggedIn.clear();
        local.clear();
    }
    void cleanup() { tearDown(); }

    // An empty field shows "Required" only after Log in is clicked, and no request is sent while
    // either is missing.
    void requiredOnlyOnSubmit_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("emailError");
        QTest::addColumn<QString>("passwordError");
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "Required"
                                    << "Required";
        QTest::newRow("no e-mail") << ""
                                   << "secret"
                                   << "Required"
                                   << "";
        QTest::newRow("no password") << "a@b.c"
                                     << ""
                                     << ""
                                     << "Required";
    }
    void requiredOnlyOnSubmit()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, emailError);
        QFETCH(QString, passwordError);
        std::unique_ptr<LoginScreen> screen(makeScreen());
        TextField* emailField = field(screen.get(), QStringLiteral("Email"));
        TextField* passwordField = field(screen.get(), QStringLiteral("Password"));
        QTest::keyClicks(emailField->edit(), email);
        QTest::keyClicks(passwordField->edit(), password);
        // Typing alone validates nothing.
        QVERIFY(!emailField->error() && !passwordField->error());
        test::button(screen.get(), QStringLiteral("Log in"))->click();
        QCOMPARE(emailField->error().value_or(QString()), emailError);
        QCOMPARE(passwordField->error().value_or(QString()), passwordError);
        // Lets any queued request start before the count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(fake->requests.size(), 0);
    }

    // Spaces-only input counts as filled; the e-mail is sent trimmed and the password with its
    // spaces.
    void sendsTrimmedEmailAndUntouchedPassword()
    {
        fake->onJson("POST", "/api/auth/login", {{"token", "t-1"}});
        std::unique_ptr<LoginScreen> screen(makeScreen());
        // White space alone counts as filled; the e-mail is trimmed, the password never.
        QTest::keyClicks(field(screen.get(), QStringLiteral("Email"))->edit(), QStringLiteral("  me@x.io \t"));
        QTest::keyClicks(field(screen.get(), QStringLiteral("Password"))->edit(), QStringLiteral(" pass word "));
        // Enter in the password field submits.
        QTest::keyClick(field(screen.get(), QStringLiteral("Password"))->edit(), Qt::Key_Return);
        QTRY_COMPARE(loggedIn, QStringList{QStringLiteral("t-1")});
        QCOMPARE(fake->requests.size(), 1);
        QCOMPARE(fake->last().body, QByteArray(R"({"email":"me@x.io","password":" pass word "})"));
        QVERIFY(local.isEmpty());
    }

    // Return submits from either field, reached by Tab and Shift+Backtab.
    void opensReadyForTyping_data()
    {
        QTest::addColumn<bool>("returnInEmail");
        QTest::newRow("Return in the password field") << false;
        QTest::newRow("Return in the e-mail field") << true;
    }
    void opensReadyForTyping()
    {
        QFETCH(bool, returnInEmail);
        fake->onJson("POST", "/api/auth/login", {{"token", "t-1"}});
        std::unique_ptr<LoginScreen> screen(makeScreen());
        // The window must be active for focus to land in the e-mail field.
        QVERIFY(QTest::qWaitForWindowActive(screen.get()));
        QTRY_COMPARE(QApplication::focusWidget(), field(screen.get(), QStringLiteral("Email"))->edit());
        // Keys go to the window, as a user's do: the focus decides where they land.
        QWindow* window = screen->windowHandle();
        const auto type = [window](const char* text) {
            for (const char* c = text; *c; ++c)
                QTest::keyClick(window, *c);
        };
        type("me@x.io");
        QTest::keyClick(window, Qt::Key_Tab);
        type("pw");
        if (returnInEmail)
            QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(loggedIn, QStringList{QStringLiteral("t-1")});
        QCOMPARE(fake->last().body, QByteArray(R"({"email":"me@x.io","password":"pw"})"));
    }

    // Refused sign-in shows a prefix plus the exception text; refused local access shows the
    // server's error alone; unreachable rows end with the network error, appended at run time.
    void failuresShowTheirText_data()
    {
        QTest::addColumn<bool>("viaLocalAccess");
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<QString>("expected"); // empty: the network failure's own text after the prefix
        QTest::newRow("refused sign-in") << false << false << "Login failed: ApiException(401): bad credentials";
        QTest::newRow("refused local access") << true << false << "login required";
        QTest::newRow("sign-in unreachable") << false << true << "Login failed: ";
        QTest::newRow("local access unreachable") << true << true << "Could not reach the control plane: ";
    }
    void failuresShowTheirText()
    {
        QFETCH(bool, viaLocalAccess);
        QFETCH(bool, unreachable);
        QFETCH(QString, expected);
        fake->on("POST", "/api/auth/login", HttpResponse::text(401, "bad credentials"));
        fake->onJson("POST", "/api/auth/local-session", {{"error", "login required"}}, 403);
        ApiClient dead(deadAddress());
        if (unreachable) {
            // A separate client learns the network error's wording, so the screen's own client
            // sees only its request.
            ApiClient probe(dead.baseUrl);
            expected += errorText(test::failureOf(probe.localSession()));
        }
        // Unreachable rows hand the screen the client pointed at the dead address.
        std::unique_ptr<LoginScreen> screen(makeScreen(true, std::nullopt, unreachable ? &dead : client));
        TextField* email = field(screen.get(), QStringLiteral("Email"));
        TextField* password = field(screen.get(), QStringLiteral("Password"));
        QTest::keyClicks(email->edit(), QStringLiteral("me@x.io"));
        QTest::keyClicks(password->edit(), QStringLiteral("wrong"));
        test::button(screen.get(), viaLocalAccess ? localAccessButton : QStringLiteral("Log in"))->click();
        QTRY_COMPARE(shownError(screen.get()), expected);
        // The page stays usable with what was typed.
        QVERIFY(test::button(screen.get(), QStringLiteral("Log in"))->isEnabled());
        QVERIFY(test::button(screen.get(), localAccessButton)->isEnabled());
        QCOMPARE(email->text(), QStringLiteral("me@x.io"));
        QCOMPARE(password->text(), QStringLiteral("wrong"));
        QVERIFY(loggedIn.isEmpty() && local.isEmpty());
    }

    // Login's reply is held back while it is checked that both buttons stay locked, Return sends
    // nothing more, and everything is restored after the release.
    void bothButtonsWaitForTheRunningRequest()
    {
        auto held = fake->defer("POST", "/api/auth/login");
        fake->on("POST", "/api/auth/local-session", HttpResponse::text(500, "boom"));
        std::unique_ptr<LoginScreen> screen(makeScreen());
        QTest::keyClicks(field(screen.get(), QStringLiteral("Email"))->edit(), QStringLiteral("me@x.io"));
        QTest::keyClicks(field(screen.get(), QStringLiteral("Password"))->edit(), QStringLiteral("pw"));
        // An earlier failure is cleared when the next attempt starts.
        test::button(screen.get(), localAccessButton)->click();
        QTRY_VERIFY(!shownError(screen.get()).isEmpty());

        QAbstractButton* logIn = test::button(screen.get(), QStringLiteral("Log in"));
        QAbstractButton* localButton = test::button(screen.get(), localAccessButton);
        logIn->click();
        QTRY_VERIFY(held->pending());
        QVERIFY(shownError(screen.get()).isEmpty());
        // takesPress reports whether the button reacts to a press; a busy Log in must not.
        QVERIFY(!test::takesPress(logIn));
        QVERIFY(logIn->text().isEmpty()); // the progress indicator stands in for the label
        QVERIFY(!localButton->isEnabled());
        // Enter in the password field starts nothing while busy.
        QTest::keyClick(field(screen.get(), QStringLiteral("Password"))->edit(), Qt::Key_Return);
        QCoreApplication::processEvents();
        // Still one login request after Return while busy.
        QCOMPARE(fake->countOf("POST", "/api/auth/login"), 1);

        held->release(HttpResponse::json(200, {{"token", "t-2"}}));
        QTRY_COMPARE(loggedIn, QStringList{QStringLiteral("t-2")});
        QTRY_VERIFY(logIn->isEnabled());
        QCOMPARE(logIn->text(), QStringLiteral("Log in"));
        QVERIFY(localButton->isEnabled());
    }

    // The local-session request carries no Authorization, and its token goes only to the local
    // callback.
    void localAccessHandsOverItsToken()
    {
        fake->onJson("POST", "/api/auth/local-session", {{"token", "local-1"}});
        std::unique_ptr<LoginScreen> screen(makeScreen());
        test::button(screen.get(), localAccessButton)->click();
        QTRY_COMPARE(local, QStringList{QStringLiteral("local-1")});
        QVERIFY(loggedIn.isEmpty());
        QVERIFY(!fake->last().hasHeader("Authorization"));
    }

    // Without a local-access callback there is neither a button nor a notice label, yet the title
    // text still shows; a given notice is shown as text.
    void localAccessButtonAndNoticeOnlyWhenGiven()
    {
        std::unique_ptr<LoginScreen> without(makeScreen(false));
        QVERIFY(!test::button(without.get(), localAccessButton));
        QVERIFY(!without->findChild<QLabel*>(QStringLiteral("loginNotice")));
        QVERIFY(test::showsText(without.get(), QStringLiteral("Vornick")));

        const QString notice = QStringLiteral("Your session ended. Sign in to continue.");
        std::unique_ptr<LoginScreen> with(makeScreen(true, notice));
        QVERIFY(test::button(with.get(), localAccessButton));
        QVERIFY(test::showsText(with.get(), notice));
    }
};

} // namespace tst_login_screen

VORNICK_TEST_MAIN(tst_login_screen, TestLoginScreen)
#include "tst_login_screen.moc"
