// The pull sheet against the fake control plane: the server, the registries, the debounced search, tag
// chips, the reference it sends and the failures it keeps in the sheet.
#include "api/api_client.h"
#include "features/images/pull_image_sheet.h"
#include "image_fixtures.h"
#include "screen_test.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/field_checks.h"
#include "widgets/server_picker.h"
#include "widgets/text_field.h"

#include "test_main.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace tst_pull_image {

using namespace images;

// Every slot gets a fresh fake control plane from init. The sheet is opened through
// showPullImageDialog, and its task is held in `result` so a slot can await whether the pull went
// through.
class TestPullImage : public test::ScreenTest {
    Q_OBJECT

    std::unique_ptr<QWidget> owner;

    // Both defaults name server s1 "edge", so the sheet shows a fixed server; passing nullopt for
    // both makes the sheet offer a server drop-down instead.
    PullImageSheet* open(
        std::optional<QString> serverId = QString("s1"), std::optional<QString> serverName = QString("edge"))
    {
        auto shown = showPullImageDialog(owner.get(), client, serverId, serverName);
        // Moved to the heap so the task outlives this call and can later be moved into
        // test::await.
        result = std::make_unique<QCoro::Task<bool>>(std::move(shown));
        PullImageSheet* sheet = nullptr;
        // QTRY_VERIFY returns from its enclosing function when it fails, so it sits in a lambda
        // and open can still return; on a timeout the test has failed and sheet stays null.
        [&] { QTRY_VERIFY((sheet = shownDialog<PullImageSheet>())); }();
        return sheet;
    }

    // Clearing first makes the typed text replace what the field holds, such as the tag field's
    // "latest", instead of appending; an empty text then leaves the field empty.
    static void setText(TextField* field, const QString& text)
    {
        field->edit()->clear();
        QTest::keyClicks(field->edit(), text);
    }

    std::unique_ptr<QCoro::Task<bool>> result;

private slots:
    void initTestCase() { AppTheme::apply(); }
    // Each slot starts with no registries, so no registry drop-down appears. There are two servers
    // (s1 "edge", s2 "build"), and any pull is answered with opOk().
    void init()
    {
        startFake();
        owner = std::make_unique<QWidget>();
        owner->resize(1024, 700);
        owner->show();
        fake->onJson("GET", "/api/registries", FakeJson::array());
        fake->onJson("GET", "/api/servers", FakeJson::array({server("s1", "edge"), server("s2", "build")}));
        // {sid} matches any server id; slots read the real path back through lastTo.
        fake->onJson("POST", "/api/servers/{sid}/images/pull", opOk());
    }
    void cleanup()
    {
        // The sheet's task goes first, then its parent window, and only then the fake it talks to.
        result.reset();
        owner.reset();
        tearDown();
    }

    // A given server is named in text, with no drop-down. The server list is never fetched, though
    // the registries still load once.
    void theServerGivenOrChosen()
    {
        PullImageSheet* sheet = open();
        QVERIFY(test::showsText(sheet, "Server: edge"));
        QVERIFY(!sheet->serverPicker()->box());
        QTRY_COMPARE(fake->countOf("GET", "/api/registries"), 1);
        QCOMPARE(fake->countOf("GET", "/api/servers"), 0);
        closeAll();

        sheet = open(std::nullopt, std::nullopt);
        // Waits for both servers from /api/servers to fill the drop-down.
        QTRY_COMPARE(sheet->serverPicker()->box()->count(), 2);
        setText(sheet->imageField(), "nginx");
        sheet->pullButton()->click();
        // Said at the drop-down that wants a choice.
        QCOMPARE(sheet->serverPicker()->message()->message(), QStringLiteral("Server and image are required"));
        // The missing choice is told at the picker, not in the error label, and no pull request is
        // made.
        QVERIFY(!sheet->errorLabel()->isVisible());
        QCOMPARE(fake->countOf("POST", "/api/servers/{sid}/images/pull"), 0);
        // Index 1 is the second server listed by the fake, s2, so the pull goes to
        // /api/servers/s2/images/pull.
        sheet->serverPicker()->box()->setCurrentIndex(1);
        sheet->pullButton()->click();
        QTRY_COMPARE(fake->countOf("POST", "/api/servers/{sid}/images/pull"), 1);
        QCOMPARE(
            fake->lastTo("POST", "/api/servers/{sid}/images/pull").path(), QByteArray("/api/servers/s2/images/pull"));
        // The task yields true once the pull is answered with success.
        QVERIFY(test::await(std::move(*result)));
    }

    void theReferenceIsTheImageAndTheTagAsTyped_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("sent");
        // The image is trimmed, then joined to the tag with a colon: " nginx " and "latest" give
        // "nginx:latest".
        QTest::newRow("tag left at latest") << " nginx "
                                            << "latest"
                                            << "nginx:latest";
        // With the tag field emptied, no colon is added.
        QTest::newRow("tag emptied") << "nginx"
                                     << ""
                                     << "nginx";
        // A tag inside the image text is not split off, so "nginx:1.25" with "latest" is sent as
        // "nginx:1.25:latest".
        QTest::newRow("image text with a tag of its own") << "nginx:1.25"
                                                          << "latest"
                                                          << "nginx:1.25:latest";
    }
    void theReferenceIsTheImageAndTheTagAsTyped()
    {
        QFETCH(QString, image);
        QFETCH(QString, tag);
        QFETCH(QString, sent);
        PullImageSheet* sheet = open();
        setText(sheet->imageField(), image);
        setText(sheet->tagField(), tag);
        sheet->pullButton()->click();
        QVERIFY(test::await(std::move(*result)));
        const FakeJson body = fake->lastTo("POST", "/api/servers/{sid}/images/pull").json();
        QCOMPARE(QString::fromStdString(body["imageRef"].get<std::string>()), sent);
        // No registry was chosen, so the body has no registryId key at all.
        QVERIFY(!body.contains("registryId"));
    }

    void refusalsStayInTheSheetWithTheFieldsKept_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("error");
        // Status 0 marks a row stopped before any request: an image of only spaces counts as
        // missing.
        QTest::newRow("image of spaces") << "   " << 0 << QByteArray() << "Server and image are required";
        // A 200 with success false and no error text falls back to "Pull failed".
        QTest::newRow("refused without error") << "nginx" << 200 << QByteArray(R"({"success":false})") << "Pull failed";
        QTest::newRow("a tag twice") << "nginx:1.25" << 400
                                     << QByteArray(R"({"success":false,"error":"invalid reference format"})")
                                     << "invalid reference format";
        // A non-2xx answer is shown as "ApiException(status): error text".
        QTest::newRow("failed") << "nginx" << 502 << QByteArray(R"({"error":"agent offline"})")
                                << "ApiException(502): agent offline";
    }
    void refusalsStayInTheSheetWithTheFieldsKept()
    {
        QFETCH(QString, image);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, error);
        // Only rows with a status replace the default opOk answer.
        if (status)
            fake->on("POST", "/api/servers/{sid}/images/pull", HttpResponse::text(status, answer, "application/json"));
        PullImageSheet* sheet = open();
        setText(sheet->imageField(), image);
        sheet->pullButton()->click();
        // A missing image is said at its field, a refusal above the buttons.
        const auto said = [sheet] {
            // Prefers the error label when it is visible, else the image field's error (empty when
            // none), so QTRY_VERIFY waits for either.
            return sheet->errorLabel()->isVisible() ? std::optional(sheet->errorLabel()->text())
                                                    : sheet->imageField()->error();
        };
        QTRY_VERIFY(said());
        QCOMPARE(*said(), error);
        // The label shows exactly when a request was answered; a check failed before any request
        // keeps it hidden.
        QCOMPARE(sheet->errorLabel()->isVisible(), status != 0);
        QCOMPARE(fake->countOf("POST", "/api/servers/{sid}/images/pull"), status ? 1 : 0);
        // Polled, since the button is enabled again only after the request ends.
        QTRY_VERIFY(sheet->pullButton()->isEnabled());
        QVERIFY(sheet->isVisible());
        // The image stays as typed, spaces included, and the tag keeps its default.
        QCOMPARE(sheet->imageField()->text(), image);
        QCOMPARE(sheet->tagField()->text(), QStringLiteral("latest"));
    }

    // Clearing the search before its debounce fires cancels the pending search, so no request is
    // sent and the results list stays hidden.
    void typingThenClearingSendsNothing()
    {
        PullImageSheet* sheet = open();
        QTest::keyClicks(sheet->searchField()->edit(), "ngi");
        sheet->searchField()->edit()->clear();
        QTRY_VERIFY(!sheet->isSearchPending());
        QCOMPARE(fake->countOf("GET", "/api/registries/search"), 0);
        QVERIFY(!sheet->results()->isVisible());
    }

    // Return in the search searches at once, also while results are listed; it pulls nothing.
    void returnInTheSearchSearches()
    {
        // One result named nginx answers every search.
        fake->onJson("GET", "/api/registries/search", FakeJson::array({{{"name", "nginx"}}}));
        PullImageSheet* sheet = open();
        QLineEdit* search = sheet->searchField()->edit();
        search->setFocus();
        QTest::keyClicks(search, "ngin");
        QTest::keyClick(search, Qt::Key_Return);
        // Return ran the search at once, so no debounced search is left pending right after the
        // key.
        QVERIFY(!sheet->isSearchPending());
        QTRY_VERIFY(sheet->results()->isVisible());
        QCOMPARE(fake->countOf("GET", "/api/registries/search"), 1);
        // A second Return while results are listed searches again, instead of choosing a result or
        // starting a pull.
        QTest::keyClick(search, Qt::Key_Return);
        QTRY_COMPARE(fake->countOf("GET", "/api/registries/search"), 2);
        QVERIFY(sheet->isVisible());
        QVERIFY(!sheet->errorLabel()->isVisible());
        QCOMPARE(fake->countOf("POST", "/api/servers/{sid}/images/pull"), 0);
        // Closes the sheet without pulling.
        sheet->reject();
    }

    // With no registries, the registry drop-down stays hidden. The search, the tag load and the
    // pull then carry no registry id.
    void withoutRegistriesNothingNamesOne()
    {
        fake->onJson("GET", "/api/registries/search",
            FakeJson::array({{{"name", "nginx"}, {"description", "Official build"}, {"official", true}}}));
        fake->onJson("GET", "/api/registries/tags", FakeJson::array({"latest", "1.25"}));
        PullImageSheet* sheet = open();
        QTRY_COMPARE(fake->countOf("GET", "/api/registries"), 1);
        QTest::keyClicks(sheet->searchField()->edit(), "ngin");
        QTRY_VERIFY(sheet->results()->isVisible());
        QVERIFY(!sheet->registryBox()->isVisible());
        // The query holds only the text typed.
        QCOMPARE(fake->lastTo("GET", "/api/registries/search").query(), QByteArray("query=ngin"));
        // Clicks the centre of the first result's rectangle in the list's viewport.
        QTest::mouseClick(sheet->results()->viewport(), Qt::LeftButton, {},
            sheet->results()->visualItemRect(sheet->results()->item(0)).center());
        QTRY_VERIFY(sheet->tagChips()->isVisible());
        // Picking a result loads its tags by image name alone.
        QCOMPARE(fake->lastTo("GET", "/api/registries/tags").query(), QByteArray("image=nginx"));
        // test::button finds the chip whose text is "1.25"; clicking it copies that tag into the
        // tag field.
        test::button(sheet, "1.25")->click();
        QCOMPARE(sheet->tagField()->text(), QStringLiteral("1.25"));
        sheet->pullButton()->click();
        QVERIFY(test::await(std::move(*result)));
        QCOMPARE(
            fake->lastTo("POST", "/api/servers/{sid}/images/pull").body, QByteArray(R"({"imageRef":"nginx:1.25"})"));
    }

    // With one registry r1, the drop-down shows Docker Hub at index 0 and that registry at index
    // 1. Choosing it adds registryId=r1 to the search, the tag load and the pull.
    void aChosenRegistryIsNamedEverywhere()
    {
        fake->onJson(
            "GET", "/api/registries", FakeJson::array({{{"id", "r1"}, {"name", "Acme"}, {"url", "https://ghcr.io"}}}));
        fake->onJson("GET", "/api/registries/search", FakeJson::array({{{"name", "acme/private-reports"}}}));
        // 35 tags are built, but only 30 chips show, the last reading "v29".
        FakeJson tags = FakeJson::array();
        for (int i = 0; i < 35; ++i)
            tags.push_back(test::numbered("v", i));
        // The tag answer is held so the state before it arrives can be checked.
        auto held = fake->defer("GET", "/api/registries/tags");
        PullImageSheet* sheet = open();
        QTRY_VERIFY(sheet->registryBox()->isVisible());
        QCOMPARE(sheet->registryBox()->itemText(0), QStringLiteral("Docker Hub (public)"));
        sheet->registryBox()->setCurrentIndex(1);
        QTest::keyClicks(sheet->searchField()->edit(), "private");
        QTRY_VERIFY(sheet->results()->isVisible());
        QCOMPARE(fake->lastTo("GET", "/api/registries/search").queryValue("registryId"), QStringLiteral("r1"));
        QTest::mouseClick(sheet->results()->viewport(), Qt::LeftButton, {},
            sheet->results()->visualItemRect(sheet->results()->item(0)).center());
        QTRY_VERIFY(held->pending());
        // Picking a result fills the image field and hides the list. Tags show as loading while
        // their request is held.
        QCOMPARE(sheet->imageField()->text(), QStringLiteral("acme/private-reports"));
        QVERIFY(!sheet->results()->isVisible());
        QVERIFY(sheet->isLoadingTags());
        QCOMPARE(fake->lastTo("GET", "/api/registries/tags").queryValue("registryId"), QStringLiteral("r1"));
        held->release(HttpResponse::json(200, tags));
        QTRY_VERIFY(sheet->tagChips()->isVisible());
        const QList<QPushButton*> chips = sheet->tagChips()->findChildren<QPushButton*>();
        // Of the 35 tags released, 30 become chips.
        QCOMPARE(chips.size(), 30);
        QCOMPARE(chips.last()->text(), QStringLiteral("v29"));
        sheet->pullButton()->click();
        QVERIFY(test::await(std::move(*result)));
        // The tag was left at "latest", and the chosen registry goes with the pull.
        QCOMPARE(fake->lastTo("POST", "/api/servers/{sid}/images/pull").body,
            QByteArray(R"({"imageRef":"acme/private-reports:latest","registryId":"r1"})"));
    }
};

} // namespace tst_pull_image

VORNICK_TEST_MAIN(tst_pull_image, TestPullImage)
#include "tst_pull_image.moc"
