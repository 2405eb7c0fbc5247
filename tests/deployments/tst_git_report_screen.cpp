/*
 * Tests the Git report screen and the helpers behind its texts. The first half calls the pure
 * helpers directly (durations, status texts, tile lines, environment cells, previous environments,
 * promotion diffs) on rows built by row() and grouped by app(). The second half drives a
 * GitReportScreen against the fake control plane: counters, filters, switching to the environment
 * view, empty and error states, keyboard opening through a PageNavigator, and the matrix width
 * break. ScreenTest starts the fake in init and tears it down in cleanup. screen is made by open()
 * or by the test itself and deleted in cleanup. TZ is UTC so dates print as given.
 */
#include "api/api_client.h"
#include "features/deployments/git_environment_matrix.h"
#include "features/deployments/git_report_csv.h"
#include "features/deployments/git_report_screen.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/page_intro.h"
#include "widgets/page_navigator.h"
#include "widgets/state_message.h"
#include "widgets/summary_stat.h"

#include <QComboBox>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <ctime>

namespace tst_git_report_screen {

namespace {

// By default each commit is dated 2026-12-01 09:00 UTC, and its message is "message " followed by
// the hash.
GitCommit commit(const QString& hash, const QDateTime& date = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC))
{
    return {hash, QStringLiteral("message ") + hash, QStringLiteral("Mara"), date};
}

// A row of one application; behind rows list their commits and know both commits' details.
GitReportRow row(const QString& env, const QString& status, const QString& deployed = QStringLiteral("aaaaaaa1"),
    QList<GitCommit> behind = {}, const QString& ref = QStringLiteral("main"))
{
    GitReportRow r;
    // The id is built from environment and deployed commit. Two rows alike in both share an id, so
    // environmentCells renames its second row.
    r.deploymentId = QStringLiteral("dep-") + env + deployed;
    r.composeFileId = QStringLiteral("cf-shop");
    r.sourceName = QStringLiteral("shop");
    r.environment = env;
    r.status = status;
    r.repository = QStringLiteral("acme/shop");
    r.ref = ref;
    r.deployedCommit = deployed;
    r.deployedCommitInfo = commit(deployed);
    // Every row's latest commit is "ffffffff99", shortened to "fffffff" in texts. latestCommitInfo
    // is left unset.
    r.latestCommit = QStringLiteral("ffffffff99");
    r.commitsBehind = std::move(behind);
    return r;
}

// Rows from row() share source and compose file, so the tests take the first group as the single
// application.
GitReportApp app(const QList<GitReportRow>& rows)
{
    return groupGitReportByApp(rows).constFirst();
}

// Fake JSON for one deployment on edge-01 with one commit behind. id, source, environment, status
// and compose file vary per call.
FakeJson jsonRow(const char* id, const char* source, const char* env, const char* status, const char* file)
{
    return {{"deploymentId", id}, {"composeFileId", file}, {"sourceName", source}, {"serverName", "edge-01"},
        {"environment", env}, {"repository", "acme/shop"}, {"ref", "main"}, {"status", status},
        {"deployedCommit", "aaaaaaa1"}, {"latestCommit", "bbbbbbb2"},
        {"commitsBehind",
            FakeJson::array(
                {{{"hash", "bbbbbbb2"}, {"message", "Fix"}, {"author", "Mara"}, {"date", "2026-12-01T09:00:00Z"}}})}};
}

} // namespace

class TestGitReport : public test::ScreenTest {
    Q_OBJECT

    GitReportScreen* screen = nullptr;

    void open(int width = 1024)
    {
        // The test owns screen and deletes it in cleanup.
        screen = new GitReportScreen(client, true);
        screen->resize(width, 700);
        screen->show();
    }
    // Lists each visible counter as "value label", for example "4 linked to Git".
    QStringList stats() const
    {
        QStringList out;
        for (SummaryStat* s : screen->findChildren<SummaryStat*>())
            if (s->isVisible())
                out << s->value() + " " + s->label();
        return out;
    }
    QString stateTitle() const
    {
        for (StateMessage* m : screen->findChildren<StateMessage*>())
            if (m->isVisible())
                return m->title();
        // An empty string means no state message is visible.
        return {};
    }

private slots:
    void initTestCase()
    {
        qputenv("TZ", "UTC");
        tzset();
        AppTheme::apply();
    }
    void init() { startFake(); }
    void cleanup()
    {
        delete screen;
        screen = nullptr;
        tearDown();
    }

    void days_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        // Only the largest whole unit is kept: 25 h gives "1 d", 3 h 10 min gives "3 h", and 30 s
        // gives "0 min".
        QTest::newRow("25 h") << qint64(25 * 3600) << "1 d";
        QTest::newRow("59 min") << qint64(59 * 60) << "59 min";
        QTest::newRow("3 h 10 min") << qint64(3 * 3600 + 600) << "3 h";
        QTest::newRow("30 s") << qint64(30) << "0 min";
    }
    void days()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(GitReportScreen::days(std::chrono::seconds(seconds)), text);
    }

    void statusTexts_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("behind");
        QTest::addColumn<bool>("more");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<int>("tone");
        const int warning = int(StatusTone::Warning), neutral = int(StatusTone::Neutral);
        // cell is cellStatusText, pill is gitReportStatusLabel, and tone is gitStatusTone of the
        // status.
        QTest::newRow("up to date") << "up_to_date" << 0 << false << false << "Up to date"
                                    << "Up to date" << int(StatusTone::Healthy);
        QTest::newRow("3 behind") << "behind" << 3 << false << false << "3 commits behind"
                                  << "Behind" << warning;
        // With moreCommitsBehind set, the count gets a "+".
        QTest::newRow("20+ behind") << "behind" << 20 << true << false << "20+ commits behind"
                                    << "Behind" << warning;
        QTest::newRow("pending 1") << "pending" << 1 << false << false << "1 commit behind · update waiting"
                                   << "Update waiting" << neutral;
        // With deployedCommitInfo gone and no commits listed, the count is dropped and only
        // "Behind" remains.
        QTest::newRow("pending, commit gone") << "pending" << 0 << false << true << "Behind · update waiting"
                                              << "Update waiting" << neutral;
        QTest::newRow("error") << "error" << 0 << false << false << "Can't check"
                               << "Can't check" << int(StatusTone::Failed);
        QTest::newRow("not deployed") << "not_deployed" << 0 << false << false << "No commit deployed yet"
                                      << "Not deployed" << neutral;
        // A status the helpers don't list shows as raw text on the pill, with a neutral tone.
        QTest::newRow("unlisted") << "paused" << 0 << false << false << "Behind"
                                  << "paused" << neutral;
    }
    void statusTexts()
    {
        QFETCH(QString, status);
        QFETCH(int, behind);
        QFETCH(bool, more);
        QFETCH(bool, missing);
        QList<GitCommit> commits;
        // The hashes are "00000000", "11111111" and so on, one per commit behind.
        for (int i = 0; i < behind; ++i)
            commits << commit(QString::number(i).repeated(8));
        GitReportRow r = row("production", status, "aaaaaaa1", commits);
        r.moreCommitsBehind = more;
        if (missing)
            r.deployedCommitInfo.reset();
        QTEST(cellStatusText(r), "cell");
        QTEST(gitReportStatusLabel(status), "pill");
        QTEST(int(gitStatusTone(status)), "tone");
    }

    void pendingNote()
    {
        QCOMPARE(GitReportScreen::pendingNote(1),
            QString("1 change is already waiting for approval or a maintenance window."));
        QCOMPARE(GitReportScreen::pendingNote(2),
            QString("2 changes are already waiting for approval or a maintenance window."));
    }

    void tileLines()
    {
        // With deployedCommitInfo reset, deployedLine gives "nothing yet". Without
        // latestCommitInfo, latestLine falls back to the latest hash cut to 7 characters.
        GitReportRow r = row("production", "behind", "", {commit("b1"), commit("b2")});
        r.deployedCommitInfo.reset();
        QCOMPARE(GitReportScreen::deployedLine(r), QString("Deployed: nothing yet"));
        r.latestCommitInfo.reset();
        QCOMPARE(GitReportScreen::latestLine(r), QString("Latest: fffffff"));
        // The commit dated 2026-12-01 09:00 is 25 h old at 2026-12-02 10:00, which days() prints
        // as "1 d".
        QCOMPARE(GitReportScreen::titleNote(row("production", "behind", "a", {commit("b1")}),
                     QDateTime(QDate(2026, 12, 2), QTime(10, 0), Qt::UTC)),
            QString("1 commit · oldest waiting 1 d"));
    }

    // Cells: "— not deployed" without a row; a second row adds a servers line, flagged when commits differ.
    void environmentCells()
    {
        const GitReportApp one = app({row("staging", "up_to_date")});
        // An environment with no row gives one line. One with a single row gives two.
        QCOMPARE(environmentCellLines(one, "production"), QStringList{"— not deployed"});
        QCOMPARE(environmentCellLines(one, "staging").size(), 2);
        // The ref and the 7-character hash are separated by two spaces. An empty latestCommit
        // gives "—".
        QCOMPARE(latestCellLines(one), (QStringList{"main  fffffff"}));
        GitReportRow noLatest = row("staging", "up_to_date");
        noLatest.latestCommit.clear();
        QCOMPARE(latestCellLines(app({noLatest})), QStringList{"—"});

        GitReportRow second = row("production", "up_to_date");
        // Without a new id, this row would repeat "dep-productionaaaaaaa1".
        second.deploymentId = "dep-other";
        QCOMPARE(environmentCellLines(app({row("production", "up_to_date"), second}), "production").constLast(),
            QString("2 servers"));
        second.deployedCommit = "ccccccc3";
        QCOMPARE(environmentCellLines(app({row("production", "up_to_date"), second}), "production").constLast(),
            QString("2 servers · on different commits"));
    }

    void previousEnvironment()
    {
        const QStringList envs{"development", "test", "staging", "production"};
        const GitReportApp a = app({row("development", "up_to_date"), row("staging", "up_to_date")});
        // The result is the nearest earlier environment in the list that has a row for the app.
        // "test" has none, so staging leads back to development. The first environment, or one not
        // in the list, gives nullopt.
        QCOMPARE(::previousEnvironment(a, envs, "staging"), std::optional<QString>("development"));
        QCOMPARE(::previousEnvironment(a, envs, "development"), std::nullopt);
        QCOMPARE(::previousEnvironment(a, envs, "elsewhere"), std::nullopt);
    }

    void promotion_data()
    {
        QTest::addColumn<QString>("fromCommit");
        QTest::addColumn<QString>("fromRef");
        QTest::addColumn<bool>("incomplete");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("commits");
        QTest::newRow("1 commit") << "c2"
                                  << "main" << false
                                  << "In Staging, not yet in Production — promoting would ship 1 commit" << 1;
        QTest::newRow("2 commits") << "c1"
                                   << "main" << false
                                   << "In Staging, not yet in Production — promoting would ship 2 commits" << 2;
        QTest::newRow("same commit") << "c0"
                                     << "main" << false << "Production runs the same commit as Staging." << 0;
        QTest::newRow("nothing ahead") << "zz"
                                       << "main" << false << "Staging has nothing that Production doesn't." << 0;
        QTest::newRow("other branch")
            << "c1"
            << "develop" << false
            << "Compared with Staging: they track different branches (develop vs main), so they can't be compared "
               "commit by commit."
            << 0;
        QTest::newRow("can't tell") << "zz"
                                    << "main" << true << "Compared with Staging: can't tell which commits differ." << 0;
    }
    void promotion()
    {
        QFETCH(QString, fromCommit);
        QFETCH(QString, fromRef);
        QFETCH(bool, incomplete);
        // production runs c0 with c1 and c2 behind it. The staging row's commit and branch vary
        // per data row.
        GitReportRow to = row("production", "behind", "c0", {commit("c1"), commit("c2")});
        to.moreCommitsBehind = incomplete;
        const GitReportRow from = row("staging", "behind", fromCommit, {}, fromRef);
        // From c1 the diff counts 2 commits and from c2 it counts 1, the commits from the staging
        // commit to the end of the list. c0 is the same commit. A commit not in the list means
        // nothing is ahead, unless the list is marked incomplete, and then the diff can't tell. A
        // different branch gives no count.
        const PromotionDiff diff = promotionDiff("staging", "production", from, to);
        QTEST(diff.text, "text");
        QTEST(int(diff.commits.size()), "commits");
    }

    // The counters count every row whatever the filters, with "can't check" only when a row failed.
    void countersAndFilters()
    {
        fake->onJson("GET", "/api/deployments/git-report",
            {{"checkedAt", "2024-03-05T14:07:00Z"},
                {"deployments",
                    FakeJson::array({jsonRow("d1", "shop", "staging", "behind", "cf-1"),
                        jsonRow("d2", "shop", "production", "up_to_date", "cf-1"),
                        jsonRow("d3", "blog", "production", "error", "cf-2"),
                        jsonRow("d4", "wiki", "test", "pending", "cf-3")})}});
        open();
        // Each status is counted once across the four rows.
        QTRY_COMPARE(
            stats(), (QStringList{"4 linked to Git", "1 behind", "1 update waiting", "1 up to date", "1 can't check"}));
        // Three of the four rows are listed. The up-to-date row is left out by default, and "Only
        // not up to date" shows it in emptyStates.
        QCOMPARE(screen->filteredRows().size(), 3);

        auto* environment = screen->findChild<QComboBox*>();
        environment->setCurrentIndex(3);
        // setCurrentIndex does not emit activated, which QComboBox sends only on user choice, so
        // the test emits it itself.
        emit environment->activated(3);
        QCOMPARE(screen->filteredRows().size(), 1);
        QCOMPARE(screen->list()->model()->rowCount(), 1);

        test::button(screen, "By environment")->click();
        // The environment filter is hidden in the environment view. The three apps are shop, blog
        // and wiki.
        QTRY_VERIFY(!environment->isVisible());
        QCOMPARE(screen->filteredApps().size(), 3);
        // Column 4 is Staging, after the app, latest, development and test columns, the same order
        // as in the matrix CSV.
        QCOMPARE(screen->matrix()->table()->model()->headerData(4, Qt::Horizontal).toString(), QString("Staging"));

        // A tile's expansion survives a new check.
        test::button(screen, "By deployment")->click();
        screen->setExpanded("d1", true);
        // check() fetches the report again, so the request count reaches 2.
        screen->check();
        QTRY_COMPARE(fake->countOf("GET", "/api/deployments/git-report"), 2);
        QTRY_COMPARE(screen->list()->model()->rowCount(), 1);
        QVERIFY(screen->isExpanded("d1"));
    }

    void emptyStates()
    {
        fake->onJson("GET", "/api/deployments/git-report",
            {{"checkedAt", "2024-03-05T14:07:00Z"}, {"deployments", FakeJson::array()}});
        open();
        // An empty deployments array has its own state title.
        QTRY_COMPARE(stateTitle(), QString("No deployments are linked to Git"));
        fake->onJson("GET", "/api/deployments/git-report",
            {{"checkedAt", "2024-03-05T14:07:00Z"},
                {"deployments", FakeJson::array({jsonRow("d2", "shop", "production", "up_to_date", "cf-1")})}});
        screen->check();
        QTRY_COMPARE(stateTitle(), QString("Every deployment runs the latest code"));
        // Export is disabled while the list is not visible and enabled once it is.
        QVERIFY(!test::button(screen, "Export CSV")->isEnabled());
        test::button(screen, "Only not up to date")->click();
        QTRY_VERIFY(screen->list()->isVisible());
        QVERIFY(test::button(screen, "Export CSV")->isEnabled());

        // A failed fetch shows the error state and hides every counter.
        fake->onJson("GET", "/api/deployments/git-report", {{"error", "no"}}, 500);
        screen->check();
        QTRY_COMPARE(stateTitle(), QString("Couldn't load the Git report"));
        QVERIFY(stats().isEmpty());
    }

    // A tile opens its deployment's page; closing it leaves the report without a new check.
    void openingDoesNotRecheck()
    {
        fake->onJson("GET", "/api/deployments/git-report",
            {{"checkedAt", "2024-03-05T14:07:00Z"},
                {"deployments", FakeJson::array({jsonRow("d1", "shop", "staging", "behind", "cf-1")})}});
        screen = new GitReportScreen(client, true);
        // The screen is the navigator's first page. Opening a deployment pushes a page, which
        // raises depth to 1.
        PageNavigator navigator(screen);
        navigator.resize(1024, 700);
        navigator.show();
        QTRY_COMPARE(screen->list()->model()->rowCount(), 1);
        screen->list()->setFocus();
        screen->list()->setCurrentIndex(screen->list()->model()->index(0, 0));
        // Return expands the current tile. Ctrl+Return opens its deployment's page.
        QTest::keyClick(screen->list(), Qt::Key_Return);
        QVERIFY(screen->isExpanded("d1"));
        QTest::keyClick(screen->list(), Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(navigator.depth(), 1);
        navigator.pop();
        QTRY_COMPARE(navigator.depth(), 0);
        QVERIFY(test::settle(client));
        // Popping back makes no new request.
        QCOMPARE(fake->countOf("GET", "/api/deployments/git-report"), 1);
        QVERIFY(screen->isExpanded("d1"));
        // Detaching stops the stack-held navigator from deleting screen when it goes out of scope.
        // cleanup then deletes it once.
        screen->setParent(nullptr);
    }

    void matrixWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("table");
        // 720 px is the narrowest width that still shows a table. At 719 px the matrix shows
        // cards.
        QTest::newRow("720") << 720 << true;
        QTest::newRow("719") << 719 << false;
    }
    void matrixWidth()
    {
        QFETCH(int, width);
        GitEnvironmentMatrix matrix({app({row("staging", "behind")})}, {"staging", "production"}, {});
        matrix.resize(width, 500);
        matrix.show();
        QTEST(matrix.showsTable(), "table");
    }
};

} // namespace tst_git_report_screen

VORNICK_TEST_MAIN(tst_git_report_screen, TestGitReport)
#include "tst_git_report_screen.moc"
