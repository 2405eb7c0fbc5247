/*
 * Checks the Compose files tab against a fake HTTP server, looking at what the user sees and which
 * requests it sends. Each test first registers canned replies on `fake` for the list route and any
 * action route. Then open() builds the tab and shows it in a navigator, and waitRows waits for the
 * asynchronous load to fill the model. Row actions are reached through moreMenu and fired by their
 * label with choose. Results are read from snack bars, dialogs, the navigator's top page and
 * request counts on the fake. lists() counts list fetches, which shows how many reloads an action
 * caused.
 */
#include "api/api_client.h"
#include "features/compose/compose_editor_screen.h"
#include "features/compose/compose_files_tab.h"
#include "features/compose/compose_version_history_screen.h"
#include "features/compose/dense_row_list.h"
#include "long_values.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/page_navigator.h"
#include "widgets/snack_bar.h"
#include "widgets/state_message.h"
#include "widgets/text_field.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QtTest>

namespace tst_compose_files_tab {

namespace {

// Builds one list entry with fixed YAML content, version 4 and fixed timestamps. Each key of an
// object passed as `git` is copied onto the entry. The default nullptr is not an object, so it
// leaves the file with no Git fields.
FakeJson file(const char* id, const char* name, FakeJson services = FakeJson::array(), FakeJson git = nullptr)
{
    FakeJson f{{"id", id}, {"name", name}, {"content", "services:\n  web:\n    image: nginx\n"}, {"version", 4},
        {"serviceNames", services}, {"createdAt", "2026-12-01T10:00:00Z"}, {"updatedAt", "2026-12-01T10:00:00Z"}};
    if (git.is_object())
        for (auto it = git.begin(); it != git.end(); ++it)
            f[it.key()] = it.value();
    return f;
}

using test::shown;

} // namespace

class TestComposeFilesTab : public test::ScreenTest {
    Q_OBJECT

    ComposeFilesTab* tab = nullptr;

    // Every test registers its replies before calling this, so the tab's first list request
    // already has an answer.
    void open()
    {
        tab = new ComposeFilesTab(client, true);
        showNavigator({1024, 700}, tab);
    }
    QString snack() const { return test::snack(tab); }
    // Counts list fetches: 1 after the first load, plus one for each reload.
    int lists() const { return fake->countOf("GET", "/api/compose-files"); }
    // Retries until the model holds exactly n rows or the timeout fails the test.
    void waitRows(int n) { QTRY_COMPARE(tab->list()->model()->rowCount(), n); }
    // Builds the menu for the file at `row` and triggers every action whose text equals label. A
    // label that matches no action does nothing. The menu is deleted here once the loop is done.
    void choose(int row, const QString& label)
    {
        QMenu* menu = tab->moreMenu(tab->files().at(row));
        for (QAction* a : menu->actions())
            if (a->text() == label)
                a->trigger();
        delete menu;
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init() { startFake(); }
    void cleanup()
    {
        tab = nullptr;
        tearDown();
    }

    // Subtitles join service names with ", " or read "No services". A file with Git fields adds a
    // second line. An empty gitPath reads "Generated from Dockerfile", and the commit is cut to 7
    // characters: "0123456789abcdef" shows as "0123456", and an empty commit leaves "()".
    void rowsShowServicesAndGitLine()
    {
        fake->onJson("GET", "/api/compose-files",
            {file("cf-1", "shop", {"web", "db"}), file("cf-2", "empty"),
                file("cf-3", "generated", {"api"},
                    {{"gitRepositoryId", "r1"}, {"gitRef", "main"}, {"gitPath", ""}, {"gitCommit", ""}}),
                file("cf-4", "linked", {"api"},
                    {{"gitRepositoryId", "r1"}, {"gitRef", "v2"}, {"gitPath", "deploy/compose.yml"},
                        {"gitCommit", "0123456789abcdef"}})});
        open();
        waitRows(4);
        const auto subtitle = [this](int row) {
            return tab->list()->model()->index(row, 0).data(DenseRowModel::SubtitleRole).toString();
        };
        QCOMPARE(subtitle(0), QStringLiteral("Services: web, db"));
        QCOMPARE(subtitle(1), QStringLiteral("No services"));
        QCOMPARE(subtitle(2), QStringLiteral("Services: api\nGit: Generated from Dockerfile @ main ()"));
        QCOMPARE(subtitle(3), QStringLiteral("Services: api\nGit: deploy/compose.yml @ v2 (0123456)"));
        // The version is not shown.
        QVERIFY(!subtitle(0).contains("4"));

        // Only a linked file's menu offers a sync; the others start with the history.
        const auto labels = [this](int row) {
            // Each label becomes one entry and each separator becomes "-", so the order and
            // grouping of the menu can be compared as a list.
            QMenu* menu = tab->moreMenu(tab->files().at(row));
            QStringList out;
            for (QAction* a : menu->actions())
                out << (a->isSeparator() ? QStringLiteral("-") : a->text());
            delete menu;
            return out;
        };
        // The unlinked file's full menu, with Delete set apart by a separator; for the linked file
        // only the first entry is checked.
        QCOMPARE(labels(0), (QStringList{"Version history", "Clone", "Export / copy YAML", "-", "Delete"}));
        QCOMPARE(labels(3).first(), QStringLiteral("Sync from Git"));
    }

    // A name cut short in its row shows whole in the row's tooltip; a row that shows whole has none.
    void cutNamesShowWholeInTheTooltip()
    {
        // The 560 px width is narrower than open()'s 1024 px, so the long name from long_values is
        // cut off in its row while "shop" still fits.
        const std::string name = test::long_values::composeName().toStdString();
        fake->onJson("GET", "/api/compose-files", {file("cf-1", name.c_str(), {"web"}), file("cf-2", "shop", {"web"})});
        tab = new ComposeFilesTab(client, true);
        showNavigator({560, 700}, tab);
        waitRows(2);
        DenseRowList* list = tab->list();
        const auto askTip = [list](int row) {
            // Hides any tooltip left over from the last request, so a stale one can't satisfy the
            // next check.
            QToolTip::hideText();
            const QRect r = list->visualRect(list->model()->index(row, 0));
            const QPoint at(r.left() + 80, r.center().y());
            // Sends a tooltip event by hand at a point inside the row, in place of waiting for the
            // mouse to hover.
            QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
            QApplication::sendEvent(list->viewport(), &help);
        };
        askTip(0);
        QTRY_VERIFY(QToolTip::isVisible());
        // The tooltip is HTML, so it is turned into plain text before comparing. It holds the
        // whole name, then the subtitle on the next line.
        QCOMPARE(QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText(),
            QString::fromStdString(name) + QStringLiteral("\nServices: web"));
        askTip(1);
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    // Keyboard path: with a row current, the Menu key opens a context menu with Deploy and More,
    // and Return opens the editor.
    void keyboardReachesRowsAndActions()
    {
        fake->onJson("GET", "/api/compose-files", FakeJson::array({file("cf-1", "shop")}));
        open();
        waitRows(1);
        DenseRowList* list = tab->list();
        list->setFocus();
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_Menu);
        QMenu* menu = nullptr;
        QTRY_VERIFY(menu = shown<QMenu>(list));
        QStringList entries;
        for (QAction* a : menu->actions())
            entries << a->text();
        QCOMPARE(entries, (QStringList{"Deploy", "More"}));
        // "More" opens the file's own menu.
        menu->actions().at(1)->trigger();
        // The context menu is closed so that the file's own menu, found by its object name, is the
        // one checked for visibility.
        menu->close();
        QTRY_VERIFY(
            tab->findChild<QMenu*>("composeFileMenu") && tab->findChild<QMenu*>("composeFileMenu")->isVisible());
        // The file menu is closed before Return is sent, so the key reaches the list.
        tab->findChild<QMenu*>("composeFileMenu")->close();
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<ComposeEditorScreen*>(navigator->top()));
    }

    void failedLoadAndEmptyList()
    {
        // A 500 reply must give the error state with its own title, not the empty state.
        fake->on("GET", "/api/compose-files", HttpResponse::text(500, "boom"));
        open();
        QTRY_VERIFY(shown<StateMessage>(tab));
        QVERIFY(shown<StateMessage>(tab)->isError());
        QCOMPARE(shown<StateMessage>(tab)->title(), QStringLiteral("Couldn't load Compose files"));
        // Registered before Retry, so the second fetch gets an empty array and the non-error "No
        // Compose files yet" state appears.
        fake->onJson("GET", "/api/compose-files", FakeJson::array());
        test::button(tab, "Retry")->click();
        QTRY_VERIFY(shown<StateMessage>(tab) && shown<StateMessage>(tab)->title() == "No Compose files yet");
        QVERIFY(!shown<StateMessage>(tab)->isError());
        // Its action opens the editor for a new file.
        test::button(shown<StateMessage>(tab), "New Compose file")->click();
        QTRY_VERIFY(qobject_cast<ComposeEditorScreen*>(navigator->top()));
    }

    // Each row gives the sync reply's status, its raw body and the snack text expected. A changed
    // sync cuts the commit to 7 characters ("abcdef1234567" to "abcdef1") and names the version
    // from the returned file (4). A 409 shows the reply's error field after "Sync failed: ".
    void syncSnacksAndFailure_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("expected");
        const QByteArray moved = QByteArray::fromStdString(
            FakeJson{{"changed", true}, {"commit", "abcdef1234567"}, {"file", file("cf-1", "shop")}}.dump());
        const QByteArray same = QByteArray::fromStdString(
            FakeJson{{"changed", false}, {"commit", "abcdef1234567"}, {"file", file("cf-1", "shop")}}.dump());
        QTest::newRow("changed") << 200 << moved << "shop updated to abcdef1 (v4).";
        QTest::newRow("current") << 200 << same << "shop is already at the latest commit.";
        QTest::newRow("refused") << 409 << QByteArray(R"({"error":"not linked"})") << "Sync failed: not linked";
    }
    void syncSnacksAndFailure()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, expected);
        fake->onJson("GET", "/api/compose-files",
            FakeJson::array({file(
                "cf-1", "shop", {"web"}, {{"gitRepositoryId", "r1"}, {"gitRef", "main"}, {"gitCommit", "1111111"}})}));
        // The sync route answers with the row's status and its body parsed back into JSON.
        fake->on("POST", "/api/compose-files/cf-1/git/sync",
            HttpResponse::json(status, FakeJson::parse(reply.toStdString())));
        open();
        waitRows(1);
        choose(0, "Sync from Git");
        QTRY_COMPARE(snack(), expected);
        // A sync reloads whatever it found; a failure leaves the list as it was.
        QTRY_COMPARE(lists(), status == 200 ? 2 : 1);
    }

    // The dialog offers the name plus " copy". A name that is blank once trimmed closes the dialog
    // without a request. A real name is sent trimmed, together with the source file's content.
    void cloneSendsTrimmedNameAndSkipsBlank()
    {
        fake->onJson("GET", "/api/compose-files", FakeJson::array({file("cf-1", "shop")}));
        fake->onJson("POST", "/api/compose-files", file("cf-9", "shop copy"), 201);
        open();
        waitRows(1);

        choose(0, "Clone");
        QTRY_VERIFY(shown<QDialog>(tab));
        TextField* name = test::field(shown<QDialog>(tab), "New name");
        QCOMPARE(name->text(), QStringLiteral("shop copy"));
        name->edit()->setText("   ");
        test::button(shown<QDialog>(tab), "Clone")->click();
        QTRY_VERIFY(!shown<QDialog>(tab));

        choose(0, "Clone");
        QTRY_VERIFY(shown<QDialog>(tab));
        test::field(shown<QDialog>(tab), "New name")->edit()->setText("  shop two ");
        test::button(shown<QDialog>(tab), "Clone")->click();
        // A count of 1 also proves that the earlier blank attempt sent nothing.
        QTRY_COMPARE(fake->countOf("POST", "/api/compose-files"), 1);
        const FakeJson body = fake->requestsTo("POST", "/api/compose-files").first().json();
        QCOMPARE(body, (FakeJson{{"name", "shop two"}, {"content", "services:\n  web:\n    image: nginx\n"}}));
        // A successful clone reloads the list once.
        QTRY_COMPARE(lists(), 2);
    }

    // The export dialog is titled with the name plus ".yaml". Copy puts the raw content on the
    // clipboard and shows a snack, but the dialog stays open until Close.
    void exportCopiesAndStaysOpen()
    {
        fake->onJson("GET", "/api/compose-files", FakeJson::array({file("cf-1", "shop")}));
        open();
        waitRows(1);
        choose(0, "Export / copy YAML");
        QTRY_VERIFY(shown<QDialog>(tab));
        QDialog* dialog = shown<QDialog>(tab);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("shop.yaml"));
        test::button(dialog, "Copy to clipboard")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("services:\n  web:\n    image: nginx\n"));
        QTRY_COMPARE(snack(), QStringLiteral("Copied to clipboard."));
        QVERIFY(dialog->isVisible());
        test::button(dialog, "Close")->click();
        QTRY_VERIFY(!shown<QDialog>(tab));
    }

    // Delete asks first, using the file's name in the title. Rejecting sends no DELETE. A
    // confirmed delete that fails shows the exception text and does not reload the list.
    void deleteAsksAndReportsFailure()
    {
        fake->onJson("GET", "/api/compose-files", FakeJson::array({file("cf-1", "shop")}));
        fake->on("DELETE", "/api/compose-files/cf-1", HttpResponse::text(500, "disk full"));
        open();
        waitRows(1);
        choose(0, "Delete");
        QTRY_VERIFY(shown<ConfirmDialog>(tab));
        QCOMPARE(shown<ConfirmDialog>(tab)->windowTitle(), QStringLiteral("Delete shop?"));
        shown<ConfirmDialog>(tab)->reject();
        QTRY_VERIFY(!shown<ConfirmDialog>(tab));
        QCOMPARE(fake->countOf("DELETE", "/api/compose-files/cf-1"), 0);

        choose(0, "Delete");
        QTRY_VERIFY(shown<ConfirmDialog>(tab));
        test::button(shown<ConfirmDialog>(tab), "Delete")->click();
        QTRY_COMPARE(snack(), QStringLiteral("Failed to delete: ApiException(500): disk full"));
        QCOMPARE(lists(), 1);
    }

    // Pops the editor, then the history and then the create page with different results, and
    // counts the reloads that follow.
    void pushedPagesReloadOnlyOnTrue()
    {
        fake->onJson("GET", "/api/compose-files", FakeJson::array({file("cf-1", "shop")}));
        open();
        waitRows(1);
        // A tap on the row opens the editor.
        QTest::mouseClick(tab->list()->viewport(), Qt::LeftButton, {},
            tab->list()->visualRect(tab->list()->model()->index(0, 0)).center() - QPoint(200, 0));
        QTRY_VERIFY(qobject_cast<ComposeEditorScreen*>(navigator->top()));
        // The editor is popped with the string "true", not a bool.
        navigator->pop(QVariant(QStringLiteral("true")));
        QTRY_COMPARE(navigator->depth(), 0);

        choose(0, "Version history");
        QTRY_VERIFY(qobject_cast<ComposeVersionHistoryScreen*>(navigator->top()));
        navigator->pop(false);
        QTRY_COMPARE(navigator->depth(), 0);
        tab->openCreate();
        QTRY_VERIFY(qobject_cast<ComposeEditorScreen*>(navigator->top()));
        navigator->pop(true);
        // Only the last page's true reloads: the earlier results would have asked first.
        QTRY_COMPARE(lists(), 2);
        // After rows settle, the count is checked again so that a late extra reload would still
        // fail the test.
        waitRows(1);
        QCOMPARE(lists(), 2);
    }
};

} // namespace tst_compose_files_tab

// Builds the test executable's entry point for this test class.
VORNICK_TEST_MAIN(tst_compose_files_tab, TestComposeFilesTab)
#include "tst_compose_files_tab.moc"
