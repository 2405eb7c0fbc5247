/*
 * Checks the version history screen and the diff screen against a fake server. init registers the
 * past versions, ver-2 then ver-1 (newest first), and each one's content. A test may register a
 * route again before open() to change its reply. open() pushes a history screen for the file from
 * shop(), which is version 3 with content "a\nb\nc\n". Its first row stands for that current
 * content under the id "current" and needs no fetch. Rows are chosen by click or toggleSelected,
 * compared with the compare button, which pushes a diff screen, and restored through restore()
 * behind a confirm dialog. Results come from snack text, request paths on the fake and the value
 * the pushed screen resolves with.
 */
#include "api/api_client.h"
#include "api/run_detached.h"
#include "features/compose/compose_diff_screen.h"
#include "features/compose/compose_version_history_screen.h"
#include "screen_test.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/page_navigator.h"
#include "widgets/snack_bar.h"

#include "test_main.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QListView>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace tst_compose_history {

namespace {

// The updatedAt value carries a six-digit fraction, .000250, which the history subtitle is
// expected to keep.
ComposeFile shop()
{
    return ComposeFile::fromJson(Json{{"id", "cf-1"}, {"name", "shop"}, {"content", "a\nb\nc\n"}, {"version", 3},
        {"serviceNames", Json::array()}, {"updatedAt", "2026-12-01T10:00:00.000250Z"},
        {"createdAt", "2026-10-01T10:00:00Z"}});
}

// Newest first, as the list shows them, so versions()[1] is ver-1.
FakeJson versions()
{
    return FakeJson::array(
        {{{"id", "ver-2"}, {"versionNumber", 2}, {"name", "shop"}, {"createdAt", "2026-11-20T10:00:00Z"}},
            {{"id", "ver-1"}, {"versionNumber", 1}, {"name", "shop"}, {"createdAt", "2026-11-10T10:00:00Z"}}});
}

using test::snack;

// Reads the display text of every row from top to bottom.
QStringList rowTitles(QListView* list)
{
    QStringList out;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        out.append(list->model()->index(r, 0).data().toString());
    return out;
}

} // namespace

class TestComposeHistory : public test::ScreenTest {
    Q_OBJECT

    ComposeVersionHistoryScreen* screen = nullptr;

    void open(const ComposeFile& file = shop())
    {
        screen = new ComposeVersionHistoryScreen(client, file);
        push(screen, {900, 700});
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    // Routes are registered fresh for each test, because cleanup tears the fake down.
    void init()
    {
        startFake();
        fake->onJson("GET", "/api/compose-files/cf-1/versions", versions());
        fake->onJson("GET", "/api/compose-files/cf-1/versions/ver-1",
            {{"id", "ver-1"}, {"content", "a\nc\n"}, {"createdAt", "2026-11-10T10:00:00Z"}});
        fake->onJson("GET", "/api/compose-files/cf-1/versions/ver-2",
            {{"id", "ver-2"}, {"content", "a\nb\n"}, {"createdAt", "2026-11-20T10:00:00Z"}});
    }
    void cleanup() { tearDown(); }

    // The current row reads "Current (v3)" from the file's version; past rows read "v<number> —
    // <name>". With nothing chosen, the compare button is disabled and asks for two versions.
    void listsCurrentThenVersions()
    {
        open();
        QTRY_COMPARE(rowTitles(screen->list()), QStringList({"Current (v3)", "v2 — shop", "v1 — shop"}));
        QVERIFY(test::showsText(navigator, "shop — history"));
        const QString updated = screen->list()->model()->index(0, 0).data(ComposeHistoryModel::SubtitleRole).toString();
        // Checks the date's start and the kept fraction; QVERIFY2 prints the actual text on
        // failure.
        QVERIFY2(updated.startsWith("Updated 2026-12-0") && updated.endsWith(".000250"), qPrintable(updated));
        QCOMPARE(screen->compareButton()->text(), QString("Select 2 versions to compare"));
        QVERIFY(!screen->compareButton()->isEnabled());
    }

    // An empty history still shows the compare button, but disabled. A failed load hides it and
    // shows the exception text.
    void emptyAndFailedStates()
    {
        fake->onJson("GET", "/api/compose-files/cf-1/versions", FakeJson::array());
        open();
        QTRY_VERIFY(test::showsText(navigator, "No past versions yet."));
        QVERIFY(test::showsText(navigator, "Editing and saving this file will start building history."));
        QCOMPARE(screen->list()->model()->rowCount(), 0);
        QVERIFY(screen->compareButton()->isVisible());
        QVERIFY(!screen->compareButton()->isEnabled());
        // Resets the fake and navigator mid-test, so a second screen can open with a failing reply
        // on the same route.
        cleanup();
        init();
        fake->on("GET", "/api/compose-files/cf-1/versions", HttpResponse::text(500, "disk full"));
        open();
        QTRY_VERIFY(test::showsText(navigator, "Failed to load history: ApiException(500): disk full"));
        QVERIFY(!screen->compareButton()->isVisible());
    }

    // A third choice replaces the earliest; choosing a chosen row again unchooses it. Rows are
    // chosen by clicking them.
    void choosingRows()
    {
        // Worked trace: clicking rows 0 and 1 gives [current, ver-2]. Row 2 then drops the
        // earliest choice, giving [ver-2, ver-1]. Row 1 again unchooses ver-2, leaving [ver-1],
        // and one choice disables compare.
        open();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 3);
        const auto click = [this](int row) {
            const QRect rect = screen->list()->visualRect(screen->list()->model()->index(row, 0));
            QTest::mouseClick(screen->list()->viewport(), Qt::LeftButton, {}, rect.topLeft() + QPoint(30, 20));
        };
        click(0);
        click(1);
        QCOMPARE(screen->chosen(), QStringList({"current", "ver-2"}));
        QCOMPARE(screen->compareButton()->text(), QString("Compare selected"));
        QVERIFY(screen->compareButton()->isEnabled());
        click(2);
        QCOMPARE(screen->chosen(), QStringList({"ver-2", "ver-1"}));
        click(1);
        QCOMPARE(screen->chosen(), QStringList({"ver-1"}));
        QVERIFY(!screen->compareButton()->isEnabled());
        QVERIFY(!screen->list()->model()->index(1, 0).data(ComposeHistoryModel::ChosenRole).toBool());
        QVERIFY(screen->list()->model()->index(2, 0).data(ComposeHistoryModel::ChosenRole).toBool());
    }

    // The current content is always the newer side; of two versions the one further down the list
    // is the older, whichever was chosen first. The older side is fetched first.
    void compareOrdersTheSides_data()
    {
        // Each row gives the chosen ids in order, the expected diff title (older side first), the
        // version paths fetched in order, and the newer side's content that Copy should put on the
        // clipboard. With "current", only ver-1 is fetched and the file's own content is copied;
        // with two versions, ver-1 is fetched first and ver-2's "a\nb\n" is copied.
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("fetched");
        QTest::addColumn<QString>("copied");
        QTest::newRow("current first") << QStringList{"current", "ver-1"} << "v1 — shop  →  Current (v3)"
                                       << QStringList{"/api/compose-files/cf-1/versions/ver-1"} << "a\nb\nc\n";
        QTest::newRow("current last") << QStringList{"ver-1", "current"} << "v1 — shop  →  Current (v3)"
                                      << QStringList{"/api/compose-files/cf-1/versions/ver-1"} << "a\nb\nc\n";
        const QStringList both{"/api/compose-files/cf-1/versions/ver-1", "/api/compose-files/cf-1/versions/ver-2"};
        QTest::newRow("older first") << QStringList{"ver-1", "ver-2"} << "v1 — shop  →  v2 — shop" << both << "a\nb\n";
        QTest::newRow("newer first") << QStringList{"ver-2", "ver-1"} << "v1 — shop  →  v2 — shop" << both << "a\nb\n";
    }
    void compareOrdersTheSides()
    {
        QFETCH(QStringList, choices);
        QFETCH(QStringList, fetched);
        open();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 3);
        for (const QString& id : choices)
            screen->toggleSelected(id);
        QTest::mouseClick(screen->compareButton(), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<ComposeDiffScreen*>(navigator->top()));
        auto* diff = qobject_cast<ComposeDiffScreen*>(navigator->top());
        QFETCH(QString, title);
        QVERIFY2(test::showsText(diff, title), qPrintable(test::visibleTexts(diff).join(" / ")));
        QStringList paths;
        // The "{v}" path matches any version id, so this gathers every version fetch in the order
        // sent.
        for (const HttpRequest& r : fake->requestsTo("GET", "/api/compose-files/cf-1/versions/{v}"))
            paths.append(QString::fromUtf8(r.path()));
        QCOMPARE(paths, fetched);
        // Copy takes the newer side.
        QFETCH(QString, copied);
        QToolButton* copy = nullptr;
        // Finds the copy button by its tooltip prefix, keeping the last match.
        for (QToolButton* b : diff->findChildren<QToolButton*>())
            if (b->toolTip().startsWith("Copy "))
                copy = b;
        QVERIFY(copy);
        QVERIFY(copy->toolTip().endsWith(" to clipboard"));
        copy->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
        QTRY_VERIFY(snack(diff).startsWith("Copied "));
    }

    // A 404 on the older side shows a snack, does not push a diff, and leaves the choices as they
    // were, in the order chosen.
    void compareFailureStaysOnTheList()
    {
        fake->on("GET", "/api/compose-files/cf-1/versions/ver-1", HttpResponse::text(404, "gone"));
        open();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 3);
        screen->toggleSelected("ver-1");
        screen->toggleSelected("current");
        QTest::mouseClick(screen->compareButton(), Qt::LeftButton);
        QTRY_COMPARE(snack(screen), QString("Failed to load versions: ApiException(404): gone"));
        QCOMPARE(navigator->top(), screen);
        QCOMPARE(screen->chosen(), QStringList({"ver-1", "current"}));
    }

    // A cancelled restore sends nothing. A restore reloads the list, empties the choice, and from
    // then on the Current row and its content are the file the restore answered; the back arrow
    // then returns true.
    void restoreFollowsTheAnswer()
    {
        // The restore reply is version 4 with content "a\nc\n", so the later diff can only pass if
        // the screen adopts this answer.
        fake->onJson("POST", "/api/compose-files/cf-1/versions/ver-1/restore",
            {{"id", "cf-1"}, {"name", "shop"}, {"content", "a\nc\n"}, {"version", 4}, {"serviceNames", Json::array()},
                {"updatedAt", "2026-12-02T10:00:00Z"}, {"createdAt", "2026-10-01T10:00:00Z"}});
        open();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 3);
        screen->toggleSelected("ver-2");
        // runDetached starts the restore without awaiting it, so the test can act on the confirm
        // dialog it raises.
        runDetached(screen->restore(ComposeFileVersionSummary::fromJson(versions()[1])));
        QTRY_VERIFY(test::shown<ConfirmDialog>(screen));
        QCOMPARE(test::shown<ConfirmDialog>(screen)->windowTitle(), QString("Restore version 1?"));
        test::button(test::shown<ConfirmDialog>(screen), "Cancel")->click();
        QTRY_VERIFY(!test::shown<ConfirmDialog>(screen));
        QCOMPARE(fake->countOf("POST", "/api/compose-files/cf-1/versions/{v}/restore"), 0);
        QCOMPARE(screen->chosen(), QStringList({"ver-2"}));

        runDetached(screen->restore(ComposeFileVersionSummary::fromJson(versions()[1])));
        QTRY_VERIFY(test::shown<ConfirmDialog>(screen));
        test::button(test::shown<ConfirmDialog>(screen), "Restore")->click();
        QTRY_COMPARE(snack(screen), QString("Restored version 1."));
        // A second list fetch shows the restore reloaded the history.
        QTRY_COMPARE(fake->countOf("GET", "/api/compose-files/cf-1/versions"), 2);
        QTRY_COMPARE(rowTitles(screen->list()).value(0), QString("Current (v4)"));
        QVERIFY(screen->chosen().isEmpty());
        QVERIFY(!screen->isRestoring());

        screen->toggleSelected("current");
        screen->toggleSelected("ver-2");
        QTest::mouseClick(screen->compareButton(), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<ComposeDiffScreen*>(navigator->top()));
        auto* diff = qobject_cast<ComposeDiffScreen*>(navigator->top());
        QVERIFY(test::showsText(diff, "v2 — shop  →  Current (v4)"));
        auto* model = diff->list()->model();
        QStringList lines;
        for (int r = 0; r < model->rowCount(); ++r)
            lines.append(model->index(r, 0).data().toString());
        // ver-2 "a\nb\n" against the restored "a\nc\n": the shared "a" has two spaces, b is
        // removed with "- ", c is added with "+ ". The final newline leaves an empty last line,
        // shown as "  ".
        QCOMPARE(lines, QStringList({"  a", "- b", "+ c", "  "}));
        navigator->pop();

        QToolButton* back = nullptr;
        for (QToolButton* b : screen->findChildren<QToolButton*>())
            if (b->toolTip() == "Back")
                back = b;
        QVERIFY(back);
        back->click();
        // `pushed` holds the result of the push in open(); after a restore, Back resolves it with
        // true.
        QCOMPARE(test::await(std::move(*pushed)), QVariant(true));
    }

    void restoreFailureKeepsEverything()
    {
        // A 409 on restore shows the exception in a snack, clears the restoring flag, keeps the
        // choice and does not reload the list.
        fake->on("POST", "/api/compose-files/cf-1/versions/ver-1/restore", HttpResponse::text(409, "busy"));
        open();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 3);
        screen->toggleSelected("current");
        runDetached(screen->restore(ComposeFileVersionSummary::fromJson(versions()[1])));
        QTRY_VERIFY(test::shown<ConfirmDialog>(screen));
        test::button(test::shown<ConfirmDialog>(screen), "Restore")->click();
        QTRY_COMPARE(snack(screen), QString("Failed to restore: ApiException(409): busy"));
        QTRY_VERIFY(!screen->isRestoring());
        QCOMPARE(screen->chosen(), QStringList({"current"}));
        QCOMPARE(fake->countOf("GET", "/api/compose-files/cf-1/versions"), 1);
        navigator->back();
        // Leaving through the navigator after a failed restore resolves the push with an empty
        // QVariant.
        QCOMPARE(test::await(std::move(*pushed)), QVariant());
    }

    // The diff screen is built directly with no server. Identical sides show "No differences.";
    // 6000 repeated lines show the too-long message. Neither case builds a list.
    void diffPageStates()
    {
        ComposeDiffScreen same("v1", "a\nb", "v2", "a\nb");
        QVERIFY(test::showsText(&same, "No differences."));
        QVERIFY(!same.list());
        const QString big = QString("line\n").repeated(6000);
        ComposeDiffScreen tooLong("v1", big, "v2", big + "x");
        QVERIFY(test::showsText(&tooLong, "These versions are too long to compare."));
        QVERIFY(!tooLong.list());
    }
};

} // namespace tst_compose_history

// Builds the test executable's entry point for this test class.
VORNICK_TEST_MAIN(tst_compose_history, TestComposeHistory)
#include "tst_compose_history.moc"
