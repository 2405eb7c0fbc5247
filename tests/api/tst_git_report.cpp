/*
 * Checks the pure helpers over Git report rows: the gap label and sort rank of one row, how long
 * its oldest undeployed commit has waited, grouping rows into applications with ordered
 * environments, environment column names and labels, and comparing two deployments of one ref.
 * Every row is built by the row() helper from a fixed clock t0 and a synthetic commit history, so
 * the expected ranks, durations and hash lists can be read straight from the helper's arithmetic.
 * Rows are then changed field by field to reach each edge case.
 */
#include "models/git_report.h"

#include "test_main.h"
#include <QtTest>

namespace tst_git_report {

namespace {

// Fixed reference time for every synthetic commit date, which keeps durations reproducible.
const QDateTime t0(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

// The commit's date is hoursAgo hours before t0; hoursAgo 9 gives 03:00 UTC on the same day.
GitCommit commit(const QString& hash, int hoursAgo = 0)
{
    return {hash, QStringLiteral("msg ") + hash, QStringLiteral("dev"), t0.addSecs(-3600 * hoursAgo)};
}

// A row behind by `behind` commits (newest first: c<n> ... c1) with the deployed commit's details known.
GitReportRow row(
    const QString& app, const QString& environment, const QString& status, int behind = 0, bool more = false)
{
    GitReportRow r;
    // Id encodes app, environment and count behind, e.g. Shop, production, 5 gives
    // "Shop-production-5"; tests read these ids back to check ordering.
    r.deploymentId = app + QLatin1Char('-') + environment + QLatin1Char('-') + QString::number(behind);
    // The lowercased app name becomes the compose-file id, which the grouping tests rely on to put
    // rows of one app together.
    r.composeFileId = app.toLower();
    r.sourceName = app;
    r.environment = environment;
    r.status = status;
    r.ref = QStringLiteral("main");
    r.deployedCommit = QStringLiteral("c0");
    // The deployed commit c0 is dated 100 hours ago, older than any commit behind it.
    r.deployedCommitInfo = commit(QStringLiteral("c0"), 100);
    // Counts down so the list runs newest first: commit ci is 10 - i hours old, so with behind 3,
    // c3 is 7h old and c1 9h old.
    for (int i = behind; i >= 1; --i)
        r.commitsBehind.append(commit(QStringLiteral("c%1").arg(i), 10 - i));
    r.moreCommitsBehind = more;
    return r;
}

// Reduces rows to their ids so a whole ordering fits one QCOMPARE.
QStringList ids(const QList<GitReportRow>& rows)
{
    QStringList out;
    for (const auto& r : rows)
        out << r.deploymentId;
    return out;
}

// Reduces commits to their hashes, in list order, for comparison.
QStringList hashes(const QList<GitCommit>& commits)
{
    QStringList out;
    for (const auto& c : commits)
        out << c.hash;
    return out;
}

} // namespace

class TestGitReport : public QObject {
    Q_OBJECT

private slots:
    // Label and rank expected for one row after the changes in each column; the rank orders rows
    // from most urgent (lower) to least.
    void gapLabelAndRank_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("behind");
        QTest::addColumn<bool>("more");
        QTest::addColumn<bool>("deployedInfo");
        QTest::addColumn<QString>("detailError");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("label");
        QTest::addColumn<qint64>("rank");
        // Counted rows rank as 1000 minus the listed count, so one commit gives 999 and three give
        // 997.
        QTest::newRow("one commit") << "behind" << 1 << false << true << QString() << QString() << "1 commit"
                                    << qint64(999);
        // More commits beyond the list take one more off and add "+": 1000 - 1 - 1 = 998, label
        // "1+ commits".
        QTest::newRow("one and more") << "behind" << 1 << true << true << QString() << QString() << "1+ commits"
                                      << qint64(998);
        // "pending" is labelled and ranked like "behind": 1000 - 12 - 1 = 987.
        QTest::newRow("twelve and more") << "pending" << 12 << true << true << QString() << QString() << "12+ commits"
                                         << qint64(987);
        QTest::newRow("three") << "behind" << 3 << false << true << QString() << QString() << "3 commits"
                               << qint64(997);
        QTest::newRow("zero listed") << "behind" << 0 << false << true << QString() << QString() << "0 commits"
                                     << qint64(1000);
        // Missing deployed-commit details blank the label, but the rank still counts the two
        // listed commits: 998.
        QTest::newRow("deployed details missing")
            << "behind" << 2 << false << false << QString() << QString() << QString() << qint64(998);
        // A detail error blanks the label the same way and leaves the rank at 998.
        QTest::newRow("detail error") << "pending" << 2 << false << false << "no access" << QString() << QString()
                                      << qint64(998);
        // Rows that are up to date or not deployed share the rank 1000000, past every counted row.
        QTest::newRow("up to date") << "up_to_date" << 0 << false << true << QString() << QString() << QString()
                                    << qint64(1000000);
        QTest::newRow("not deployed") << "not_deployed" << 4 << true << true << QString() << QString() << QString()
                                      << qint64(1000000);
        // A non-empty error ranks 0, ahead of every other row.
        QTest::newRow("error status with error")
            << "error" << 0 << false << true << QString() << "boom" << QString() << qint64(0);
        // The status alone does not rank a row first.
        QTest::newRow("error status without error")
            << "error" << 0 << false << true << QString() << QString() << QString() << qint64(1000000);
        // An error text ranks 0 even for a behind row, yet the label still counts its commits.
        QTest::newRow("behind with error") << "behind" << 3 << false << true << QString() << "x"
                                           << "3 commits" << qint64(0);
    }
    void gapLabelAndRank()
    {
        QFETCH(QString, status);
        QFETCH(int, behind);
        QFETCH(bool, more);
        QFETCH(bool, deployedInfo);
        QFETCH(QString, detailError);
        QFETCH(QString, error);
        GitReportRow r = row(QStringLiteral("app"), QStringLiteral("production"), status, behind, more);
        // Clearing the optional is how the "deployed details missing" rows are produced.
        if (!deployedInfo)
            r.deployedCommitInfo.reset();
        r.detailError = detailError;
        r.error = error;
        QTEST(gapLabel(r), "label");
        QTEST(behindRank(r), "rank");
    }

    // The wait is measured from the oldest listed commit, the last entry, up to the given now.
    void waitingForTheOldestUndeployedCommit()
    {
        // 90 seconds past t0, so the wait is not a whole number of hours.
        const QDateTime now = t0.addSecs(90);
        GitReportRow r = row(QStringLiteral("app"), QString(), QStringLiteral("pending"), 3);
        // The last entry is the oldest commit, c1 from 9 hours ago.
        const auto waited = waitingFor(r, now);
        QVERIFY(waited);
        // c1 is 9 hours before t0 and now is 90 seconds after it, so (9*3600 + 90) * 1000
        // milliseconds.
        QCOMPARE(qint64(waited->count()), (9 * 3600 + 90) * 1000LL);

        r.commitsBehind.clear();
        // With no commits listed there is nothing to wait on, so the result is empty.
        QVERIFY(!waitingFor(r, now));
        // An up_to_date row yields nothing even though three commits are listed behind it.
        QVERIFY(!waitingFor(row(QStringLiteral("app"), QString(), QStringLiteral("up_to_date"), 3), now));
    }

    // Six rows of two apps, with environments and counts behind mixed, check grouping and every
    // sort level at once.
    void groupsByApplicationAndSorts()
    {
        const QList<GitReportRow> rows{
            row(QStringLiteral("Shop"), QStringLiteral("production"), QStringLiteral("up_to_date")),
            row(QStringLiteral("Blog"), QStringLiteral("staging"), QStringLiteral("up_to_date")),
            row(QStringLiteral("Shop"), QStringLiteral("staging"), QStringLiteral("behind"), 2),
            row(QStringLiteral("Shop"), QStringLiteral("production"), QStringLiteral("behind"), 5),
            row(QStringLiteral("Shop"), QStringLiteral("production"), QStringLiteral("behind"), 1),
            row(QStringLiteral("Blog"), QString(), QStringLiteral("up_to_date")),
        };
        const QList<GitReportApp> apps = groupGitReportByApp(rows);
        QCOMPARE(apps.size(), 2);

        // Shop has rows behind, so it comes before Blog despite its name.
        QCOMPARE(apps[0].name, QStringLiteral("Shop"));
        // Shop's production rows merge under one environment entry, giving two environments.
        QCOMPARE(apps[0].rowsByEnvironment.size(), 2);
        QCOMPARE(apps[0].rowsByEnvironment[0].first, QStringLiteral("production"));
        // Within an environment the rows run from most behind to up to date: 5, then 1, then 0.
        QCOMPARE(ids(apps[0].rowsByEnvironment[0].second),
            QStringList({"Shop-production-5", "Shop-production-1", "Shop-production-0"}));
        QCOMPARE(apps[0].rowsByEnvironment[1].first, QStringLiteral("staging"));
        QVERIFY(!apps[0].allUpToDate());
        // rows() walks the environments in order and concatenates their rows.
        QCOMPARE(ids(apps[0].rows()),
            QStringList({"Shop-production-5", "Shop-production-1", "Shop-production-0", "Shop-staging-2"}));
        // The representative of an environment is its first, most urgent row; an environment with
        // no rows gives an empty result.
        QCOMPARE(
            apps[0].representative(QStringLiteral("production"))->deploymentId, QStringLiteral("Shop-production-5"));
        QVERIFY(!apps[0].representative(QStringLiteral("test")));

        QCOMPARE(apps[1].name, QStringLiteral("Blog"));
        QVERIFY(apps[1].allUpToDate());
        // Blog's row with no environment is its second entry, after staging.
        QCOMPARE(apps[1].rowsByEnvironment[1].first, QString());
    }

    // Two single-row apps per case; leading names the app expected first.
    void applicationOrder_data()
    {
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("firstStatus");
        QTest::addColumn<QString>("secondName");
        QTest::addColumn<QString>("secondStatus");
        QTest::addColumn<QString>("leading");
        QTest::newRow("behind before up to date") << "alpha"
                                                  << "up_to_date"
                                                  << "Zeta"
                                                  << "behind"
                                                  << "Zeta";
        QTest::newRow("error counts as not up to date") << "alpha"
                                                        << "up_to_date"
                                                        << "Zeta"
                                                        << "error"
                                                        << "Zeta";
        // Alpha comes before beta, so names sort without regard to case.
        QTest::newRow("names ignore case") << "beta"
                                           << "up_to_date"
                                           << "Alpha"
                                           << "up_to_date"
                                           << "Alpha";
        // Both apps are not up to date with no commits listed, and the name again decides, still
        // without regard to case.
        QTest::newRow("names ignore case when behind") << "beta"
                                                       << "behind"
                                                       << "Alpha"
                                                       << "pending"
                                                       << "Alpha";
    }
    void applicationOrder()
    {
        QFETCH(QString, firstName);
        QFETCH(QString, firstStatus);
        QFETCH(QString, secondName);
        QFETCH(QString, secondStatus);
        const auto apps = groupGitReportByApp({row(firstName, QStringLiteral("production"), firstStatus),
            row(secondName, QStringLiteral("production"), secondStatus)});
        QCOMPARE(apps.size(), 2);
        QTEST(apps[0].name, "leading");
    }

    // Rows whose compose-file id is empty are grouped under one application, named after the first
    // of them.
    void emptyComposeFileIdsFormOneApplication()
    {
        GitReportRow a = row(QStringLiteral("first"), QStringLiteral("test"), QStringLiteral("up_to_date"));
        GitReportRow b = row(QStringLiteral("second"), QStringLiteral("test"), QStringLiteral("up_to_date"));
        a.composeFileId.clear();
        b.composeFileId.clear();
        const auto apps = groupGitReportByApp({a, b});
        QCOMPARE(apps.size(), 1);
        QCOMPARE(apps[0].name, QStringLiteral("first"));
        QCOMPARE(apps[0].rows().size(), 2);
        // No rows gives no applications.
        QVERIFY(groupGitReportByApp({}).isEmpty());
    }

    // The four standard environments are always columns in this fixed order, even with no rows;
    // any others follow.
    void environments_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("columns");
        const QStringList standard{"development", "test", "staging", "production"};
        QTest::newRow("no rows") << QStringList() << standard;
        QTest::newRow("standard only") << QStringList({"production", "test"}) << standard;
        // Extras are listed once each, so the duplicate "qa" appears once; the empty environment
        // sorts before "dev".
        QTest::newRow("none and others") << QStringList({"qa", "", "production", "dev", "qa"})
                                         << standard + QStringList({"", "dev", "qa"});
        // Extras sort by character code, so uppercase "Z" comes before lowercase "a".
        QTest::newRow("by character code") << QStringList({"b", "Z", "a"}) << standard + QStringList({"Z", "a", "b"});
    }
    void environments()
    {
        QFETCH(QStringList, present);
        QList<GitReportRow> rows;
        for (const auto& environment : present)
            rows << row(QStringLiteral("app"), environment, QStringLiteral("up_to_date"));
        QTEST(gitReportEnvironments(rows), "columns");
    }

    // Known environments get fixed labels; any other name only has its first letter raised.
    void environmentLabels_data()
    {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << QString() << "No environment";
        QTest::newRow("test") << "test"
                              << "Test (QA)";
        QTest::newRow("production") << "production"
                                    << "Production";
        QTest::newRow("staging") << "staging"
                                 << "Staging";
        // Only the first character changes: "eu-WEST" becomes "Eu-WEST".
        QTest::newRow("rest unchanged") << "eu-WEST"
                                        << "Eu-WEST";
    }
    void environmentLabels()
    {
        QFETCH(QString, environment);
        QTEST(environmentLabel(environment), "label");
    }

    // Asks whether the production rows of one app run different deployed commits.
    void serversDiffer_data()
    {
        QTest::addColumn<QStringList>("deployedCommits");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("differ");
        // An empty deployed commit counts as different from "abc".
        QTest::newRow("commit and empty") << QStringList({"abc", ""}) << "production" << true;
        QTest::newRow("one row") << QStringList({"abc"}) << "production" << false;
        QTest::newRow("same commit") << QStringList({"abc", "abc"}) << "production" << false;
        // All rows are compared, not just the first two.
        QTest::newRow("third differs") << QStringList({"abc", "abc", "def"}) << "production" << true;
        // An environment with no rows reports no difference.
        QTest::newRow("absent environment") << QStringList({"abc", "def"}) << "staging" << false;
    }
    void serversDiffer()
    {
        QFETCH(QStringList, deployedCommits);
        QFETCH(QString, asked);
        QList<GitReportRow> rows;
        for (const auto& hash : deployedCommits) {
            // All rows share app and environment, so they form one application and apps[0] always
            // exists.
            rows << row(QStringLiteral("app"), QStringLiteral("production"), QStringLiteral("up_to_date"));
            rows.last().deployedCommit = hash;
        }
        const auto apps = groupGitReportByApp(rows);
        QTEST(apps[0].serversDiffer(asked), "differ");
    }

    // Per ref, a row that carries commit details is preferred, and among detailed rows the first
    // one stays.
    void latestByRefPrefersRowsWithDetails()
    {
        auto withRef = [](const QString& id, const QString& ref, const QString& latest, bool info) {
            GitReportRow r = row(QStringLiteral("app"), QStringLiteral("production"), QStringLiteral("up_to_date"));
            r.deploymentId = id;
            r.ref = ref;
            r.latestCommit = latest;
            if (info)
                r.latestCommitInfo = commit(latest);
            return r;
        };
        // Expected: the release row with no latest commit is dropped, the bare main row is
        // replaced by main-info, main-info-2 does not displace it, and release-2 without details
        // leaves release-1.
        const auto apps = groupGitReportByApp({
            withRef("skipped", "release", "", true), // no latest commit: skipped
            withRef("main-bare", "main", "m1", false),
            withRef("release-1", "release", "r1", true),
            withRef("main-info", "main", "m1", true),   // replaces the bare one
            withRef("main-info-2", "main", "m2", true), // the first with details stays
            withRef("release-2", "release", "r2", false),
        });
        const auto latest = apps[0].latestByRef();
        QCOMPARE(latest.size(), 2);
        // Each entry pairs a ref with its chosen row; main is listed before release.
        QCOMPARE(latest[0].first, QStringLiteral("main"));
        QCOMPARE(latest[0].second.deploymentId, QStringLiteral("main-info"));
        QCOMPARE(latest[1].first, QStringLiteral("release"));
        QCOMPARE(latest[1].second.deploymentId, QStringLiteral("release-1"));
    }

    // Lists the commits the row is ahead of other, or reports the answer unknown (empty optional).
    void commitsAhead_data()
    {
        QTest::addColumn<QString>("rowCommit");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("otherMore");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QStringList>("ahead");
        // `other` runs c0 and is three commits behind (newest first c3, c2, c1).
        QTest::newRow("row runs c2") << "c2" << QString() << false << true << QStringList({"c2", "c1"});
        QTest::newRow("row runs c3") << "c3" << QString() << false << true << QStringList({"c3", "c2", "c1"});
        // Same commit gives a known empty list, even when more commits exist than are listed.
        QTest::newRow("same commit") << "c0" << QString() << true << true << QStringList();
        // A commit missing from a complete list is known to be ahead by nothing.
        QTest::newRow("unlisted, list complete") << "zz" << QString() << false << true << QStringList();
        // If more commits exist beyond the list, an unlisted commit cannot be placed, so the
        // answer is unknown.
        QTest::newRow("unlisted, more exist") << "zz" << QString() << true << false << QStringList();
        QTest::newRow("unlisted, other's details missing") << "zz"
                                                           << "otherInfoMissing" << false << false << QStringList();
        // Rows on different refs cannot be compared, so the answer is unknown.
        QTest::newRow("refs differ") << "c2"
                                     << "ref" << false << false << QStringList();
        QTest::newRow("row not deployed") << QString() << QString() << false << false << QStringList();
        QTest::newRow("other not deployed") << "c2"
                                            << "otherEmpty" << false << false << QStringList();
        QTest::newRow("row error") << "c2"
                                   << "rowError" << false << false << QStringList();
        QTest::newRow("other error") << "c2"
                                     << "otherError" << false << false << QStringList();
        QTest::newRow("other detail error") << "c2"
                                            << "otherDetailError" << false << false << QStringList();
        // An error on other's details makes the answer unknown, but the same error on the row is
        // ignored.
        QTest::newRow("own detail error ignored") << "c2"
                                                  << "rowDetailError" << false << true << QStringList({"c2", "c1"});
    }
    void commitsAhead()
    {
        QFETCH(QString, rowCommit);
        QFETCH(QString, change);
        QFETCH(bool, otherMore);
        QFETCH(bool, known);
        QFETCH(QStringList, ahead);
        // The row starts up to date on staging; only its deployed commit and the listed change
        // vary.
        GitReportRow r = row(QStringLiteral("app"), QStringLiteral("staging"), QStringLiteral("up_to_date"));
        r.deployedCommit = rowCommit;
        // Other runs c0 with c3, c2 and c1 listed behind it; otherMore says whether older commits
        // exist beyond the list.
        GitReportRow other
            = row(QStringLiteral("app"), QStringLiteral("production"), QStringLiteral("behind"), 3, otherMore);
        if (change == QLatin1String("otherInfoMissing"))
            other.deployedCommitInfo.reset();
        else if (change == QLatin1String("ref"))
            other.ref = QStringLiteral("release");
        else if (change == QLatin1String("otherEmpty"))
            other.deployedCommit.clear();
        else if (change == QLatin1String("rowError"))
            r.error = QStringLiteral("x");
        else if (change == QLatin1String("otherError"))
            other.error = QStringLiteral("x");
        else if (change == QLatin1String("otherDetailError"))
            other.detailError = QStringLiteral("x");
        else if (change == QLatin1String("rowDetailError"))
            r.detailError = QStringLiteral("x");

        // An empty optional means unknown, separate from a known empty list.
        const auto result = commitsAheadOf(r, other);
        QCOMPARE(bool(result), known);
        // The hashes are compared only when the answer is known.
        if (result)
            QCOMPARE(hashes(*result), ahead);
    }
};

} // namespace tst_git_report

VORNICK_TEST_GUILESS_MAIN(tst_git_report, TestGitReport)
#include "tst_git_report.moc"
