// Renders the images tab as a table and as cards, an image's detail with a scan, the pull sheet with
// results and tag chips, the remove dialog, and both administrator tabs, to PNG so that their look can
// be checked by eye. Against the demo control plane:
//   VORNICK_LOOK_DIR=/tmp/look VORNICK_LOOK_CONTROL_PLANE=http://127.0.0.1:8080 tests_images tst_images_look
// Without VORNICK_LOOK_CONTROL_PLANE a small scripted fleet stands in; without VORNICK_LOOK_DIR nothing is
// written and the test only checks that the pages fill in.
#include "api/api_client.h"
#include "features/images/image_card_list.h"
#include "features/images/image_detail_screen.h"
#include "features/images/image_list_screen.h"
#include "features/images/image_table_model.h"
#include "features/images/pull_image_sheet.h"
#include "image_fixtures.h"
#include "look_support.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/page_navigator.h"
#include "widgets/server_picker.h"
#include "widgets/text_field.h"

#include "test_main.h"
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>

namespace tst_images_look {

using namespace images;

// Qt test that opens each images screen at fixed window sizes and grabs it to a PNG named after
// the data tag or a fixed name, waiting with QTRY_VERIFY before each grab until the data it should
// show has arrived.
class TestImagesLook : public test::LookTest {
    Q_OBJECT

    void save(QWidget* scene, const QString& name) { QVERIFY(test::saveLook(scene->grab(), name)); }

    // Registers canned replies on the fake for each route these screens request: five images
    // spread over two servers (one with an empty tag list), server names, inspection, scan, update
    // check, registries, search hits, tags and policies.
    void scriptFleet()
    {
        FakeJson list = FakeJson::array();
        list.push_back(image("srv-edge-01", "edge-01", "sha256:4f1e2d3c4b5a69788796a5b4c3d2e1f0",
            {"ghcr.io/acme/api:2.3.1", "ghcr.io/acme/api:stable"}, 1));
        list.push_back(image("srv-edge-01", "edge-01", "sha256:9a8b7c6d5e4f30211203f4e5d6c7b8a9", {"nginx:1.25"}, 1));
        list.push_back(image("srv-edge-01", "edge-01", "sha256:0a1b2c3d4e5f60718293a4b5c6d7e8f9", {"alpine:3.19"}, 1));
        list.push_back(
            image("srv-build-02", "build-02", "sha256:77aa88bb99cc00dd11ee22ff33aa44bb", FakeJson::array(), 0, true));
        list.push_back(
            image("srv-build-02", "build-02", "sha256:5566778899aabbccddeeff0011223344", {"golang:1.22"}, 0));
        fake->onJson("GET", "/api/images", list);
        fake->onJson("GET", "/api/servers",
            FakeJson::array({server("srv-edge-01", "edge-01"), server("srv-build-02", "build-02")}));
        // The {sid} and {iid} placeholders make every server and image pair get this same
        // inspection; the bare "DEBUG" entry gives the env list one item with no '=' in it.
        fake->onJson("GET", "/api/servers/{sid}/images/{iid}/inspect",
            {{"architecture", "amd64"}, {"os", "linux"},
                {"layers",
                    FakeJson::array(
                        {{{"digest", "sha256:1111aaaa2222bbbb3333cccc4444dddd5555eeee6666ffff7777aaaa8888bbbb"}},
                            {{"digest", "sha256:9999cccc0000dddd1111eeee2222ffff3333aaaa4444bbbb5555cccc6666dddd"}}})},
                {"env",
                    FakeJson::array(
                        {"PATH=/usr/local/bin:/usr/bin", "JAVA_TOOL_OPTIONS=-Dfile.encoding=UTF-8", "DEBUG"})},
                {"labels",
                    {{"org.opencontainers.image.title", "api"}, {"org.opencontainers.image.version", "2.3.1"}}}});
        // Twenty-five findings; i % 5 cycles the five grades, so each appears five times, matching
        // the 5 per grade in the counts below. Title is empty when i % 4 == 0 and the fixed
        // version when i % 3 == 0, e.g. i = 0 gives CVE-2024-31000, CRITICAL, with both empty, and
        // i = 7 gives medium, a title and "3.1.7".
        FakeJson findings = FakeJson::array();
        const char* grades[] = {"CRITICAL", "high", "medium", "low", "negligible"};
        for (int i = 0; i < 25; ++i)
            findings.push_back({{"id", "CVE-2024-" + std::to_string(31000 + i)}, {"pkgName", "openssl"},
                {"severity", grades[i % 5]}, {"title", i % 4 ? "Out-of-bounds read in the parser" : ""},
                {"fixedVersion", i % 3 ? "3.1." + std::to_string(i) : ""}});
        // The five counts sum to 25, the length of the findings list.
        fake->onJson("GET", "/api/images/scan",
            {{"criticalCount", 5}, {"highCount", 5}, {"mediumCount", 5}, {"lowCount", 5}, {"unknownCount", 5},
                {"vulnerabilities", findings}});
        fake->onJson("GET", "/api/images/newer", {{"upToDate", false}});
        fake->onJson("GET", "/api/registries",
            FakeJson::array(
                {{{"id", "reg-hub"}, {"name", "Docker Hub"}, {"url", "https://registry-1.docker.io"}, {"username", ""}},
                    {{"id", "reg-ghcr"}, {"name", "GitHub packages"}, {"url", "https://ghcr.io"},
                        {"username", "acme-ci"}}}));
        fake->onJson("GET", "/api/registries/search",
            FakeJson::array({{{"name", "nginx"}, {"description", "Official build of Nginx."}, {"official", true}},
                {{"name", "bitnami/nginx"}, {"description", "Bitnami container image for NGINX."}}}));
        // Forty tags after "latest": i / 4 steps the minor from 27 down to 18 and i % 4 the patch
        // 0 to 3, so i = 0 gives 1.27.0 and i = 39 gives 1.18.3, 41 entries in all.
        FakeJson tags = FakeJson::array({"latest"});
        for (int i = 0; i < 40; ++i)
            tags.push_back("1." + std::to_string(27 - i / 4) + "." + std::to_string(i % 4));
        fake->onJson("GET", "/api/registries/tags", tags);
        fake->onJson("GET", "/api/image-policies/settings", {{"enabled", true}});
        fake->onJson("GET", "/api/image-policies",
            FakeJson::array({{{"id", "pol-1"}, {"pattern", "ghcr.io/acme/web"}, {"note", "Our own images"}},
                {{"id", "pol-2"}, {"pattern", "nginx:*"}, {"note", ""}}}));
    }

    // Builds the list screen inside a navigator that owner keeps alive, hands the navigator back
    // through the reference, and returns only once the window is exposed, rows are loaded and
    // every server chip is visible.
    ImageListScreen* openList(PageNavigator*& navigator, std::unique_ptr<PageNavigator>& owner, QSize size)
    {
        auto* screen = new ImageListScreen(client.get(), true);
        owner = std::make_unique<PageNavigator>(screen);
        navigator = owner.get();
        navigator->resize(size);
        navigator->show();
        // QVERIFY and QTRY_VERIFY return from the enclosing function on failure, which only
        // compiles in a void function, so each wait runs inside a void lambda here.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(navigator)); }();
        // Loading must be finished and at least one row present, otherwise the grab would show an
        // empty or half-filled page.
        [&] { QTRY_VERIFY(!screen->isLoading() && screen->model()->rowCount() > 0); }();
        // The server list redraws the chips when it arrives; a new chip shows from the next event on.
        [&] {
            QTRY_VERIFY(std::all_of(screen->chips()->chips().cbegin(), screen->chips()->chips().cend(),
                [](QPushButton* chip) { return chip->isVisible(); }));
        }();
        return screen;
    }

private slots:
    // The theme is applied before any widget is built so every grab uses it; scriptFleet runs only
    // when openLookControlPlane returns true.
    void initTestCase()
    {
        AppTheme::apply();
        if (test::openLookControlPlane(fake, client))
            scriptFleet();
    }
    // Closes the windows each test function or data row leaves open, so they cannot appear in the
    // next grab.
    void cleanup() { closeAll(); }

    // Each row tag doubles as the PNG name.
    void imageList_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("image-table-1024") << QSize(1024, 700);
        QTest::newRow("image-table-1440") << QSize(1440, 900);
        // What 1440 x 900 and 1024 x 700 windows leave beside the navigation rail.
        QTest::newRow("image-table-1440-beside-rail") << QSize(1104, 900);
        QTest::newRow("image-cards-1024-beside-rail") << QSize(688, 700);
        QTest::newRow("image-cards-700") << QSize(700, 700);
        QTest::newRow("image-cards-compact") << QSize(420, 800);
    }
    // The screen itself decides between table and cards at this width; the second row is selected
    // and the focus set so that the current-row highlight is part of the picture.
    void imageList()
    {
        QFETCH(QSize, size);
        PageNavigator* navigator = nullptr;
        std::unique_ptr<PageNavigator> owner;
        ImageListScreen* screen = openList(navigator, owner, size);
        if (screen->showsCards()) {
            screen->cards()->setFocus();
            screen->cards()->setCurrentIndex(screen->proxy()->index(1, ImageTableModel::Title));
        } else {
            screen->table()->setFocus();
            screen->table()->setCurrentIndex(screen->proxy()->index(1, ImageTableModel::Title));
        }
        save(navigator, QTest::currentDataTag());
    }

    // Filters to the edge-01 chip, waits for the list to reload, then types "a" into the search
    // field so the grab shows a one-server list with a search term.
    void oneServerWithPrune()
    {
        PageNavigator* navigator = nullptr;
        std::unique_ptr<PageNavigator> owner;
        ImageListScreen* screen = openList(navigator, owner, QSize(1024, 700));
        QTRY_VERIFY(screen->chips()->chip("edge-01"));
        screen->chips()->chip("edge-01")->click();
        QTRY_VERIFY(!screen->isLoading() && screen->model()->rowCount() > 0);
        QTest::keyClicks(screen->searchField(), "a");
        save(navigator, "image-table-one-server");
    }

    void detail_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("image-detail-1024") << QSize(1024, 700);
        QTest::newRow("image-detail-1440") << QSize(1440, 900);
    }
    // Starts from row 0 and switches to the image tagged ghcr.io/acme/api:2.3.1 when one is listed
    // (the last match wins), so a fleet without that tag still gets a detail page.
    void detail()
    {
        QFETCH(QSize, size);
        PageNavigator* navigator = nullptr;
        std::unique_ptr<PageNavigator> owner;
        ImageListScreen* screen = openList(navigator, owner, size);
        ImageSummary chosen = *screen->model()->imageAt(0);
        for (int r = 0; r < screen->model()->rowCount(); ++r)
            if (screen->model()->imageAt(r)->repoTags.contains("ghcr.io/acme/api:2.3.1"))
                chosen = *screen->model()->imageAt(r);
        auto* detail = new ImageDetailScreen(client.get(), chosen);
        auto pushed = navigator->push(detail);
        // The widgets named scanSummary and inspected must both exist before the check is started.
        QTRY_VERIFY(detail->findChild<QWidget*>("scanSummary") && detail->findChild<QWidget*>("inspected"));
        detail->checkButton()->click();
        // Waits until the check button is enabled again, so the grab is not taken while it is
        // disabled.
        QTRY_VERIFY(detail->checkButton()->isEnabled());
        save(navigator, QTest::currentDataTag());
        // Pops the pushed screen while the navigator still exists.
        navigator->popToRoot();
    }

    // Same as detail, but for the last image flagged dangling; QVERIFY fails the test when the
    // list has none.
    void danglingDetail()
    {
        PageNavigator* navigator = nullptr;
        std::unique_ptr<PageNavigator> owner;
        ImageListScreen* screen = openList(navigator, owner, QSize(1024, 700));
        std::optional<ImageSummary> chosen;
        for (int r = 0; r < screen->model()->rowCount(); ++r)
            if (screen->model()->imageAt(r)->dangling)
                chosen = *screen->model()->imageAt(r);
        QVERIFY(chosen);
        auto* detail = new ImageDetailScreen(client.get(), *chosen);
        auto pushed = navigator->push(detail);
        QTRY_VERIFY(detail->findChild<QWidget*>("inspected"));
        // Saves right after starting the scan, without waiting for it to finish.
        detail->scanButton()->click();
        save(navigator, "image-detail-dangling");
        navigator->popToRoot();
    }

    void pullSheet_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("pull-sheet-1024") << QSize(1024, 700);
        QTest::newRow("pull-sheet-1440") << QSize(1440, 900);
    }
    // Steps the pull sheet through search results, tag chips and an error, saving after each; host
    // only gives the dialog a parent of the chosen size.
    void pullSheet()
    {
        QFETCH(QSize, size);
        QWidget host;
        host.resize(size);
        host.show();
        auto shown = showPullImageDialog(&host, client.get(), std::nullopt, std::nullopt);
        PullImageSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = shownDialog<PullImageSheet>()));
        QTRY_VERIFY(sheet->registryBox()->isVisible());
        // The server picker fills asynchronously; choosing index 0 needs at least one entry.
        QTRY_VERIFY(sheet->serverPicker()->box()->count() > 0);
        sheet->serverPicker()->box()->setCurrentIndex(0);
        QTest::keyClicks(sheet->searchField()->edit(), "nginx");
        // Waits for the search to finish as well as for the list to show, so the grab holds the
        // full results.
        QTRY_VERIFY(sheet->results()->isVisible() && !sheet->isSearching());
        save(sheet, QString(QTest::currentDataTag()) + "-results");
        // Clicks the centre of the first result's rectangle, which brings up the tag chips for
        // that image.
        QTest::mouseClick(sheet->results()->viewport(), Qt::LeftButton, {},
            sheet->results()->visualItemRect(sheet->results()->item(0)).center());
        QTRY_VERIFY(sheet->tagChips()->isVisible());
        save(sheet, QString(QTest::currentDataTag()) + "-tags");
        // Pulls a fixed reference and grabs the sheet once its error label shows.
        sheet->imageField()->edit()->setText("nginx:1.25");
        sheet->pullButton()->click();
        QTRY_VERIFY(sheet->errorLabel()->isVisible());
        save(sheet, QString(QTest::currentDataTag()) + "-error");
    }

    // Finds the first row in sorted order whose image has containers (the loop stops there) and
    // asks the table for its remove action.
    void removeDialog()
    {
        PageNavigator* navigator = nullptr;
        std::unique_ptr<PageNavigator> owner;
        ImageListScreen* screen = openList(navigator, owner, QSize(1024, 700));
        QModelIndex used;
        for (int r = 0; r < screen->proxy()->rowCount() && !used.isValid(); ++r)
            if (screen->proxy()->imageAt(screen->proxy()->index(r, 0))->containersCount > 0)
                used = screen->proxy()->index(r, 0);
        QVERIFY(clickAction(screen->table(), used, "remove"));
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog<QDialog>()));
        save(dialog, "remove-image");
    }

    void adminTabs_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024") << QSize(1024, 700);
        QTest::newRow("1440") << QSize(1440, 900);
    }
    // Tabs 1 and 2 are the registry and policy tabs; each wait looks for text from the scripted
    // registries and policies before grabbing, and the file name is prefixed to tell the two
    // apart.
    void adminTabs()
    {
        QFETCH(QSize, size);
        PageNavigator* navigator = nullptr;
        std::unique_ptr<PageNavigator> owner;
        ImageListScreen* screen = openList(navigator, owner, size);
        screen->tabs()->setCurrentIndex(1);
        QTRY_VERIFY(test::showsText(screen->tabs()->currentWidget(), "GitHub packages"));
        save(navigator, QString("registries-") + QTest::currentDataTag());
        screen->tabs()->setCurrentIndex(2);
        QTRY_VERIFY(test::showsText(screen->tabs()->currentWidget(), "nginx:*"));
        save(navigator, QString("image-policy-") + QTest::currentDataTag());
    }
};

} // namespace tst_images_look

VORNICK_TEST_MAIN(tst_images_look, TestImagesLook)
#include "tst_images_look.moc"
