/*
 * Drives the deployment catalog screen against a fake HTTP server. Each test registers a canned
 * stacks list, opens the screen on a page navigator and checks what the screen shows and what it
 * sends. open() pushes the screen from a detached coroutine, so the test keeps control while the
 * page is still open, and the value the page pops with lands in `result`. init() clears that
 * result and registers a default 202 answer for POST /api/deployments, which a test may register
 * again with another body before calling open(). sheet() finds the deploy parameter sheet anywhere
 * in the navigator's window once the screen has opened it.
 */
#include "api/api_client.h"
#include "api/run_detached.h"
#include "features/deployments/catalog_screen.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/page_navigator.h"
#include "widgets/snack_bar.h"
#include "widgets/text_field.h"

#include <QLineEdit>
#include <QtTest>

namespace tst_catalog {

namespace {

// Builds one stack entry in the shape the stacks endpoint answers with. The name is always "Stack
// " plus the id, so a test looks for "Stack a" to see the row for id "a". The parameters default
// to an empty array, which means a deploy with no fields to fill.
FakeJson stack(
    const char* id, const char* category, FakeJson parameters = FakeJson::array(), const char* description = "A stack")
{
    return {{"id", id}, {"name", std::string("Stack ") + id}, {"description", description}, {"category", category},
        {"parameters", parameters}};
}

} // namespace

class TestCatalog : public test::ScreenTest {
    Q_OBJECT

    CatalogScreen* screen = nullptr;
    // Empty until the pushed screen is popped. noParametersAndNoId expects a null QVariant here
    // when the deploy answer carries an empty id, and parametersAreSentAsTyped expects the
    // returned id.
    std::optional<QVariant> result;

    void open()
    {
        showNavigator({1024, 700});
        screen = new CatalogScreen(client, "s1", "edge-01");
        // The push is awaited inside this coroutine and run detached, so open() returns at once
        // and the test can click through the screen while the push is still pending. The popped
        // value is written through `out` when the page closes.
        auto run = [](PageNavigator* n, QWidget* page, std::optional<QVariant>* out) -> QCoro::Task<void> {
            *out = co_await n->push(page);
        };
        runDetached(run(navigator, screen, &result));
    }
    // Searches the whole navigator window, so the sheet is found wherever it is placed under it.
    // It returns null until the screen has opened the sheet, which is why callers wrap it in
    // QTRY_VERIFY first.
    DeployParamsSheet* sheet() const { return navigator->window()->findChild<DeployParamsSheet*>(); }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        result.reset();
        startFake();
        // noParametersAndNoId registers this same route again with an empty id and expects its own
        // answer to be the one used.
        fake->onJson("POST", "/api/deployments", {{"deploymentId", "dep-5"}}, 202);
    }
    void cleanup() { tearDown(); }

    void chipsAndRows()
    {
        // Exactly 40 characters, the length at which isThreeLine still answers false; one more
        // unit below makes it true.
        const char* forty = "0123456789012345678901234567890123456789";
        fake->onJson("GET", "/api/stacks",
            FakeJson::array({stack("a", "web", FakeJson::array(), forty), stack("b", "database"), stack("c", "web")}));
        open();
        QTRY_VERIFY(test::button(screen, "All"));
        QVERIFY(test::button(screen, "Web / Apps"));
        QVERIFY(test::button(screen, "Databases"));
        // Choosing a chip filters the rows already loaded: the web stack "a" goes, the database
        // stack "b" stays, and the stacks list is still fetched only once.
        test::button(screen, "Databases")->click();
        QTRY_VERIFY(!test::showsText(screen, "Stack a"));
        QTRY_VERIFY(test::showsText(screen, "Stack b"));
        QCOMPARE(fake->countOf("GET", "/api/stacks"), 1);

        StackSummary s;
        s.description = forty;
        QVERIFY(!CatalogScreen::isThreeLine(s));
        // One more character makes 41 UTF-16 units, which is enough for isThreeLine to answer
        // true.
        s.description += QChar(0x00E9);
        QVERIFY(CatalogScreen::isThreeLine(s));
        // Counted in UTF-16 units: 20 emoji are 40 units, 21 are 42.
        s.description = QString::fromUcs4(U"\U0001F600").repeated(20);
        QVERIFY(!CatalogScreen::isThreeLine(s));
        s.description += QString::fromUcs4(U"\U0001F600");
        QVERIFY(CatalogScreen::isThreeLine(s));
    }

    void oneCategoryHasNoChips()
    {
        fake->onJson("GET", "/api/stacks", FakeJson::array({stack("a", "web"), stack("b", "web")}));
        open();
        QTRY_VERIFY(test::showsText(screen, "Stack b"));
        // With only one category the screen shows no chips at all, so not even "All" exists.
        QVERIFY(!test::button(screen, "All"));
    }

    // Blanks pass "Required" and are sent as typed; an empty field stops the sheet.
    void parametersAreSentAsTyped()
    {
        fake->onJson("GET", "/api/stacks",
            FakeJson::array({stack("a", "web",
                FakeJson::array({{{"key", "DOMAIN"}, {"label", "Domain"}, {"default", ""}},
                    {{"key", "PASSWORD"}, {"label", "Password"}, {"default", "s3cret"}, {"secret", true}}}))}));
        open();
        QTRY_VERIFY(test::button(screen, "Deploy"));
        test::button(screen, "Deploy")->click();
        QTRY_VERIFY(sheet());
        test::button(sheet(), "Deploy")->click();
        QCOMPARE(test::field(sheet(), "Domain")->error(), std::optional<QString>("Required"));
        QCOMPARE(fake->countOf("POST", "/api/deployments"), 0);
        test::field(sheet(), "Domain")->edit()->setText("   ");
        test::button(sheet(), "Deploy")->click();
        QTRY_COMPARE(fake->countOf("POST", "/api/deployments"), 1);
        const FakeJson body = fake->lastTo("POST", "/api/deployments").json();
        QCOMPARE(body["env"], FakeJson({{"DOMAIN", "   "}, {"PASSWORD", "s3cret"}}));
        QCOMPARE(body["serverId"], "s1");
        QTRY_VERIFY(result.has_value());
        QCOMPARE(result->toString(), QString("dep-5"));
    }

    // No parameters deploy with an empty map; an answer without an id closes the page without a result.
    void noParametersAndNoId()
    {
        fake->onJson("GET", "/api/stacks", FakeJson::array({stack("a", "web")}));
        fake->onJson("POST", "/api/deployments", {{"deploymentId", ""}}, 202);
        open();
        QTRY_VERIFY(test::button(screen, "Deploy"));
        test::button(screen, "Deploy")->click();
        QTRY_VERIFY(sheet());
        test::button(sheet(), "Deploy")->click();
        QTRY_COMPARE(fake->countOf("POST", "/api/deployments"), 1);
        QCOMPARE(fake->lastTo("POST", "/api/deployments").json()["env"], FakeJson::object());
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->isNull());
    }

    void failures()
    {
        fake->on("GET", "/api/stacks", HttpResponse::text(500, "down"));
        open();
        QTRY_VERIFY(test::showsText(screen, "Failed to load catalog: ApiException(500): down"));
    }
};

} // namespace tst_catalog

VORNICK_TEST_MAIN(tst_catalog, TestCatalog)
#include "tst_catalog.moc"
