// Renders the Compose editor (visual and YAML), the version history and a diff to PNG so that their
// look can be checked by eye. Against the demo control plane:
//   VORNICK_LOOK_DIR=/tmp/look VORNICK_LOOK_CONTROL_PLANE=http://127.0.0.1:8080 build/dev/tests/tests_compose
//   tst_compose_look
// Without VORNICK_LOOK_CONTROL_PLANE a scripted fake stands in; without VORNICK_LOOK_DIR nothing is
// written and the test only checks that the pages fill in.
#include "api/compose_api.h"
#include "api/run_detached.h"
#include "fake_control_plane.h"
#include "features/compose/compose_diff_screen.h"
#include "features/compose/compose_editor_screen.h"
#include "features/compose/compose_version_history_screen.h"
#include "features/compose/compose_visual_editor.h"
#include "look_support.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/page_navigator.h"
#include "widgets/segmented_buttons.h"
#include "widgets/text_field.h"

#include "test_main.h"
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace tst_compose_look {

namespace {

// The gateway text has a healthcheck key and a build key, the two keys the scripted parse reply
// warns about.
const char* const gatewayYaml = "# Edge gateway\nservices:\n  proxy:\n    image: traefik:v3.0\n    ports:\n"
                                "      - \"443:443\"\n    healthcheck:\n      test: [\"CMD\", \"traefik\", "
                                "\"healthcheck\"]\n  auth:\n    image: ghcr.io/acme/auth:0.9.1\n    build: ./auth\n";

// Builds one compose file record in the form the fake lists it; every file made here names a
// single service, web.
FakeJson file(const char* id, const char* name, const std::string& content, int version)
{
    return {{"id", id}, {"name", name}, {"content", content}, {"version", version}, {"serviceNames", {"web"}},
        {"createdAt", "2026-10-01T10:00:00Z"}, {"updatedAt", "2026-12-10T08:15:30.123Z"}};
}

} // namespace

class TestComposeLook : public test::LookTest {
    Q_OBJECT

    QList<ComposeFile> files;

    // Returns the first file with that name, else the first file listed, so a test still gets a
    // file when the listing lacks the name. With no files at all, value(0) gives a default
    // ComposeFile.
    ComposeFile named(const QString& name)
    {
        for (const ComposeFile& f : files)
            if (f.name == name)
                return f;
        return files.value(0);
    }

private slots:
    void initTestCase()
    {
        AppTheme::apply();
        // The routes are scripted only when this returns true; the listing at the end runs in both
        // cases.
        if (test::openLookControlPlane(fake, client)) {
            // The listed shop file is this text plus one comment line, while version v1 holds the
            // text alone, so comparing the current text with v1 shows a one-line difference.
            std::string shop
                = "services:\n  web:\n    image: ghcr.io/acme/shop-web:1.4.2\n    restart: unless-stopped\n"
                  "    ports:\n      - \"80:8080\"\n  worker:\n    image: ghcr.io/acme/shop-worker:1.4.2\n";
            fake->onJson("GET", "/api/compose-files",
                FakeJson::array(
                    {file("cf-shop", "shop", shop + "# tuned 2\n", 3), file("cf-gateway", "gateway", gatewayYaml, 1)}));
            // The version timestamps carry three, six and no fractional digits.
            fake->onJson("GET", "/api/compose-files/cf-shop/versions",
                FakeJson::array({{{"id", "v3"}, {"versionNumber", 3}, {"name", "shop"},
                                     {"createdAt", "2026-12-10T08:15:30.123Z"}},
                    {{"id", "v2"}, {"versionNumber", 2}, {"name", "shop"},
                        {"createdAt", "2026-12-08T08:15:30.123456Z"}},
                    {{"id", "v1"}, {"versionNumber", 1}, {"name", "shop"}, {"createdAt", "2026-11-15T10:00:00Z"}}}));
            // Of the three versions, only v1 has its content scripted.
            fake->onJson("GET", "/api/compose-files/cf-shop/versions/v1",
                {{"id", "v1"}, {"content", shop}, {"createdAt", "2026-11-15T10:00:00Z"}});
            // Validating the gateway file gets this reply: valid, two services, not editable in
            // the visual editor, and two warnings.
            fake->onJson("POST", "/api/compose-files/parse",
                {{"valid", true}, {"errors", FakeJson::array()}, {"serviceNames", {"proxy", "auth"}},
                    {"visualEditable", false},
                    {"services",
                        {{{"name", "proxy"}, {"image", "traefik:v3.0"}, {"ports", {"443:443"}}},
                            {{"name", "auth"}, {"image", "ghcr.io/acme/auth:0.9.1"}}}},
                    {"warnings",
                        {"\"healthcheck\" is kept in the file but not shown in the visual editor",
                            "\"build\" is kept in the file but not shown in the visual editor"}}});
        }
        // Loads the files once for all tests; each test then picks from them by name.
        auto task = client->listComposeFiles();
        files = test::await(std::move(task));
        QVERIFY(!files.isEmpty());
    }

    void editor_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024x700") << QSize(1024, 700);
        QTest::newRow("1440x900") << QSize(1440, 900);
        // A narrow, tall window, to picture the compact layout.
        QTest::newRow("compact") << QSize(420, 860);
    }
    void editor()
    {
        QFETCH(QSize, size);
        const QString tag = QTest::currentDataTag();
        {
            // No file is given, so this is a new file; the name and Image fields are typed in
            // before the picture is taken.
            auto* screen = new ComposeEditorScreen(client.get(), std::nullopt);
            PageNavigator navigator(new QWidget);
            auto pushed = navigator.push(screen);
            navigator.resize(size);
            navigator.show();
            QVERIFY(QTest::qWaitForWindowExposed(&navigator));
            screen->nameEdit()->setText("blog-platform");
            test::field(screen->visualEditor(), "Image")->edit()->setText("ghost:5");
            save(&navigator, "compose-editor-visual-" + tag);
        }
        {
            auto* screen = new ComposeEditorScreen(client.get(), named("gateway"));
            PageNavigator navigator(new QWidget);
            auto pushed = navigator.push(screen);
            navigator.resize(size);
            navigator.show();
            QVERIFY(QTest::qWaitForWindowExposed(&navigator));
            test::button(screen, "Validate")->click();
            // Validate runs in the background. The picture is taken only once the screen is no
            // longer busy, so the parse reply is shown in it.
            QTRY_VERIFY(!screen->isBusy());
            save(&navigator, "compose-editor-yaml-" + tag);
        }
    }

    // Uses the same three sizes as the editor.
    void history_data() { editor_data(); }
    void history()
    {
        QFETCH(QSize, size);
        const QString tag = QTest::currentDataTag();
        auto* screen = new ComposeVersionHistoryScreen(client.get(), named("shop"));
        PageNavigator navigator(new QWidget);
        auto pushed = navigator.push(screen);
        navigator.resize(size);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        // Waits until the versions have loaded into more than two rows.
        QTRY_VERIFY(screen->list()->model()->rowCount() > 2);
        // Takes the id of the last row so that it can be selected together with the current text.
        const QString lastId = screen->list()
                                   ->model()
                                   ->index(screen->list()->model()->rowCount() - 1, 0)
                                   .data(ComposeHistoryModel::IdRole)
                                   .toString();
        // Two entries are selected, which the compare button then diffs.
        screen->toggleSelected("current");
        screen->toggleSelected(lastId);
        save(&navigator, "compose-history-" + tag);
        screen->compareButton()->click();
        // The diff screen appears only after the button's work is done, so the check retries until
        // that screen is on top.
        QTRY_VERIFY(qobject_cast<ComposeDiffScreen*>(navigator.top()));
        save(&navigator, "compose-diff-" + tag);
    }
};

} // namespace tst_compose_look

VORNICK_TEST_MAIN(tst_compose_look, TestComposeLook)
#include "tst_compose_look.moc"
