/*
 * Checks the CSV export of the Git report at three levels: the text that gitReportCsv and
 * gitMatrixCsv build, the quoting and formula guarding that guardCsvText adds, and the file the
 * screen's Export CSV button writes and reports through a SnackBar. behindRow supplies one
 * "behind" row whose latest commit message is the value under test. readLine parses the first data
 * line back into cells, so values are compared after quoting is undone. TZ is set to
 * Europe/Berlin, so UTC times from the rows show one hour later in the output. cleanup resets the
 * download directories after each test.
 */
#include "api/api_client.h"
#include "fake_control_plane.h"
#include "features/databases/query_download_io.h"
#include "features/deployments/git_report_csv.h"
#include "features/deployments/git_report_screen.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/snack_bar.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>

namespace tst_git_report_csv {

namespace {

// The message goes into the latest commit. It is column 11, "Latest commit message". commitsBehind
// holds just that one commit, so the row is one commit behind.
GitReportRow behindRow(const QString& message)
{
    GitReportRow r;
    r.deploymentId = "d1";
    r.composeFileId = "cf-1";
    r.sourceName = "shop";
    r.serverName = "edge-01";
    r.environment = "staging";
    r.repository = "acme/shop";
    r.ref = "main";
    r.status = "behind";
    r.deployedCommit = "aaaaaaaa11";
    // 08:00 UTC on 1 March is written as 09:00 under TZ=Europe/Berlin, which is UTC+1 in winter.
    // deploymentColumns expects that value.
    r.deployedCommitInfo = GitCommit{"aaaaaaaa11", "old", "Mara", QDateTime(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC)};
    r.latestCommit = "bbbbbbbb22";
    r.latestCommitInfo = GitCommit{"bbbbbbbb22", message, "Mara", QDateTime(QDate(2024, 3, 5), QTime(9, 30), Qt::UTC)};
    r.commitsBehind = {*r.latestCommitInfo};
    return r;
}

// The cells of the one data line of a deployment CSV as written, split by a small reader.
QStringList readLine(const QString& text)
{
    QStringList cells;
    QString cell;
    bool quoted = false;
    // Starts just after the header line. With no line feed at all, indexOf gives -1 and the scan
    // starts at 0.
    const qsizetype start = text.indexOf('\n') + 1;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote stands for one quote. For example, "say ""hi""" reads
            // back as say "hi".
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            cells << cell;
            cell.clear();
        } else if (c == '\n') {
            cells << cell;
            break;
        } else {
            cell += c;
        }
    }
    return cells;
}

// The fake's reply for the export test holds one behind deployment. Its sourceName starts with
// '=', so the written file must show it as "'=shop".
FakeJson report()
{
    return {{"checkedAt", "2024-03-05T13:07:00Z"},
        {"deployments",
            FakeJson::array({{{"deploymentId", "d1"}, {"composeFileId", "cf-1"}, {"sourceName", "=shop"},
                {"environment", "staging"}, {"repository", "acme/shop"}, {"ref", "main"}, {"status", "behind"},
                {"deployedCommit", "aaaaaaa1"}, {"latestCommit", "bbbbbbb2"}}})}};
}

} // namespace

class TestGitReportCsv : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        // TZ must be set before tzset() for local time to follow it. For example, 13:07 UTC on 5
        // March becomes 14:07 in file names and dates.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        AppTheme::apply();
    }
    // Resetting here keeps the download-directory lambdas of one test from reaching the next.
    void cleanup() { setQueryDownloadDirectories({}); }

    // A message as it reaches the written file: quoted when needed, formulas defused, CR kept in quotes.
    void messageCell_data()
    {
        // written is the message cell as a substring with its neighbouring commas. read is what
        // readLine returns for column 11.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("read");
        QTest::newRow("plain") << "Fix it"
                               << ",Fix it,"
                               << "Fix it";
        QTest::newRow("comma") << "a, b"
                               << ",\"a, b\","
                               << "a, b";
        QTest::newRow("quote") << "say \"hi\""
                               << ",\"say \"\"hi\"\"\","
                               << "say \"hi\"";
        QTest::newRow("line feed") << "one\ntwo"
                                   << ",\"one\ntwo\","
                                   << "one\ntwo";
        QTest::newRow("carriage return") << "one\rtwo"
                                         << ",\"one\rtwo\","
                                         << "one\rtwo";
        // A cell starting with =, +, - or @ gets a leading apostrophe. The apostrophe stays in the
        // value that is read back.
        QTest::newRow("=") << "=HYPERLINK(1)"
                           << ",'=HYPERLINK(1),"
                           << "'=HYPERLINK(1)";
        QTest::newRow("+") << "+1 more"
                           << ",'+1 more,"
                           << "'+1 more";
        QTest::newRow("-") << "-rf"
                           << ",'-rf,"
                           << "'-rf";
        QTest::newRow("@") << "@team"
                           << ",'@team,"
                           << "'@team";
        // When the guarded text also needs quoting, the apostrophe goes inside the quotes.
        QTest::newRow("= quoted") << "=a,b"
                                  << ",\"'=a,b\","
                                  << "'=a,b";
    }
    void messageCell()
    {
        QFETCH(QString, message);
        QFETCH(QString, written);
        // The test runs guardCsvText over gitReportCsv's text, the same pair that the file export
        // in exportWritesAndReports produces.
        const QString text = guardCsvText(gitReportCsv({behindRow(message)}));
        QVERIFY2(text.contains(written), qPrintable(text));
        QFETCH(QString, read);
        QCOMPARE(readLine(text).value(11), read);
    }

    // A carriage return at a row's end stays in its cell: a bare one would merge with the line feed.
    void carriageReturnAtTheRowsEndIsQuoted()
    {
        GitReportRow row = behindRow("Fix it");
        row.error = "timed out\r";
        // Error is column 13, the last one. Its trailing carriage return sits just before the
        // row's line feed.
        const QString text = guardCsvText(gitReportCsv({row}));
        QVERIFY2(text.endsWith(",\"timed out\r\"\n"), qPrintable(text));
        QCOMPARE(readLine(text).value(13), QString("timed out\r"));
    }

    void deploymentColumns()
    {
        GitReportRow r = behindRow("Fix");
        r.moreCommitsBehind = true;
        // Twelve commits with moreCommitsBehind set are shown as "12+" once detailError is
        // cleared.
        r.commitsBehind = QList<GitCommit>(12, *r.latestCommitInfo);
        r.error = "";
        // With error empty, detailError fills the Error column, and the Commits behind column
        // comes out empty.
        r.detailError = "rate limited";
        const QString text = gitReportCsv({r});
        QVERIFY(text.startsWith("Deployment,Environment,Server,Repository,Branch,Status,Deployed commit,Deployed at,"
                                "Deployed commit date,Latest commit,Latest commit date,Latest commit message,Commits "
                                "behind,Error\n"));
        QVERIFY(text.endsWith('\n'));
        // gitReportCsv alone ends lines with '\n' only and adds no carriage returns.
        QVERIFY(!text.contains('\r'));
        // Hashes are cut to 7 characters ("aaaaaaaa11" becomes "aaaaaaa"), and "behind" becomes
        // "Behind". Deployed at is empty because the row has no such value. 08:00 UTC is shown as
        // 09:00 in local time.
        QCOMPARE(readLine(text),
            (QStringList{"shop", "staging", "edge-01", "acme/shop", "main", "Behind", "aaaaaaa", "", "2024-03-01 09:00",
                "bbbbbbb", "2024-03-05 10:30", "Fix", "", "rate limited"}));
        r.detailError.clear();
        QCOMPARE(readLine(gitReportCsv({r})).value(12), QString("12+"));
    }

    void matrixColumns()
    {
        GitReportRow a = behindRow("Fix");
        GitReportRow b = behindRow("Fix");
        b.deploymentId = "d2";
        GitReportRow c = behindRow("Fix");
        c.deploymentId = "d3";
        // An empty environment maps to the "No environment" column.
        c.environment = "";
        const QString text
            = gitMatrixCsv(groupGitReportByApp({a, b, c}), {"development", "test", "staging", "production", ""});
        QCOMPARE(text.section('\n', 0, 0),
            QString("API,Latest in Git,Development,Test (QA),Staging,Production,No environment"));
        // a and b, both in staging, share one cell ending in "2 servers". c, alone, has no servers
        // part. 09:30 UTC shows as 10:30.
        QCOMPARE(text.section('\n', 1, 1),
            QString("shop,main bbbbbbb (2024-03-05 10:30),,,aaaaaaa | 1 commit behind | 2 servers,,aaaaaaa | 1 commit "
                    "behind"));
    }

    void fileNames()
    {
        // 13:07 UTC is 14:07 in Berlin, which gives the stamp 202403051407 in both names.
        const QDateTime checked(QDate(2024, 3, 5), QTime(13, 7), Qt::UTC);
        QCOMPARE(gitReportFileName(false, checked), QString("git-report-202403051407.csv"));
        QCOMPARE(gitReportFileName(true, checked), QString("git-report-by-environment-202403051407.csv"));
    }

    // The export writes the guarded file into Downloads and says where; a failed write says why.
    void exportWritesAndReports()
    {
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        fake.onJson("GET", "/api/deployments/git-report", report());
        const QString downloads = dir.path();
        // The download directories are a pair of providers. Only the first is given here, and it
        // returns the temporary directory.
        setQueryDownloadDirectories({[downloads] { return std::optional(downloads); }, {}});
        GitReportScreen screen(&client, false);
        screen.resize(1024, 700);
        screen.show();
        // QTRY polls until the report has loaded and the button exists and is enabled.
        QTRY_VERIFY(test::button(&screen, "Export CSV") && test::button(&screen, "Export CSV")->isEnabled());
        test::button(&screen, "Export CSV")->click();
        const QString path = downloads + "/git-report-202403051407.csv";
        QTRY_VERIFY(SnackBar::current(&screen));
        QTRY_COMPARE(SnackBar::current(&screen)->text(), "CSV saved to " + path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file holds the guarded form, so the sourceName "=shop" appears as "'=shop" at the
        // start of the data line.
        QVERIFY(QString::fromUtf8(file.readAll()).contains("\n'=shop,staging"));

        // Both providers return a directory under /proc that does not exist, so the write must
        // fail.
        setQueryDownloadDirectories({[] { return std::optional(QString("/proc/no-such-dir")); },
            [] { return std::optional(QString("/proc/no-such-dir")); }});
        // The "saved" bar is dismissed first, so QTRY waits for the new message and not the old
        // one.
        SnackBar::current(&screen)->dismiss();
        test::button(&screen, "Export CSV")->click();
        QTRY_VERIFY(SnackBar::current(&screen));
        // Only the prefix is fixed. The reason after the path comes from the failed write.
        QTRY_VERIFY2(SnackBar::current(&screen)->text().startsWith(
                         "Could not export CSV: Could not write /proc/no-such-dir/git-report-202403051407.csv: "),
            qPrintable(SnackBar::current(&screen)->text()));
    }
};

} // namespace tst_git_report_csv

VORNICK_TEST_MAIN(tst_git_report_csv, TestGitReportCsv)
#include "tst_git_report_csv.moc"
