/*
 * Drives the settings screen's login switch against the fake control plane. init starts a fresh
 * fake and clears modeChanges before each test, and cleanup tears it down. Each test scripts GET
 * and PUT replies on /api/settings/access before it builds the screen. The GET reply decides
 * whether the switch is enabled and whether it is on. Turning the switch on goes through a
 * password dialog, turning it off sends the flag alone, and a change that succeeds reports its new
 * value through the callback that modeChanges records.
 */
#include "api/api_client.h"
#include "features/settings/require_login_dialog.h"
#include "features/settings/settings_screen.h"
#include "screen_test.h"
#include "test_support.h"
#include "widgets/snack_bar.h"
#include "widgets/toggle_switch.h"

#include "test_main.h"
#include <QLineEdit>

namespace tst_settings_screen {

// modeChanges collects each value the screen passes to its callback, so a test can check that
// nothing was reported or that exactly one value was.
class TestSettingsScreen : public test::ScreenTest {
    Q_OBJECT

    QList<bool> modeChanges;

    SettingsScreen* makeScreen()
    {
        // Each call builds and shows a new 800 × 600 screen that the caller owns; every test wraps
        // it in a unique_ptr.
        auto* screen = new SettingsScreen(client, [this](bool required) { modeChanges.append(required); });
        screen->resize(800, 600);
        screen->show();
        return screen;
    }
    static ToggleSwitch* toggle(SettingsScreen* screen) { return screen->findChild<ToggleSwitch*>(); }
    static RequireLoginDialog* dialog(SettingsScreen* screen)
    {
        // A dialog that exists but is hidden counts as absent, so a closed dialog that has not yet
        // been deleted still reads as gone.
        auto* d = screen->findChild<RequireLoginDialog*>();
        return d && d->isVisible() ? d : nullptr;
    }

private slots:
    void init()
    {
        startFake();
        modeChanges.clear();
    }
    void cleanup() { tearDown(); }

    void switchFollowsTheSettings_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("subtitleStart");
        // Only localListener decides whether the switch can be used and which subtitle shows,
        // while requireLocalLogin sets its position. The extra key in the second row must be
        // ignored. The string values in the last row are not taken as true, so the switch is both
        // disabled and off.
        QTest::newRow("local, off") << R"({"localListener":true,"requireLocalLogin":false})" << true << false
                                    << "Off: anyone using this computer";
        QTest::newRow("local, on") << R"({"localListener":true,"requireLocalLogin":true,"x":1})" << true << true
                                   << "Off: anyone using this computer";
        QTest::newRow("network") << R"({"localListener":false,"requireLocalLogin":true})" << false << true
                                 << "This server listens on a network address";
        QTest::newRow("text true is not true") << R"({"localListener":"true","requireLocalLogin":"true"})" << false
                                               << false << "This server listens on a network address";
    }
    void switchFollowsTheSettings()
    {
        QFETCH(QString, settings);
        QFETCH(bool, enabled);
        QFETCH(bool, on);
        QFETCH(QString, subtitleStart);
        fake->onJson("GET", "/api/settings/access", FakeJson::parse(settings.toStdString()));
        std::unique_ptr<SettingsScreen> screen(makeScreen());
        // The title appearing is the sign that the GET reply has been applied.
        QTRY_VERIFY(test::showsText(screen.get(), QStringLiteral("Require login on this computer")));
        QVERIFY(test::showsText(screen.get(), QStringLiteral("Access")));
        QVERIFY(test::showsText(screen.get(), subtitleStart, true));
        QCOMPARE(toggle(screen.get())->isEnabled(), enabled);
        QCOMPARE(toggle(screen.get())->isOn(), on);
    }

    void loadFailureShowsItsText()
    {
        auto held = fake->defer("GET", "/api/settings/access");
        std::unique_ptr<SettingsScreen> screen(makeScreen());
        // pending() turning true means the GET has reached the fake and is being held, so the
        // loading text is checked while no reply exists yet.
        QTRY_VERIFY(held->pending());
        QVERIFY(test::showsText(screen.get(), QStringLiteral("Loading settings…")));
        held->release(HttpResponse::json(500, {{"error", "boom"}}));
        QTRY_VERIFY(test::showsText(screen.get(), QStringLiteral("Could not load settings: ApiException(500): boom")));
        // The load error shows the server's error text, and the screen offers no Retry button.
        QVERIFY(!test::button(screen.get(), QStringLiteral("Retry")));
    }

    void turningOnAsksForThePassword_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("body"); // empty: nothing sent
        // An empty body marks the cancel row. The empty-password row still sends a PUT, with the
        // password as an empty string.
        QTest::newRow("cancel") << false << "secret" << QByteArray();
        QTest::newRow("confirm") << true << "secret" << QByteArray(R"({"requireLocalLogin":true,"password":"secret"})");
        QTest::newRow("empty password") << true << "" << QByteArray(R"({"requireLocalLogin":true,"password":""})");
    }
    void turningOnAsksForThePassword()
    {
        QFETCH(bool, confirm);
        QFETCH(QString, password);
        QFETCH(QByteArray, body);
        fake->onJson("GET", "/api/settings/access", {{"localListener", true}, {"requireLocalLogin", false}});
        fake->onJson("PUT", "/api/settings/access", {{"localListener", true}, {"requireLocalLogin", true}});
        std::unique_ptr<SettingsScreen> screen(makeScreen());
        QTRY_VERIFY(toggle(screen.get())->isEnabled());
        toggle(screen.get())->click();
        QTRY_VERIFY(dialog(screen.get()));
        RequireLoginDialog* d = dialog(screen.get());
        QVERIFY(test::showsText(d, QStringLiteral("Enter your admin password to confirm you can sign in."), true));
        QLineEdit* field = d->findChild<QLineEdit*>(QStringLiteral("adminPassword"));
        // The field is found by its object name and must mask what is typed.
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QTest::keyClicks(field, password);
        // Return in the field confirms; the cancel row uses the dialog's Cancel button instead.
        if (confirm)
            QTest::keyClick(field, Qt::Key_Return);
        else
            test::button(d, QStringLiteral("Cancel"))->click();
        if (body.isEmpty()) {
            QTRY_VERIFY(!dialog(screen.get()));
            // Lets any queued work after the dialog closes run first, so a PUT sent late would
            // still be counted.
            QCoreApplication::processEvents();
            QCOMPARE(fake->countOf("PUT", "/api/settings/access"), 0);
            QVERIFY(!toggle(screen.get())->isOn());
            QVERIFY(modeChanges.isEmpty());
            return;
        }
        // A confirmed change reports true once, after the PUT reply arrives. The body is compared
        // byte for byte, so key order matters.
        QTRY_COMPARE(modeChanges, QList<bool>{true});
        QCOMPARE(fake->last().body, body);
    }

    void turningOffSendsOnlyTheFlag()
    {
        fake->onJson("GET", "/api/settings/access", {{"localListener", true}, {"requireLocalLogin", true}});
        // The PUT is held so the in-flight state can be checked before any reply.
        auto held = fake->defer("PUT", "/api/settings/access");
        std::unique_ptr<SettingsScreen> screen(makeScreen());
        QTRY_VERIFY(toggle(screen.get())->isEnabled());
        toggle(screen.get())->click();
        QTRY_VERIFY(held->pending());
        QVERIFY(!dialog(screen.get()));
        QCOMPARE(fake->last().body, QByteArray(R"({"requireLocalLogin":false})"));
        // In flight: the switch keeps the old value and cannot be toggled again.
        QVERIFY(toggle(screen.get())->isOn());
        QVERIFY(!toggle(screen.get())->isEnabled());
        // Releasing with requireLocalLogin false reports false once.
        held->release(HttpResponse::json(200, {{"localListener", true}, {"requireLocalLogin", false}}));
        QTRY_COMPARE(modeChanges, QList<bool>{false});
    }

    void networkReplyIsShownWithoutEndingTheSession()
    {
        fake->onJson("GET", "/api/settings/access", {{"localListener", true}, {"requireLocalLogin", true}});
        // The PUT reply says the server now listens on a network address. The screen shows the
        // network subtitle with a disabled switch in the off position and reports no mode change.
        fake->onJson("PUT", "/api/settings/access", {{"localListener", false}, {"requireLocalLogin", false}});
        std::unique_ptr<SettingsScreen> screen(makeScreen());
        QTRY_VERIFY(toggle(screen.get())->isEnabled());
        toggle(screen.get())->click();
        QTRY_VERIFY(test::showsText(screen.get(), QStringLiteral("This server listens on a network address"), true));
        QVERIFY(!toggle(screen.get())->isOn());
        QVERIFY(!toggle(screen.get())->isEnabled());
        QVERIFY(modeChanges.isEmpty());
    }

    void refusalShowsASnackBar()
    {
        fake->onJson("GET", "/api/settings/access", {{"localListener", true}, {"requireLocalLogin", true}});
        // A 403 reply keeps the old state: the error text appears in a snack bar, the switch is
        // back on and enabled, and no mode change is reported.
        fake->onJson("PUT", "/api/settings/access", {{"error", "not allowed"}}, 403);
        std::unique_ptr<SettingsScreen> screen(makeScreen());
        QTRY_VERIFY(toggle(screen.get())->isEnabled());
        toggle(screen.get())->click();
        QTRY_VERIFY(SnackBar::current(screen.get()));
        QCOMPARE(SnackBar::current(screen.get())->text(),
            QStringLiteral("Could not change login setting: ApiException(403): not allowed"));
        QVERIFY(toggle(screen.get())->isOn());
        QVERIFY(toggle(screen.get())->isEnabled());
        QVERIFY(modeChanges.isEmpty());
    }
};

} // namespace tst_settings_screen

VORNICK_TEST_MAIN(tst_settings_screen, TestSettingsScreen)
#include "tst_settings_screen.moc"
