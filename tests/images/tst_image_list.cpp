// The Images page against the fake control plane: titles and states, local filters, the table or the
// cards by width, the server chips, and the pull, run, remove and prune flows.
#include "api/api_client.h"
#include "features/containers/create_container_sheet.h"
#include "features/images/image_card_list.h"
#include "features/images/image_detail_screen.h"
#include "features/images/image_list_screen.h"
#include "features/images/image_table_model.h"
#include "features/images/pull_image_sheet.h"
#include "image_fixtures.h"
#include "screen_test.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/page_navigator.h"
#include "widgets/server_chips.h"
#include "widgets/state_message.h"
#include "widgets/table_frame.h"
#include "widgets/text_field.h"

#include "test_main.h"
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>

namespace tst_image_list {

using namespace images;

// Three images on two servers: a tagged one used by 1 container, a dangling untagged one used by
// 2, and one on s2 "build" whose id has no "sha256:" prefix and whose tag is capitalised. Each is
// 73400320 bytes, which is 70 × 1048576, shown as 70 MB.
FakeJson threeImages()
{
    return FakeJson::array({image("s1", "edge", "sha256:aaaa1111bbbb2222cccc", {"nginx:1.25", "nginx:latest"}, 1),
        image("s1", "edge", "sha256:dddd3333eeee4444ffff", FakeJson::array(), 2, true),
        image("s2", "build", "0123456789abcdef0123", {"Golang:1.22"}, 0)});
}

// By default the server list is empty, so the chips come only from the images.
class TestImageList : public test::ScreenTest {
    Q_OBJECT

    struct Page {
        ImageListScreen* screen;
        std::unique_ptr<PageNavigator> navigator;
    };

    // The screen is given to the navigator's constructor as its first page. The width decides
    // whether the table or the cards show.
    Page makePage(bool isAdmin = true, int width = 1200)
    {
        auto* screen = new ImageListScreen(client, isAdmin);
        auto navigator = std::make_unique<PageNavigator>(screen);
        navigator->resize(width, 700);
        navigator->show();
        return {screen, std::move(navigator)};
    }

    // Reads the Title column through the proxy, so the list holds only the rows left after the
    // filters, in display order.
    static QStringList shownTitles(ImageListScreen* screen)
    {
        QStringList titles;
        for (int r = 0; r < screen->proxy()->rowCount(); ++r)
            titles.append(screen->proxy()->index(r, ImageTableModel::Title).data().toString());
        return titles;
    }

    // Returns column 0 of the proxy row with that title, or an invalid index when the row is
    // absent or filtered out.
    static QModelIndex rowOf(ImageListScreen* screen, const QString& title)
    {
        for (int r = 0; r < screen->proxy()->rowCount(); ++r)
            if (screen->proxy()->index(r, ImageTableModel::Title).data().toString() == title)
                return screen->proxy()->index(r, 0);
        return {};
    }

    // Loaded means loading has finished and the source model has at least one row. Tests expecting
    // an empty list wait on the message instead.
    static bool loaded(const Page& page) { return !page.screen->isLoading() && page.screen->model()->rowCount() > 0; }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        startFake();
        fake->onJson("GET", "/api/servers", FakeJson::array());
    }
    void cleanup() { tearDown(); }

    // Each row gives a title with its expected status and card line. "Dangling" wins over "In use"
    // even with 2 containers. The card line joins server, size and count with "  ·  ", using the
    // plural for 0 and 2 but not for 1.
    void rowsShowTitleStatusAndCount_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("cardLine");
        QTest::newRow("tags joined, one container") << "nginx:1.25, nginx:latest"
                                                    << "In use"
                                                    << "edge  ·  70 MB  ·  1 container";
        QTest::newRow("untagged, dangling wins over its containers") << "Untagged image"
                                                                     << "Dangling"
                                                                     << "edge  ·  70 MB  ·  2 containers";
        QTest::newRow("no container") << "Golang:1.22"
                                      << "Unused"
                                      << "build  ·  70 MB  ·  0 containers";
    }
    void rowsShowTitleStatusAndCount()
    {
        QFETCH(QString, title);
        QFETCH(QString, status);
        QFETCH(QString, cardLine);
        fake->onJson("GET", "/api/images", threeImages());
        Page page = makePage();
        QTRY_VERIFY(loaded(page));
        const QModelIndex row = rowOf(page.screen, title);
        QVERIFY(row.isValid());
        QCOMPARE(row.siblingAtColumn(ImageTableModel::Status).data().toString(), status);
        // The card line is read through its own role, not a column.
        QCOMPARE(row.data(ImageTableModel::CardLineRole).toString(), cardLine);
    }

    // Each row gives a typed query, whether "Dangling only" is pressed, the expected titles, and
    // whether "Clear filters" shows. "sha256" matches both ids that start with it. Case and
    // surrounding blanks are ignored. A query of spaces alone filters nothing and does not show
    // "Clear filters".
    void searchAndDanglingFilterLocally_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("danglingOnly");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("clearShown");
        QTest::newRow("the full id's prefix")
            << "sha256" << false << QStringList({"nginx:1.25, nginx:latest", "Untagged image"}) << true;
        QTest::newRow("capitals and blanks") << "  golang " << false << QStringList({"Golang:1.22"}) << true;
        QTest::newRow("spaces only are no filter")
            << "   " << false << QStringList({"nginx:1.25, nginx:latest", "Untagged image", "Golang:1.22"}) << false;
        QTest::newRow("dangling only") << "" << true << QStringList({"Untagged image"}) << true;
        QTest::newRow("nothing left") << "golang" << true << QStringList() << true;
    }
    void searchAndDanglingFilterLocally()
    {
        QFETCH(QString, query);
        QFETCH(bool, danglingOnly);
        QFETCH(QStringList, shown);
        QFETCH(bool, clearShown);
        fake->onJson("GET", "/api/images", threeImages());
        Page page = makePage();
        QTRY_VERIFY(loaded(page));
        // Filtering happens on the page, so the single GET from loading stays the only request.
        QTest::keyClicks(page.screen->searchField(), query);
        if (danglingOnly)
            page.screen->findChild<QPushButton*>("danglingOnly")->click();
        QCOMPARE(shownTitles(page.screen), shown);
        QCOMPARE(fake->countOf("GET", "/api/images"), 1);
        QCOMPARE(page.screen->findChild<QPushButton*>("clearFilters")->isVisible(), clearShown);
        QAction* clearSearch = nullptr;
        // Finds the clear-search action by its tooltip. It shows whenever the field holds any
        // text, even just spaces, although a spaces-only query is no filter.
        for (QAction* a : page.screen->searchField()->actions())
            if (a->toolTip() == QStringLiteral("Clear search"))
                clearSearch = a;
        QVERIFY(clearSearch);
        QCOMPARE(clearSearch->isVisible(), !query.isEmpty());
        // When nothing matches, the page shows "No images match" with a "Clear filters" button.
        if (shown.isEmpty()) {
            QVERIFY(page.screen->message() && page.screen->message()->isVisible());
            QCOMPARE(page.screen->message()->title(), QStringLiteral("No images match"));
            // Clearing without a chosen server redraws without a request.
            test::button(page.screen->message(), "Clear filters")->click();
            QCOMPARE(shownTitles(page.screen).size(), 3);
            QCOMPARE(fake->countOf("GET", "/api/images"), 1);
        } else if (!query.isEmpty() && !danglingOnly) {
            // The clear-search action empties the field and brings back all three rows.
            clearSearch->trigger();
            QVERIFY(page.screen->searchField()->text().isEmpty());
            QCOMPARE(shownTitles(page.screen).size(), 3);
        }
    }

    void tableFromSevenHundredTwentyPixels()
    {
        fake->onJson("GET", "/api/images", threeImages());
        Page page = makePage(true, 719);
        QTRY_VERIFY(loaded(page));
        // At 719 pixels the page shows cards; at 720 and above it shows the table.
        QTRY_VERIFY(page.screen->showsCards());
        QVERIFY(page.screen->cards()->isVisible());
        page.navigator->resize(720, 700);
        QTRY_VERIFY(!page.screen->showsCards());
        QVERIFY(page.screen->table()->isVisible());
        // Both views show the same rows of one model.
        QCOMPARE(page.screen->cards()->model(), page.screen->table()->model());
    }

    // The tags column takes what the others leave and the id, the creation time and the server give
    // way, so that Run and Remove are in view without scrolling sideways wherever the table shows.
    void rowActionsStayInView_data()
    {
        // Widths of 720 and 1024 hide the Id column, while 1104 and 1800 show it.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("idShown");
        QTest::newRow("narrowest table") << 720 << false;
        QTest::newRow("1024 window") << 1024 << false;
        QTest::newRow("1440 window beside the rail") << 1104 << true;
        QTest::newRow("wide") << 1800 << true;
    }
    void rowActionsStayInView()
    {
        QFETCH(int, width);
        QFETCH(bool, idShown);
        fake->onJson("GET", "/api/images", threeImages());
        Page page = makePage(true, width);
        QTRY_VERIFY(loaded(page));
        QTRY_VERIFY(!page.screen->showsCards());
        TableFrame* table = page.screen->table();
        QHeaderView* header = table->header();
        // The Actions section ends exactly at the viewport's right edge, and the horizontal scroll
        // range is 0, so Run and Remove never need sideways scrolling.
        QTRY_COMPARE(
            header->sectionViewportPosition(ImageTableModel::Actions) + header->sectionSize(ImageTableModel::Actions),
            table->viewport()->width());
        QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(!table->isColumnHidden(ImageTableModel::Id), idShown);
        // The tags column never shrinks below 220 pixels.
        QVERIFY(header->sectionSize(ImageTableModel::Title) >= 220);
        // Every heading fits its column within the insets of the cells: 4 before, 16 after (where the
        // right-aligned figures end), so no heading is cut or runs into the next one.
        const QFontMetrics metrics(header->font());
        for (int c = 0; c < ImageTableModel::ColumnCount; ++c) {
            const QString heading = page.screen->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            if (!table->isColumnHidden(c))
                QVERIFY2(header->sectionSize(c) >= metrics.horizontalAdvance(heading) + 20, qPrintable(heading));
        }
    }

    void serverChipsMergeTheServerListWithTheImages()
    {
        // Server s2 is listed as "build-02", but the images call it "build". Server s3 "gpu" has
        // no images.
        fake->onJson("GET", "/api/servers", FakeJson::array({server("s2", "build-02"), server("s3", "gpu")}));
        fake->onJson("GET", "/api/images", threeImages());
        Page page = makePage();
        QTRY_VERIFY(loaded(page));
        QStringList labels;
        // The "gpu" chip only exists once the server list has been merged in, so waiting for it
        // waits for the merge.
        QTRY_VERIFY(page.screen->chips()->chip("gpu"));
        for (QPushButton* chip : page.screen->chips()->chips())
            labels.append(chip->text());
        // The server list's order, the images' latest names, then servers only images named.
        QCOMPARE(labels, QStringList({"All servers", "build", "gpu", "edge"}));
        // Choosing a chip reloads from the server with that server's id, here s1 for "edge".
        page.screen->chips()->chip("edge")->click();
        QTRY_COMPARE(fake->countOf("GET", "/api/images"), 2);
        QCOMPARE(fake->lastTo("GET", "/api/images").queryValue("serverId"), QStringLiteral("s1"));
    }

    // A chip or a prune pressed by the keyboard: the focus stays on it (on the chip drawn again for the chosen
    // server) or goes nowhere, never to another chip, "Dangling only" or "Clear filters", where the next Space
    // would change what the page shows.
    void focusStaysOffOtherFilters_data()
    {
        QTest::addColumn<QString>("press");
        QTest::newRow("server chip") << "chip";
        QTest::newRow("prune dangling") << "pruneDangling";
    }
    void focusStaysOffOtherFilters()
    {
        QFETCH(QString, press);
        // Both servers are listed and prune succeeds, so either press is followed by a reload.
        fake->onJson("GET", "/api/servers", FakeJson::array({server("s1", "edge"), server("s2", "build")}));
        fake->onJson("GET", "/api/images", threeImages());
        fake->onJson("POST", "/api/servers/{sid}/images/prune", FakeJson{{"success", true}});
        Page page = makePage();
        // Keyboard focus is only real in the active window, hence the wait before any key is sent.
        page.navigator->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page.navigator.get()));
        QTRY_VERIFY(loaded(page) && page.screen->chips()->chip("edge"));
        // Choosing "edge" first shows the prune buttons, which need one chosen server. It also
        // draws the chips for a chosen server.
        page.screen->chips()->chip("edge")->click();
        QTRY_VERIFY(!page.screen->isLoading() && fake->countOf("GET", "/api/images") == 2);
        // A QPointer turns to null if the reload deletes the pressed button. In the chip case
        // "build" is pressed, moving from s1 to s2.
        QPointer<QPushButton> pressed
            = press == "chip" ? page.screen->chips()->chip("build") : page.screen->findChild<QPushButton*>(press);
        QTRY_VERIFY(pressed && pressed->isVisible());
        pressed->setFocus();
        QTRY_VERIFY(pressed->hasFocus());
        // Space presses the button. The third GET is the reload that follows, either from
        // switching server or from the successful prune.
        QTest::keyClick(pressed, Qt::Key_Space);
        QTRY_VERIFY(!page.screen->isLoading() && fake->countOf("GET", "/api/images") == 3);
        QVERIFY(test::settle(client));
        QWidget* focus = QApplication::focusWidget();
        // In the chip case the chip is looked up again, since the focus may rest on the "build"
        // chip drawn anew for the chosen server.
        QPushButton* same = press == "chip" ? page.screen->chips()->chip("build") : pressed.data();
        QVERIFY2(!focus || focus == same, qPrintable(focus->objectName() + QLatin1Char(' ') + focus->accessibleName()));
    }

    // The prune buttons show only to an administrator with a single server chosen.
    void pruneButtons_data()
    {
        QTest::addColumn<bool>("isAdmin");
        QTest::addColumn<bool>("chooseServer");
        QTest::addColumn<bool>("shown");
        QTest::newRow("administrator, one server") << true << true << true;
        QTest::newRow("administrator, all servers") << true << false << false;
        QTest::newRow("other user, one server") << false << true << false;
    }
    void pruneButtons()
    {
        QFETCH(bool, isAdmin);
        QFETCH(bool, chooseServer);
        QFETCH(bool, shown);
        fake->onJson("GET", "/api/images", threeImages());
        Page page = makePage(isAdmin);
        QTRY_VERIFY(loaded(page));
        if (chooseServer) {
            page.screen->chips()->chip("edge")->click();
            QTRY_VERIFY(!page.screen->isLoading() && fake->countOf("GET", "/api/images") == 2);
        }
        // Waits for the chips to show before checking the prune buttons' visibility.
        QTRY_VERIFY(page.screen->chips()->isVisible());
        QCOMPARE(page.screen->findChild<QPushButton*>("pruneDangling")->isVisible(), shown);
        QCOMPARE(page.screen->findChild<QPushButton*>("pruneAll")->isVisible(), shown);
    }

    // Each row gives the prune button, the answer's status and body, the expected "all" flag,
    // snack text and reload count. A missing reclaimedBytes reads as "Reclaimed 0 B" and 2048 as
    // "Reclaimed 2 KB". "success": false without an error reads "Prune failed", and a 500 is
    // wrapped with its error text. Only successes reload.
    void pruneReportsItsOutcome_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<int>("reloads");
        QTest::newRow("nothing freed") << "pruneDangling" << 200 << QByteArray(R"({"success":true})") << false
                                       << "Reclaimed 0 B" << 1;
        QTest::newRow("freed") << "pruneAll" << 200 << QByteArray(R"({"success":true,"reclaimedBytes":2048})") << true
                               << "Reclaimed 2 KB" << 1;
        QTest::newRow("refused without error")
            << "pruneAll" << 200 << QByteArray(R"({"success":false})") << true << "Prune failed" << 0;
        QTest::newRow("failed") << "pruneDangling" << 500 << QByteArray(R"({"error":"agent offline"})") << false
                                << "Prune failed: ApiException(500): agent offline" << 0;
    }
    void pruneReportsItsOutcome()
    {
        QFETCH(QString, button);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(bool, all);
        QFETCH(QString, snack);
        QFETCH(int, reloads);
        fake->onJson("GET", "/api/images", threeImages());
        // The prune answer is held so the buttons can be checked while it is pending.
        auto held = fake->defer("POST", "/api/servers/{sid}/images/prune");
        Page page = makePage();
        QTRY_VERIFY(loaded(page));
        page.screen->chips()->chip("edge")->click();
        QTRY_VERIFY(!page.screen->isLoading() && fake->countOf("GET", "/api/images") == 2);
        auto* prune = page.screen->findChild<QPushButton*>(button);
        QTRY_VERIFY(prune->isVisible());
        prune->click();
        QTRY_VERIFY(held->pending());
        // Both prune buttons are disabled while either prune is pending.
        QVERIFY(!page.screen->findChild<QPushButton*>("pruneDangling")->isEnabled());
        QVERIFY(!page.screen->findChild<QPushButton*>("pruneAll")->isEnabled());
        QCOMPARE(
            fake->lastTo("POST", "/api/servers/{sid}/images/prune").path(), QByteArray("/api/servers/s1/images/prune"));
        QCOMPARE(fake->lastTo("POST", "/api/servers/{sid}/images/prune").json()["all"].get<bool>(), all);
        held->release(HttpResponse::text(status, answer, "application/json"));
        QTRY_COMPARE(snackText(page.screen), snack);
        // The 2 counts the first load and the reload for the chip; a successful prune adds one
        // more.
        QTRY_COMPARE(fake->countOf("GET", "/api/images"), 2 + reloads);
        // The buttons are enabled again after any answer.
        QTRY_VERIFY(page.screen->findChild<QPushButton*>("pruneAll")->isEnabled());
    }

    // Each row gives an image title, the confirmation text, the confirm button and the expected
    // query. An image used by containers is named in the text, with its short id when untagged, is
    // removed with force, and its button reads "Force remove". An unused image gets "Remove" and
    // no query.
    void removeForcesExactlyWhenContainersUseTheImage_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("in use") << "nginx:1.25, nginx:latest"
                                << "This permanently deletes nginx:1.25, nginx:latest from edge.\n\nIt is currently "
                                   "used by 1 container(s) — it will be removed with force."
                                << "Force remove" << QByteArray("force=true");
        QTest::newRow("untagged, named by its short id")
            << "Untagged image"
            << "This permanently deletes dddd3333eeee from edge.\n\nIt is currently used by 2 container(s) — it will "
               "be removed with force."
            << "Force remove" << QByteArray("force=true");
        QTest::newRow("unused") << "Golang:1.22"
                                << "This permanently deletes Golang:1.22 from build."
                                << "Remove" << QByteArray();
    }
    void removeForcesExactlyWhenContainersUseTheImage()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, confirm);
        QFETCH(QByteArray, query);
        fake->onJson("GET", "/api/images", threeImages());
        fake->onJson("DELETE", "/api/servers/{sid}/images/{iid}", opOk());
        Page page = makePage();
        QTRY_VERIFY(loaded(page));
        QVERIFY(clickAction(page.screen->table(), rowOf(page.screen, title), "remove"));
        ConfirmDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog<ConfirmDialog>()));
        QVERIFY(test::showsText(dialog, "Remove image?"));
        QVERIFY(test::showsText(dialog, text));
        test::button(dialog, confirm)->click();
        // Exactly one DELETE is made, followed by a reload of the list.
        QTRY_COMPARE(fake->countOf("DELETE", "/api/servers/{sid}/images/{iid}"), 1);
        QCOMPARE(fake->requestsTo("DELETE", "/api/servers/{sid}/images/{iid}").first().query(), query);
        QTRY_COMPARE(fake->countOf("GET", "/api/images"), 2);
    }

    // Each row gives a status, an answer body and the expected snack text. "success": false
    // without an error reads "Remove failed". An error beside "success": false is shown alone,
    // while an error without a success field is wrapped as an ApiException. None of them reloads
    // the list.
    void removeFailuresShowTheirText_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("snack");
        QTest::newRow("refused without error") << 200 << QByteArray(R"({"success":false})") << "Remove failed";
        QTest::newRow("refused") << 409 << QByteArray(R"({"success":false,"error":"used by a running container"})")
                                 << "used by a running container";
        QTest::newRow("failed") << 409 << QByteArray(R"({"error":"conflict"})")
                                << "Failed to remove image: ApiException(409): conflict";
    }
    void removeFailuresShowTheirText()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, snack);
        fake->onJson("GET", "/api/images", threeImages());
        fake->on("DELETE", "/api/servers/{sid}/images/{iid}", HttpResponse::text(status, answer, "application/json"));
        Page page = makePage();
        QTRY_VERIFY(loaded(page));
        QVERIFY(clickAction(page.screen->table(), rowOf(page.screen, "Golang:1.22"), "remove"));
        ConfirmDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog<ConfirmDialog>()));
        test::button(dialog, "Remove")->click();
        QTRY_COMPARE(snackText(page.screen), snack);
        QCOMPARE(fake->countOf("GET", "/api/images"), 1);
    }

    // Each row gives an image title and the image the run form must start from. Run prefills the
    // image with the first tag, or with the full id when the image is untagged.
    void runStartsFromTheFirstTagOrTheFullId_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("initialImage");
        QTest::newRow("tagged") << "nginx:1.25, nginx:latest"
                                << "nginx:1.25";
        QTest::newRow("untagged") << "Untagged image"
                                  << "sha256:dddd3333eeee4444ffff";
    }
    void runStartsFromTheFirstTagOrTheFullId()
    {
        QFETCH(QString, title);
        QFETCH(QString, initialImage);
        fake->onJson("GET", "/api/images", threeImages());
        // At 600 pixels the page shows cards, so Run is pressed on a card's own action area.
        Page page = makePage(true, 600);
        QTRY_VERIFY(loaded(page));
        QTRY_VERIFY(page.screen->showsCards());
        ImageCardList* cards = page.screen->cards();
        const QModelIndex row = rowOf(page.screen, title).siblingAtColumn(ImageTableModel::Title);
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->actionRect(row, "run").center());
        ContainerSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = shownDialog<ContainerSheet>()));
        // Both rows are on server "edge", which the sheet names.
        QVERIFY(test::showsText(sheet, "Server: edge"));
        QCOMPARE(test::field(sheet, "Image")->text(), initialImage);
    }

    void openingARowPushesTheDetailAndReloadsOnReturn()
    {
        fake->onJson("GET", "/api/images", threeImages());
        // The inspection and scan answers let the pushed detail page load.
        fake->onJson("GET", "/api/servers/{sid}/images/{iid}/inspect", FakeJson::object());
        fake->on("GET", "/api/images/scan", HttpResponse::text(404, "no scan"));
        Page page = makePage();
        QTRY_VERIFY(loaded(page));
        TableFrame* table = page.screen->table();
        // Clicking the Server cell of a row, not an action, opens that image's detail.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
            table->visualRect(rowOf(page.screen, "Golang:1.22").siblingAtColumn(ImageTableModel::Server)).center());
        QTRY_COMPARE(page.navigator->depth(), 1);
        QVERIFY(qobject_cast<ImageDetailScreen*>(page.navigator->top()));
        // Returning from the detail reloads the list, giving the second GET.
        page.navigator->pop();
        QTRY_COMPARE(fake->countOf("GET", "/api/images"), 2);
    }

    // Enter opens the current card; the menu key offers its actions.
    void keyboardReachesCards()
    {
        fake->onJson("GET", "/api/images", threeImages());
        fake->onJson("GET", "/api/servers/{sid}/images/{iid}/inspect", FakeJson::object());
        fake->on("GET", "/api/images/scan", HttpResponse::text(404, "no scan"));
        Page page = makePage(true, 600);
        QTRY_VERIFY(loaded(page) && page.screen->showsCards());
        ImageCardList* cards = page.screen->cards();
        // Setting the current index is what the Menu and Return keys act on.
        cards->setFocus();
        cards->setCurrentIndex(rowOf(page.screen, "Golang:1.22").siblingAtColumn(ImageTableModel::Title));
        QTest::keyClick(cards, Qt::Key_Menu);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = cards->findChild<QMenu*>()) && menu->isVisible());
        QStringList items;
        for (QAction* a : menu->actions())
            items.append(a->text());
        // The menu offers exactly Run and Remove, in that order.
        QCOMPARE(items, QStringList({"Run container from this image", "Remove"}));
        menu->close();
        // Return is sent only after the menu closes, so it reaches the cards and opens the detail.
        QTest::keyClick(cards, Qt::Key_Return);
        QTRY_COMPARE(page.navigator->depth(), 1);
    }

    // Each row gives the user kind, the width and the number of pull buttons expected. Buttons are
    // counted by their text or their tooltip, so icon-only ones are included. A compact page shows
    // only the empty state's button, while a wide one shows a second. Only administrators get
    // tabs.
    void emptyStatesAndThePullAction_data()
    {
        QTest::addColumn<bool>("isAdmin");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("pullButtons");
        QTest::newRow("compact other user: the empty state's only") << false << 500 << 1;
        QTest::newRow("wide other user: also the app bar's") << false << 1200 << 2;
        QTest::newRow("wide administrator: also the intro's") << true << 1200 << 2;
    }
    void emptyStatesAndThePullAction()
    {
        QFETCH(bool, isAdmin);
        QFETCH(int, width);
        QFETCH(int, pullButtons);
        fake->onJson("GET", "/api/images", FakeJson::array());
        Page page = makePage(isAdmin, width);
        QTRY_VERIFY(page.screen->message() && page.screen->message()->isVisible());
        QCOMPARE(page.screen->message()->title(), QStringLiteral("No images yet"));
        int visible = 0;
        for (QAbstractButton* b : page.screen->findChildren<QAbstractButton*>())
            if (b->isVisible() && (b->text() == "Pull image" || b->toolTip() == "Pull image"))
                ++visible;
        QCOMPARE(visible, pullButtons);
        QCOMPARE(page.screen->tabs() != nullptr, isAdmin);
        // The empty state's own button opens the pull sheet.
        test::button(page.screen->message(), "Pull image")->click();
        PullImageSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = shownDialog<PullImageSheet>()));
    }

    // A failed load shows "Couldn't load images" and hides the chips.
    void failedLoadOffersRetry()
    {
        fake->on("GET", "/api/images", HttpResponse::text(500, "no agent"));
        Page page = makePage();
        QTRY_VERIFY(page.screen->message() && page.screen->message()->isVisible());
        QCOMPARE(page.screen->message()->title(), QStringLiteral("Couldn't load images"));
        QVERIFY(!page.screen->chips()->isVisible());
        // Swapping the route before Retry makes the second load succeed, after which the rows and
        // the chips show.
        fake->onJson("GET", "/api/images", threeImages());
        test::button(page.screen->message(), "Retry")->click();
        QTRY_VERIFY(loaded(page) && page.screen->chips()->isVisible());
    }

    // An identical answer must emit no dataChanged, modelReset or rowsInserted.
    void anEqualAnswerChangesNoRow()
    {
        fake->onJson("GET", "/api/images", threeImages());
        Page page = makePage();
        QTRY_VERIFY(loaded(page));
        int changes = 0;
        connect(page.screen->model(), &QAbstractItemModel::dataChanged, this, [&] { ++changes; });
        connect(page.screen->model(), &QAbstractItemModel::modelReset, this, [&] { ++changes; });
        connect(page.screen->model(), &QAbstractItemModel::rowsInserted, this, [&] { ++changes; });
        page.screen->refresh();
        QTRY_VERIFY(!page.screen->isLoading());
        QCOMPARE(changes, 0);
        // Erasing index 1 drops the dangling image, so the Golang image moves from index 2 to 1
        // and gets 3 containers. The model must then emit one rowsRemoved and exactly one change,
        // for that row alone.
        FakeJson next = threeImages();
        next.erase(1);
        next[1]["containersCount"] = 3;
        fake->onJson("GET", "/api/images", next);
        QSignalSpy removed(page.screen->model(), &QAbstractItemModel::rowsRemoved);
        page.screen->refresh();
        QTRY_COMPARE(removed.count(), 1);
        QCOMPARE(changes, 1);
        QCOMPARE(shownTitles(page.screen), QStringList({"nginx:1.25, nginx:latest", "Golang:1.22"}));
    }
};

} // namespace tst_image_list

VORNICK_TEST_MAIN(tst_image_list, TestImageList)
#include "tst_image_list.moc"
