/*
 * Drives the SQL console of PostgresAdminScreen against the fake API, and tests CsvLineModel on
 * its own. Opening the screen loads several GET endpoints, so init stubs all of them. Tests then
 * set routes for the query, user and connection-limit calls, answer or cancel the screen's
 * question dialogs through answer and waitDialog, and read outcomes from snack-bar text and the
 * fake's recorded requests. Downloads go to a temporary folder installed once for the whole test
 * case and reset at its end. downloadFails swaps in a blocked folder and puts the temporary one
 * back before it returns.
 */
#include "api/api_client.h"
#include "database_fixtures.h"
#include "features/databases/csv_line_model.h"
#include "features/databases/postgres_admin_screen.h"
#include "features/databases/postgres_sql_tab.h"
#include "features/databases/query_download_io.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/page_navigator.h"
#include "widgets/snack_bar.h"
#include "widgets/text_field.h"

#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace tst_sql_console {

using namespace dbfix;

namespace {

// Prefix of every Postgres admin route for database d1; endpoint names are appended to it.
const QString base = "/api/databases/d1/postgres/";

QDialog* shownDialog(QWidget* page, const char* name)
{
    return test::shown<QDialog>(page, name);
}

// The model's display text, row by row.
QStringList lines(const CsvLineModel& model)
{
    QStringList out;
    for (int n = 0; n < model.rowCount(); ++n)
        out << model.data(model.index(n)).toString();
    return out;
}

} // namespace

class TestSqlConsole : public test::ScreenTest {
    Q_OBJECT

    QTemporaryDir downloads;

    // Pushes the screen at 1000 by 800 and selects tab index 3 before returning.
    PostgresAdminScreen* open(bool manage = true)
    {
        auto* page = push(
            new PostgresAdminScreen(client, DatabaseInstance::fromJson(instance("d1", "orders")), manage), {1000, 800});
        page->tabs()->setCurrentIndex(3);
        return page;
    }
    QDialog* waitDialog(QWidget* page, const char* name)
    {
        QDialog* dialog = nullptr;
        // On failure QTRY_VERIFY returns from the function it sits in, which a function returning
        // QDialog* cannot do. The void lambda takes that return instead, leaving dialog null when
        // no dialog appears in time.
        [&] { QTRY_VERIFY((dialog = shownDialog(page, name))); }();
        return dialog;
    }
    // Answers the next question with `text` (nothing: cancels it).
    void answer(QWidget* page, std::optional<QString> text)
    {
        // QPointer, because the dialog may be deleted once it is answered. The final check accepts
        // either a deleted or a hidden dialog.
        QPointer<QDialog> dialog = waitDialog(page, "adminAsk");
        if (!dialog)
            return;
        if (!text) {
            test::button(dialog, "Cancel")->click();
        } else {
            dialog->findChild<TextField*>()->edit()->setText(*text);
            test::button(dialog, "Continue")->click();
        }
        QTRY_VERIFY(!dialog || !dialog->isVisible());
    }
    QString snack(QWidget* page)
    {
        // Same lambda use of QTRY_VERIFY. The second call to current covers a snack bar that never
        // appeared, and yields an empty string in that case.
        [&] { QTRY_VERIFY(SnackBar::current(page)); }();
        return SnackBar::current(page) ? SnackBar::current(page)->text() : QString();
    }
    void runSql(PostgresAdminScreen* page, const QString& sql)
    {
        page->sqlTab()->sqlEdit()->setPlainText(sql);
        test::button(page, "Run SQL")->click();
    }

private slots:
    void initTestCase()
    {
        AppTheme::apply();
        const QString down = downloads.path();
        // Downloads is the temporary folder and Documents is never available, so every successful
        // download in this test case lands in downloads.
        setQueryDownloadDirectories({[down] { return std::optional<QString>(down); }, [] { return std::nullopt; }});
    }
    void cleanupTestCase() { setQueryDownloadDirectories({}); }
    void init()
    {
        startFake();
        // Loads the screen makes on opening: these three answer empty objects and the next three
        // empty lists, so only the routes a test sets itself matter.
        for (const char* load : {"overview", "metrics", "sizes"})
            fake->onJson("GET", base + load, FakeJson::object());
        for (const char* load : {"alerts", "sessions", "slow-queries"})
            fake->onJson("GET", base + load, FakeJson::array());
    }
    void cleanup() { tearDown(); }

    // Line ends are stripped, and a final line end adds no empty row. CRLF counts as one line end,
    // and an empty line between two others stays as an empty row.
    void lineModel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("final line end") << "a,b\n1,2\n" << QStringList({"a,b", "1,2"});
        QTest::newRow("no final line end") << "a\nb" << QStringList({"a", "b"});
        QTest::newRow("CRLF and an empty line") << "a\r\n\r\nb\r\n" << QStringList({"a", "", "b"});
        // A lone line end is one empty line, not zero.
        QTest::newRow("only a line end") << "\n" << QStringList({""});
    }
    void lineModel()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        CsvLineModel model;
        model.setText(text);
        QCOMPARE(tst_sql_console::lines(model), lines);
        // text() returns exactly the text that was set, line ends included, so splitting it into
        // rows loses nothing.
        QCOMPARE(model.text(), text);
    }

    // The SQL goes as typed, the database trimmed; the answer is held whole and shown line by line.
    void runAndReplace()
    {
        fake->on("POST", base + "query", HttpResponse::text(200, "n,total\n1,=SUM(A1)\n2,-12.5\n", "text/csv"));
        auto* page = open();
        // Blank database text is sent trimmed to an empty string, while the SQL keeps all its
        // whitespace.
        page->sqlTab()->databaseEdit()->setText("  ");
        runSql(page, "\n  SELECT 1;\n\n");
        QTRY_VERIFY(page->sqlTab()->lastResult());
        QCOMPARE(fake->requestsTo("POST", base + "query").first().json(),
            FakeJson({{"sql", "\n  SELECT 1;\n\n"}, {"database", ""}}));
        // The held result is the raw answer, with =SUM(A1) unguarded. The guard applies only when
        // the file is written, as downloadDuringChange shows.
        QCOMPARE(*page->sqlTab()->lastResult(), "n,total\n1,=SUM(A1)\n2,-12.5\n");
        QCOMPARE(lines(*page->sqlTab()->resultModel()), QStringList({"n,total", "1,=SUM(A1)", "2,-12.5"}));
        QTRY_VERIFY(page->sqlTab()->resultView()->isVisible());
        QTRY_VERIFY(!page->isBusy());

        // A second run replaces both the held text and the rows.
        fake->on("POST", base + "query", HttpResponse::text(200, "x\n9\n", "text/csv"));
        page->sqlTab()->databaseEdit()->setText(" app ");
        runSql(page, "SELECT 9");
        QTRY_COMPARE(lines(*page->sqlTab()->resultModel()), QStringList({"x", "9"}));
        QCOMPARE(fake->requestsTo("POST", base + "query").last().json()["database"], "app");
        QTRY_VERIFY(!page->isBusy());

        // A failed run shows the server's error in the snack bar and keeps the previous result
        // held and visible.
        fake->on("POST", base + "query", HttpResponse::json(400, {{"error", "syntax error at or near \"SELEC\""}}));
        runSql(page, "SELEC");
        QCOMPARE(snack(page), "syntax error at or near \"SELEC\"");
        QCOMPARE(*page->sqlTab()->lastResult(), "x\n9\n");
        QVERIFY(page->sqlTab()->resultView()->isVisible());

        // Selected lines copy in their order, without their line ends.
        CsvLineModel* model = page->sqlTab()->resultModel();
        // Row 1 is selected before row 0, yet the copied text lists x before 9: the model's order,
        // not the order of selection. The view's first action does the copying.
        page->sqlTab()->resultView()->selectionModel()->select(model->index(1), QItemSelectionModel::Select);
        page->sqlTab()->resultView()->selectionModel()->select(model->index(0), QItemSelectionModel::Select);
        page->sqlTab()->resultView()->actions().first()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), "x\n9");

        // Copy puts the whole held text on the clipboard.
        page->findChild<QToolButton*>("Copy CSV")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), "x\n9\n");
        QCOMPARE(snack(page), "CSV copied");
    }

    void fileName()
    {
        // The number is written into the name unchanged and without padding, as the short value
        // shows.
        QCOMPARE(PostgresSqlTab::resultFileName(1734220800123), "query-results-1734220800123.csv");
        QCOMPARE(PostgresSqlTab::resultFileName(7), "query-results-7.csv");
    }

    // The download works while a change runs, and writes the held result (guarded) into Downloads.
    void downloadDuringChange()
    {
        fake->on("POST", base + "query", HttpResponse::text(200, "a\n=1+1\n", "text/csv"));
        // defer holds the users POST unanswered until release, which keeps the screen busy while
        // the download below runs.
        auto held = fake->defer("POST", base + "users");
        auto* page = open();
        runSql(page, "SELECT a");
        QTRY_VERIFY(page->sqlTab()->lastResult());
        QTRY_VERIFY(!page->isBusy());
        test::button(page, "Create user")->click();
        // The questions come in order: the user name, then the database. The first option of the
        // choice dialog becomes permission read in the request checked at the end.
        answer(page, "ana");
        answer(page, "app");
        QDialog* choice = waitDialog(page, "chooseOption");
        choice->findChildren<QPushButton*>("option").first()->click();
        QTRY_VERIFY(held->pending());
        QVERIFY(page->isBusy());
        QPushButton* download = qobject_cast<QPushButton*>(test::button(page, "Download CSV"));
        QVERIFY(download->isEnabled());
        download->click();
        const QString shown = snack(page);
        QVERIFY2(shown.startsWith("CSV downloaded to " + downloads.path() + "/query-results-"), qPrintable(shown));
        // The written path is read back from the snack text after its fixed prefix.
        QFile file(shown.mid(QStringLiteral("CSV downloaded to ").size()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The formula line carries the guard's apostrophe in the file, while the held result keeps
        // it raw.
        QCOMPARE(file.readAll(), QByteArray("a\n'=1+1\n"));
        // Releasing the held request lets the create-user flow finish after the download.
        held->release(HttpResponse::json(201, {{"secretId", "sec-1"}}));
        QTRY_COMPARE(snack(page), "User created. Reveal its password in the database Credentials section.");
        QCOMPARE(fake->requestsTo("POST", base + "users").first().json(),
            FakeJson({{"username", "ana"}, {"database", "app"}, {"permission", "read"}}));
    }

    void downloadFails()
    {
        // A plain file stands where the Downloads folder would be made.
        QFile plain(downloads.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        const QString blocked = plain.fileName() + "/Downloads";
        // Downloads points below a regular file and Documents has an empty provider, so the write
        // cannot succeed.
        setQueryDownloadDirectories({[blocked] { return std::optional<QString>(blocked); }, {}});
        fake->on("POST", base + "query", HttpResponse::text(200, "a\n", "text/csv"));
        auto* page = open();
        runSql(page, "SELECT a");
        QTRY_VERIFY(page->sqlTab()->lastResult());
        test::button(page, "Download CSV")->click();
        QTRY_VERIFY2(snack(page).startsWith("Could not download CSV: Could not write " + blocked + "/query-results-"),
            qPrintable(snack(page)));
        // A failed download leaves the held result in place.
        QVERIFY(page->sqlTab()->lastResult());
        const QString down = downloads.path();
        // Restores the provider from initTestCase for the tests that follow.
        setQueryDownloadDirectories({[down] { return std::optional<QString>(down); }, [] { return std::nullopt; }});
    }

    // A limit is a whole number with an optional sign; no range is checked here.
    void connectionLimit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("body"); // empty: refused
        QTest::newRow("fraction") << "2.5" << QByteArray();
        QTest::newRow("word") << "x" << QByteArray();
        QTest::newRow("unlimited") << "-1" << QByteArray(R"({"database":"app","limit":-1})");
        QTest::newRow("below -1") << "-5" << QByteArray(R"({"database":"app","limit":-5})");
        // A leading plus sign is accepted and dropped: +20 is sent as 20, while -1 and -5 go out
        // as typed.
        QTest::newRow("plus sign") << "+20" << QByteArray(R"({"database":"app","limit":20})");
    }
    void connectionLimit()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, body);
        fake->on("PUT", base + "connection-limit", HttpResponse::empty(204));
        auto* page = open();
        test::button(page, "Set connection limit")->click();
        QDialog* first = waitDialog(page, "adminAsk");
        // The first question arrives prefilled with app, and it is then answered with the same
        // value.
        QCOMPARE(first->findChild<TextField*>()->text(), "app");
        answer(page, "app");
        answer(page, typed);
        if (body.isEmpty()) {
            // A refused number ends the flow with this message, and no PUT is made.
            QCOMPARE(snack(page), "Enter a valid number");
            QCOMPARE(fake->countOf("PUT", base + "connection-limit"), 0);
            return;
        }
        QTRY_COMPARE(fake->countOf("PUT", base + "connection-limit"), 1);
        QCOMPARE(fake->requestsTo("PUT", base + "connection-limit").first().body, body);
    }

    // Cancelling any step of a flow sends nothing.
    void cancelledFlows_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("answered"); // questions answered before the cancel; 2: the permission choice
        QTest::newRow("create user: permission") << "Create user" << 2;
        // answered 1: the user name is given, then the database question is cancelled.
        QTest::newRow("create user: database") << "Create user" << 1;
        QTest::newRow("permissions: permission") << "Assign permissions" << 2;
        QTest::newRow("limit: first question") << "Set connection limit" << 0;
    }
    void cancelledFlows()
    {
        QFETCH(QString, button);
        QFETCH(int, answered);
        auto* page = open();
        test::button(page, button)->click();
        // Every earlier question gets the same answer, u1; only the step under test is cancelled.
        for (int n = 0; n < answered; ++n)
            answer(page, "u1");
        if (answered == 2)
            waitDialog(page, "chooseOption")->reject();
        else
            answer(page, std::nullopt);
        QTRY_VERIFY(!shownDialog(page, "chooseOption") && !shownDialog(page, "adminAsk"));
        // Only the GETs made when the screen opened may appear among the recorded requests.
        for (const HttpRequest& r : fake->requests)
            QVERIFY2(r.method == "GET", r.target.constData());
        QVERIFY(!page->isBusy());
    }
};

} // namespace tst_sql_console

VORNICK_TEST_MAIN(tst_sql_console, TestSqlConsole)
#include "tst_sql_console.moc"
