// An image's detail page against the fake control plane: the dangling image, the first tag for every
// lookup, the recorded and the new scan, the update check and the inspection's sections.
#include "api/api_client.h"
#include "features/images/image_detail_screen.h"
#include "image_fixtures.h"
#include "screen_test.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/ellipsis_label.h"
#include "widgets/page_navigator.h"

#include "test_main.h"
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

namespace tst_image_detail {

using namespace images;

// Builds the screen's input from the same JSON fixture the fake serves, through
// ImageSummary::fromJson.
ImageSummary summaryOf(const FakeJson& json)
{
    return ImageSummary::fromJson(json);
}

// Makes n findings with ids CVE-0 to CVE-(n-1), all openssl and high. The 25-finding row uses it
// to exceed the number of rows drawn.
FakeJson findings(int n)
{
    FakeJson list = FakeJson::array();
    for (int i = 0; i < n; ++i)
        list.push_back({{"id", "CVE-" + std::to_string(i)}, {"pkgName", "openssl"}, {"severity", "high"}});
    return list;
}

// Each test opens a detail page on a fresh fake. By default the inspection answers an empty
// object.
class TestImageDetail : public test::ScreenTest {
    Q_OBJECT

    struct Page {
        // The screen is a plain pointer kept next to the navigator it was pushed onto. The
        // unique_ptr ends the navigator when the Page goes out of scope.
        ImageDetailScreen* screen;
        std::unique_ptr<PageNavigator> navigator;
    };

    // Shows a 1024×700 navigator and pushes a detail screen for the given image JSON. The result
    // of push is unused.
    Page open(const FakeJson& json)
    {
        auto* root = new QWidget;
        auto navigator = std::make_unique<PageNavigator>(root);
        navigator->resize(1024, 700);
        navigator->show();
        auto* screen = new ImageDetailScreen(client, summaryOf(json));
        auto pushed = navigator->push(screen);
        Q_UNUSED(pushed);
        return {screen, std::move(navigator)};
    }

    // A tagged image on server s1 "edge" with tags nginx:1.25 and nginx:latest and one container.
    // Its first tag is the one every lookup must use.
    static FakeJson tagged()
    {
        return image("s1", "edge", "sha256:abcdef0123456789ffff", {"nginx:1.25", "nginx:latest"}, 1);
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        startFake();
        fake->onJson("GET", "/api/servers/{sid}/images/{iid}/inspect", FakeJson::object());
    }
    void cleanup() { tearDown(); }

    void aDanglingImageCanNeitherCheckNorScan()
    {
        Page page = open(image("s1", "edge", "sha256:dddd3333eeee4444ffff", FakeJson::array(), 0, true));
        // With no tags, the title falls back to the short id: the 12 characters after "sha256:" in
        // "sha256:dddd3333eeee4444ffff" give "dddd3333eeee".
        QCOMPARE(page.screen->findChild<AppBar*>()->title()->text(), QStringLiteral("dddd3333eeee"));
        QVERIFY(page.screen->findChild<QWidget*>("danglingBanner")->isVisible());
        QVERIFY(test::showsText(page.screen, "This is a dangling image (no tags reference it)."));
        QVERIFY(!test::showsText(page.screen, "Tags"));
        // A dangling image cannot be checked and has no scan area. The scan button still answers a
        // press with an inline error and sends no scan request.
        QVERIFY(!page.screen->checkButton()->isEnabled());
        QVERIFY(!page.screen->scanArea());
        page.screen->scanButton()->click();
        QTRY_VERIFY(page.screen->scanError()->isVisible());
        QCOMPARE(page.screen->scanError()->text(), QStringLiteral("This image has no tag to scan (dangling image)."));
        // The inspection is still fetched once even for a dangling image.
        QTRY_COMPARE(fake->countOf("GET", "/api/servers/{sid}/images/{iid}/inspect"), 1);
        QCOMPARE(fake->countOf("GET", "/api/images/scan"), 0);
        QCOMPARE(fake->countOf("POST", "/api/images/scan"), 0);
    }

    void everyLookupUsesTheFirstTag()
    {
        // A 404 for the recorded scan reads as "No scan recorded yet."
        fake->on("GET", "/api/images/scan", HttpResponse::text(404, "no scan"));
        // An answer without "upToDate" counts as up to date.
        fake->onJson("GET", "/api/images/newer", FakeJson::object());
        // The new scan reports one critical finding in zlib.
        fake->onJson("POST", "/api/images/scan",
            {{"criticalCount", 1},
                {"vulnerabilities",
                    FakeJson::array({{{"id", "CVE-1"}, {"pkgName", "zlib"}, {"severity", "CRITICAL"}}})}});
        Page page = open(tagged());
        // The title is the first tag, while the tags row joins both tags with ", ".
        QCOMPARE(page.screen->findChild<AppBar*>()->title()->text(), QStringLiteral("nginx:1.25"));
        QVERIFY(test::showsText(page.screen, "nginx:1.25, nginx:latest"));
        QTRY_VERIFY(test::showsText(page.screen, "No scan recorded yet."));
        QCOMPARE(fake->requestsTo("GET", "/api/images/scan").first().queryValue("ref"), QStringLiteral("nginx:1.25"));

        page.screen->checkButton()->click();
        QTRY_VERIFY(test::showsText(page.screen, "Up to date with the registry."));
        // The update check sends the first tag as ref, the server id, and the full image id
        // including "sha256:".
        const HttpRequest check = fake->requestsTo("GET", "/api/images/newer").first();
        QCOMPARE(check.queryValue("ref"), QStringLiteral("nginx:1.25"));
        QCOMPARE(check.queryValue("serverId"), QStringLiteral("s1"));
        QCOMPARE(check.queryValue("imageId"), QStringLiteral("sha256:abcdef0123456789ffff"));

        page.screen->scanButton()->click();
        // The new scan shows a "1 critical" chip and the finding as "CVE-1 — zlib" (id, dash,
        // package). The scan button is enabled again afterwards.
        QTRY_VERIFY(test::showsText(page.screen, "1 critical"));
        QCOMPARE(fake->requestsTo("POST", "/api/images/scan").first().json()["imageRef"].get<std::string>(),
            std::string("nginx:1.25"));
        QVERIFY(test::showsText(page.screen, "CVE-1 — zlib"));
        QVERIFY(page.screen->scanButton()->isEnabled());
    }

    // Each row gives a scan answer, the chip texts in order, and the count of finding rows.
    // All-zero counts read "No known vulnerabilities" even with a finding listed. Counts appear
    // from high down to unknown, and zero counts get no chip. 25 findings draw only 20 rows.
    void scanSummary_data()
    {
        QTest::addColumn<QByteArray>("scan");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("rows");
        QTest::newRow("all counts 0 with findings")
            << QByteArray(R"({"vulnerabilities":[{"id":"CVE-9","pkgName":"x"}]})")
            << QStringList({"No known vulnerabilities"}) << 1;
        QTest::newRow("counts in order") << QByteArray(R"({"lowCount":2,"highCount":1,"unknownCount":3})")
                                         << QStringList({"1 high", "2 low", "3 unknown"}) << 0;
        QTest::newRow("25 findings") << QByteArray(
            ("{\"highCount\":25,\"vulnerabilities\":" + findings(25).dump() + "}").c_str())
                                     << QStringList({"25 high"}) << 20;
    }
    void scanSummary()
    {
        QFETCH(QByteArray, scan);
        QFETCH(QStringList, texts);
        QFETCH(int, rows);
        // Served as raw bytes with a JSON content type, so each row's exact JSON text is used.
        fake->on("GET", "/api/images/scan", HttpResponse::text(200, scan, "application/json"));
        Page page = open(tagged());
        QWidget* summary = nullptr;
        // Polls until the summary exists, then reads the chips by their object name in child
        // order.
        QTRY_VERIFY((summary = page.screen->findChild<QWidget*>("scanSummary")));
        QStringList chips;
        for (QLabel* chip : summary->findChildren<QLabel*>("scanChip"))
            chips.append(chip->text());
        QCOMPARE(chips, texts);
        QCOMPARE(summary->findChildren<QWidget*>("finding").size(), rows);
    }

    // A 404 and a 500 on the recorded-scan lookup must look the same to the user.
    void aFailedOrMissingScanLookupReadsTheSame_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("none recorded") << 404;
        QTest::newRow("lookup failed") << 500;
    }
    void aFailedOrMissingScanLookupReadsTheSame()
    {
        QFETCH(int, status);
        fake->on("GET", "/api/images/scan", HttpResponse::text(status, "nope"));
        // A failed scan's error text comes from the "error" field of the JSON body.
        fake->on("POST", "/api/images/scan", HttpResponse::json(500, {{"error", "scanner down"}}));
        Page page = open(tagged());
        QTRY_VERIFY(test::showsText(page.screen, "No scan recorded yet."));
        page.screen->scanButton()->click();
        QTRY_VERIFY(page.screen->scanError()->isVisible());
        QCOMPARE(page.screen->scanError()->text(), QStringLiteral("ApiException(500): scanner down"));
        // A failed new scan leaves the placeholder in place.
        QVERIFY(test::showsText(page.screen, "No scan recorded yet."));
    }

    // Tests the helpers directly, without the fake. The subtitle joins title and "fixed in
    // <version>" with " — " and drops either part when it is empty.
    void findingLinesAndColours()
    {
        auto sub = [](const char* title, const char* fixed) {
            Vulnerability v;
            v.title = QString::fromUtf8(title);
            v.fixedVersion = QString::fromUtf8(fixed);
            return vulnerabilitySubtitle(v);
        };
        QCOMPARE(sub("Overflow", "1.2"), QStringLiteral("Overflow — fixed in 1.2"));
        QCOMPARE(sub("", "1.2"), QStringLiteral("fixed in 1.2"));
        QCOMPARE(sub("Overflow", ""), QStringLiteral("Overflow"));
        // Severity names are matched whatever their letter case ("CRITICAL", "Medium", "low"). A
        // word outside the known set, such as "negligible", gets its own colour.
        QCOMPARE(severityColor("CRITICAL"), QColor::fromRgba(0xFFF0625A));
        QCOMPARE(severityColor("Medium"), QColor::fromRgba(0xFFE0A93B));
        QCOMPARE(severityColor("low"), QColor::fromRgba(0xFF607D8B));
        QCOMPARE(severityColor("negligible"), QColor::fromRgba(0xFF8D98A5));
    }

    // An inspection with architecture, os and two environment entries, one holding two '=' signs
    // and one holding none.
    void inspectionSections()
    {
        fake->on("GET", "/api/images/scan", HttpResponse::text(404, "no scan"));
        fake->onJson("GET", "/api/servers/{sid}/images/{iid}/inspect",
            {{"architecture", "arm64"}, {"os", "linux"}, {"env", FakeJson::array({"A=b=c", "NOEQ"})}});
        Page page = open(tagged());
        QTRY_VERIFY(test::showsText(page.screen, "Environment variables"));
        // An entry is split at its first '=' only, so "A=b=c" shows name "A" and value "b=c".
        // "NOEQ" still shows, and missing layers read "No layer information".
        for (const char* text : {"arm64", "No layer information", "A", "b=c", "NOEQ"})
            QVERIFY2(test::showsText(page.screen, text), text);
        // No Labels section appears when the inspection has no labels, and no empty-environment
        // text appears once variables exist.
        QVERIFY(!test::showsText(page.screen, "Labels"));
        QVERIFY(!test::showsText(page.screen, "No environment variables"));
    }

    // The inspection fails with 500 and the update check fails with a 502 whose body is JSON.
    void aFailedInspectionKeepsTheUpperPart()
    {
        fake->on("GET", "/api/images/scan", HttpResponse::text(404, "no scan"));
        fake->on(
            "GET", "/api/servers/{sid}/images/{iid}/inspect", HttpResponse::json(500, {{"error", "agent offline"}}));
        fake->on("GET", "/api/images/newer",
            HttpResponse::text(502, R"({"error":"registry unreachable"})", "application/json"));
        Page page = open(tagged());
        // Only the inspection's part shows the error text; the header and buttons stay usable.
        QTRY_VERIFY(test::showsText(page.screen, "Failed to load image detail: ApiException(500): agent offline"));
        page.screen->checkButton()->click();
        QTRY_VERIFY(SnackBar::current(page.screen));
        // The failed check is reported in the snack bar, and its button is enabled again
        // afterwards.
        QCOMPARE(snackText(page.screen),
            QStringLiteral("Failed to check for update: ApiException(502): registry unreachable"));
        QVERIFY(page.screen->checkButton()->isEnabled());
    }
};

} // namespace tst_image_detail

VORNICK_TEST_MAIN(tst_image_detail, TestImageDetail)
#include "tst_image_detail.moc"
