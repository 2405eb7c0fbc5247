// The administrators' tabs against the fake control plane: registries (add with credentials, remove)
// and the image policy (the switch and the approved patterns).
#include "api/api_client.h"
#include "features/images/image_admin_widgets.h"
#include "features/images/image_policy_screen.h"
#include "features/images/registries_screen.h"
#include "image_fixtures.h"
#include "screen_test.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/text_field.h"
#include "widgets/toggle_switch.h"

#include "test_main.h"
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

namespace tst_image_admin {

using namespace images;

// Two registries: the first has a username and the second has none, so the list can be checked
// both with and without the user shown after the URL.
FakeJson registries()
{
    return FakeJson::array({{{"id", "r1"}, {"name", "Acme"}, {"url", "https://ghcr.io"}, {"username", "ci"}},
        {{"id", "r2"}, {"name", "Mirror"}, {"url", "https://mirror.local"}}});
}

// Two approved patterns. Only the first has a note; the pattern tests wait on its text "Web
// servers" as the sign that the list has loaded. The second, a bare repository, is the one the
// dustbin test removes by its id "p2".
FakeJson patterns()
{
    return FakeJson::array({{{"id", "p1"}, {"pattern", "nginx:*"}, {"note", "Web servers"}},
        {{"id", "p2"}, {"pattern", "ghcr.io/acme/web"}}});
}

// The compact JSON a request body carries (raw strings holding "//" would trip moc).
QByteArray body(const FakeJson& json)
{
    // The data rows compare these bytes against the bodies the screens send, so the comparison is
    // exact, key order and spacing included.
    return QByteArray::fromStdString(json.dump());
}

// Builds a screen of type S on the shared client, gives it a fixed 900×600 size and shows it. The
// caller holds it through the unique_ptr, so each screen is destroyed when its test function
// returns.
template <typename S> std::unique_ptr<S> shown(ApiClient* client)
{
    auto screen = std::make_unique<S>(client);
    screen->resize(900, 600);
    screen->show();
    return screen;
}

// Every slot starts from a fresh fake in init and ends with tearDown in cleanup. A route a test
// overrides with a later on() call therefore lasts only for that test.
class TestImageAdmin : public test::ScreenTest {
    Q_OBJECT

    static void fill(QDialog* dialog, const QString& label, const QString& text)
    {
        // Types the text into the line edit of the form field with that label, one key at a time,
        // so the dialog sees the same edits a user would make. An empty text types nothing and
        // leaves the field blank.
        QTest::keyClicks(test::field(dialog, label)->edit(), text);
    }

    static QToolButton* dustbin(QWidget* screen, const QString& name)
    {
        // Matches a row's remove button by its accessible name, for example "Remove Acme". It
        // skips hidden buttons and returns null until the row is drawn, which is why callers poll
        // it with QTRY_VERIFY.
        for (auto* b : screen->findChildren<QToolButton*>("removeButton"))
            if (b->accessibleName() == QStringLiteral("Remove ") + name && b->isVisible())
                return b;
        return nullptr;
    }

private slots:
    // Applies the theme once for the whole class, before any screen is built.
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        // Sets the default answers for both screens. The policy starts off ("enabled": false), and
        // each add answers 201 with an empty object.
        startFake();
        fake->onJson("GET", "/api/registries", registries());
        fake->on("POST", "/api/registries", HttpResponse::json(201, FakeJson::object()));
        fake->on("DELETE", "/api/registries/{id}", HttpResponse::empty(204));
        fake->onJson("GET", "/api/image-policies/settings", {{"enabled", false}});
        fake->on("PATCH", "/api/image-policies/settings", HttpResponse::empty(204));
        fake->onJson("GET", "/api/image-policies", patterns());
        fake->on("POST", "/api/image-policies", HttpResponse::json(201, FakeJson::object()));
        fake->on("DELETE", "/api/image-policies/{id}", HttpResponse::empty(204));
    }
    void cleanup() { tearDown(); }

    void registryRowsShowTheUserAfterTheUrl()
    {
        auto screen = shown<RegistriesScreen>(client);
        QTRY_VERIFY(test::showsText(screen.get(), "https://ghcr.io (ci)"));
        QVERIFY(test::showsText(screen.get(), "https://mirror.local"));
    }

    // Each row gives the four typed texts in Name, URL, Username, Password order and the body
    // expected. Name, URL and username are trimmed, while the password goes out as typed, spaces
    // and all. An empty expected body means nothing may be posted, which is the case for a blank
    // name or a blank URL.
    void addingARegistry_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("trimmed but the password")
            << QStringList({" Acme ", " https://ghcr.io ", " ci ", " s3cret "})
            << body({{"name", "Acme"}, {"url", "https://ghcr.io"}, {"username", "ci"}, {"password", " s3cret "}});
        QTest::newRow("no credentials") << QStringList({"Mirror", "https://mirror.local", "",
            ""}) << body({{"name", "Mirror"}, {"url", "https://mirror.local"}, {"username", ""}, {"password", ""}});
        QTest::newRow("blank name") << QStringList({"   ", "https://x", "u", "p"}) << QByteArray();
        QTest::newRow("blank url") << QStringList({"X", "  ", "u", "p"}) << QByteArray();
    }
    void addingARegistry()
    {
        QFETCH(QStringList, typed);
        QFETCH(QByteArray, sent);
        auto screen = shown<RegistriesScreen>(client);
        // Waits for the first load, so that the count of list requests starts at exactly 1 before
        // the form opens.
        QTRY_VERIFY(!screen->isLoading());
        screen->addButton()->click();
        AddFormDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog<AddFormDialog>()));
        // The password field must mask its input.
        QCOMPARE(test::field(dialog, "Password")->edit()->echoMode(), QLineEdit::Password);
        const QStringList labels{"Name", "URL", "Username", "Password"};
        for (int i = 0; i < 4; ++i)
            fill(dialog, labels[i], typed[i]);
        test::button(dialog, "Add")->click();
        // Rejected input: the form is expected to close with no POST, no reload (the list GET
        // count stays 1) and no snack bar.
        if (sent.isEmpty()) {
            QTRY_VERIFY(!shownDialog<AddFormDialog>());
            QCOMPARE(fake->countOf("POST", "/api/registries"), 0);
            QCOMPARE(fake->countOf("GET", "/api/registries"), 1);
            QVERIFY(!SnackBar::current(screen.get()));
            return;
        }
        // A second list GET marks the reload that follows a successful add; only after it is the
        // posted body compared.
        QTRY_COMPARE(fake->countOf("GET", "/api/registries"), 2);
        QCOMPARE(fake->requestsTo("POST", "/api/registries").first().body, sent);
    }

    // The form stays open while the registry is added: a refusal (here an answer without "created") shows
    // in it with every field kept, and a later success closes it and reloads the list.
    void aRefusedAddKeepsTheForm()
    {
        // Replaces the default 201 answer for this test with a plain-text 200.
        fake->on("POST", "/api/registries", HttpResponse::text(200, "stored"));
        auto screen = shown<RegistriesScreen>(client);
        QTRY_VERIFY(!screen->isLoading());
        screen->addButton()->click();
        // A QPointer turns to null if the dialog is deleted. The poll below therefore stops either
        // on the error text or on the dialog's disappearance, and QVERIFY2 then tells the two
        // cases apart.
        QPointer<AddFormDialog> dialog;
        QTRY_VERIFY((dialog = shownDialog<AddFormDialog>()));
        const QStringList labels{"Name", "URL", "Username", "Password"};
        const QStringList typed{"Acme", "https://ghcr.io", "ci", "s3cret"};
        for (int i = 0; i < 4; ++i)
            fill(dialog, labels[i], typed[i]);
        test::button(dialog, "Add")->click();
        QTRY_VERIFY(!dialog || test::showsText(dialog, "Failed to add registry: ApiException(200): stored"));
        QVERIFY2(dialog && dialog->isVisible(), "the form closed on a refusal");
        // Each of the four fields still holds exactly what was typed.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(test::field(dialog, labels[i])->text(), typed[i]);
        // The refusal is reported only inside the form: no snack bar appears and no reload is
        // made.
        QCOMPARE(snackText(screen.get()), QString());
        QCOMPARE(fake->countOf("GET", "/api/registries"), 1);

        // Restores the 201 answer while the same form stays open. Pressing Add again resends the
        // kept fields, giving two POSTs in all and one reload.
        fake->on("POST", "/api/registries", HttpResponse::json(201, FakeJson::object()));
        test::button(dialog, "Add")->click();
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QTRY_COMPARE(fake->countOf("GET", "/api/registries"), 2);
        QCOMPARE(fake->countOf("POST", "/api/registries"), 2);
    }

    void removingARegistryAsksFirst()
    {
        auto screen = shown<RegistriesScreen>(client);
        QToolButton* remove = nullptr;
        // Waits for Acme's row to be drawn. Its dustbin must open a confirmation instead of
        // deleting at once.
        QTRY_VERIFY((remove = dustbin(screen.get(), "Acme")));
        remove->click();
        ConfirmDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog<ConfirmDialog>()));
        QVERIFY(test::showsText(dialog, "Remove Acme?"));
        QVERIFY(test::showsText(dialog, "Pulls and searches configured against this registry will stop working."));
        test::button(dialog, "Remove")->click();
        QTRY_COMPARE(fake->countOf("GET", "/api/registries"), 2);
        // requestsTo groups requests by the route template, while path() gives the real path.
        // "/api/registries/r1" proves the id of the Acme row was sent, not its name.
        QCOMPARE(fake->requestsTo("DELETE", "/api/registries/{id}").first().path(), QByteArray("/api/registries/r1"));
    }

    void aFailedRegistryLoadShowsItsText()
    {
        // With a 500 and a plain-text body, the page is expected to show "Failed to load
        // registries: " followed by "ApiException(500): db down".
        fake->on("GET", "/api/registries", HttpResponse::text(500, "db down"));
        auto screen = shown<RegistriesScreen>(client);
        QTRY_VERIFY(test::showsText(screen.get(), "Failed to load registries: ApiException(500): db down"));
    }

    // One row lets the held settings load succeed, the other makes it fail.
    void theSwitchMovesOnlyOnceLoaded_data()
    {
        QTest::addColumn<bool>("loadFails");
        QTest::newRow("loaded") << false;
        QTest::newRow("load failed") << true;
    }
    void theSwitchMovesOnlyOnceLoaded()
    {
        QFETCH(bool, loadFails);
        // defer holds the settings answer until release(), so the switch can be checked while the
        // load is still pending.
        auto held = fake->defer("GET", "/api/image-policies/settings");
        auto screen = shown<ImagePolicyScreen>(client);
        QTRY_VERIFY(held->pending());
        // While loading, the switch is off and cannot be pressed.
        QVERIFY(!screen->policySwitch()->isEnabled());
        QVERIFY(!screen->policySwitch()->isOn());
        // Success with "enabled": true leaves the switch on and enabled. A 500 leaves it off and
        // disabled.
        held->release(loadFails ? HttpResponse::text(500, "down") : HttpResponse::json(200, {{"enabled", true}}));
        QTRY_COMPARE(screen->policySwitch()->isOn(), !loadFails);
        QCOMPARE(screen->policySwitch()->isEnabled(), !loadFails);
    }

    // 204 accepts the change and 403 refuses it. The snack text is checked only when the row gives
    // one.
    void switchChanges_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("snack");
        QTest::newRow("made") << 204 << true << QString();
        QTest::newRow("refused") << 403 << false << "Failed to update policy: ApiException(403): admins only";
    }
    void switchChanges()
    {
        QFETCH(int, status);
        QFETCH(bool, on);
        QFETCH(QString, snack);
        // Only the PATCH is held; the settings GET from init answers "enabled": false, so the
        // switch becomes enabled and off.
        auto held = fake->defer("PATCH", "/api/image-policies/settings");
        auto screen = shown<ImagePolicyScreen>(client);
        QTRY_VERIFY(screen->policySwitch()->isEnabled());
        screen->policySwitch()->click();
        QTRY_VERIFY(held->pending());
        // Pressing the off switch sends {"enabled":true}, compared as raw bytes.
        QCOMPARE(fake->lastTo("PATCH", "/api/image-policies/settings").body, QByteArray(R"({"enabled":true})"));
        // While the PATCH is pending, the switch is disabled and has not flipped yet.
        QVERIFY(!screen->policySwitch()->isEnabled());
        QVERIFY(!screen->policySwitch()->isOn());
        // After the answer the switch is enabled again. It is on only if the change was accepted,
        // and a refusal also shows its text in the snack bar.
        held->release(status == 204 ? HttpResponse::empty(204) : HttpResponse::text(status, "admins only"));
        QTRY_VERIFY(screen->policySwitch()->isEnabled());
        QCOMPARE(screen->policySwitch()->isOn(), on);
        if (!snack.isEmpty())
            QCOMPARE(snackText(screen.get()), snack);
    }

    // Pattern and note are sent trimmed, and a blank note goes out as an empty string. A blank
    // pattern posts nothing at all.
    void addingAPattern_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("trimmed") << " redis:7* "
                                 << " cache " << QByteArray(R"({"pattern":"redis:7*","note":"cache"})");
        QTest::newRow("blank note sent empty") << "redis"
                                               << "   " << QByteArray(R"({"pattern":"redis","note":""})");
        QTest::newRow("blank pattern sends nothing") << "   "
                                                     << "note" << QByteArray();
    }
    void addingAPattern()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, note);
        QFETCH(QByteArray, sent);
        auto screen = shown<ImagePolicyScreen>(client);
        // Waiting for the first pattern's note makes sure the list loaded before the form opens.
        QTRY_VERIFY(test::showsText(screen.get(), "Web servers"));
        screen->addButton()->click();
        AddFormDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog<AddFormDialog>()));
        QVERIFY(test::showsText(dialog, "A repository allows all its tags; * matches anything."));
        fill(dialog, "Pattern", pattern);
        fill(dialog, "Note (optional)", note);
        test::button(dialog, "Add")->click();
        // As with registries, a rejected form closes and no POST is made.
        if (sent.isEmpty()) {
            QTRY_VERIFY(!shownDialog<AddFormDialog>());
            QCOMPARE(fake->countOf("POST", "/api/image-policies"), 0);
            return;
        }
        // A second pattern GET is the reload after a successful add.
        QTRY_COMPARE(fake->countOf("GET", "/api/image-policies"), 2);
        QCOMPARE(fake->requestsTo("POST", "/api/image-policies").first().body, sent);
    }

    void theDustbinRemovesAPatternAtOnce()
    {
        auto screen = shown<ImagePolicyScreen>(client);
        QToolButton* remove = nullptr;
        // The dustbin is found by the pattern's own text, since the second pattern has no other
        // name.
        QTRY_VERIFY((remove = dustbin(screen.get(), "ghcr.io/acme/web")));
        remove->click();
        QTRY_COMPARE(fake->countOf("GET", "/api/image-policies"), 2);
        QCOMPARE(fake->requestsTo("DELETE", "/api/image-policies/{id}").first().path(),
            QByteArray("/api/image-policies/p2"));
        // Unlike a registry, a pattern is deleted without any dialog, and the DELETE carries its
        // id p2.
        QVERIFY(!shownDialog<QDialog>());
    }
};

} // namespace tst_image_admin

VORNICK_TEST_MAIN(tst_image_admin, TestImageAdmin)
#include "tst_image_admin.moc"
