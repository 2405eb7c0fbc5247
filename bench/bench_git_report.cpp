// The Git report at 500 rows on the UI thread: both CSV texts, the grouping by application, the
// environment matrix taking the applications and painting once, and the history row texts that a
// paint of 500 deployment rows reads. The goal is at most 16 ms each.
#include "features/deployments/deployment_history_screen.h"
#include "features/deployments/git_environment_matrix.h"
#include "features/deployments/git_report_csv.h"
#include "models/git_report.h"

#include <QPixmap>
#include <benchmark/benchmark.h>

namespace {

constexpr int rowCount = 500;
const char* const environments[] = {"development", "test", "staging", "production"};
const char* const statuses[] = {"behind", "pending", "up_to_date", "error", "behind"};

QList<GitReportRow> rows()
{
    QList<GitReportRow> out;
    // A fixed UTC time shared by every row, so the dates and times in the output are the same on
    // each run.
    const QDateTime t(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < rowCount; ++i) {
        GitReportRow r;
        r.deploymentId = QStringLiteral("dep-%1").arg(i);
        // Five consecutive rows share one compose file, source and repository, so the 500 rows
        // form 100 applications: rows 0 to 4 are app-0, rows 5 to 9 are app-1.
        r.composeFileId = QStringLiteral("cf-%1").arg(i / 5);
        r.sourceName = QStringLiteral("app-%1").arg(i / 5);
        // Servers cycle every 25 rows, and environments cycle every four, so app-0 has development
        // twice (rows 0 and 4), then test, staging and production.
        r.serverName = QStringLiteral("node-%1").arg(i % 25);
        r.environment = environments[i % 4];
        r.repository = QStringLiteral("acme/app-%1").arg(i / 5);
        r.ref = QStringLiteral("main");
        // Statuses cycle every five rows, with "behind" at i % 5 of 0 and 4; "error" falls on i %
        // 5 == 3.
        r.status = statuses[i % 5];
        // The index in hexadecimal, right-aligned in 40 characters padded with 'a': for i = 255
        // that is 38 'a' characters then "ff".
        r.deployedCommit = QStringLiteral("%1").arg(i, 40, 16, QLatin1Char('a'));
        r.deployedAt = t;
        r.latestCommit = QStringLiteral("%1").arg(i + 7, 40, 16, QLatin1Char('b'));
        // The message texts carry a comma, double quotes and a leading '=', so both CSV texts are
        // built from values holding those characters.
        r.deployedCommitInfo = GitCommit{r.deployedCommit, QStringLiteral("Release, \"quoted\""), "Mara", t};
        r.latestCommitInfo = GitCommit{r.latestCommit, QStringLiteral("=Fix the thing"), "Mara", t};
        // Zero to five commits behind, from i % 6: row 13 has one and row 5 has five.
        for (int c = 0; c < i % 6; ++c)
            r.commitsBehind.append(GitCommit{QStringLiteral("c%1").arg(c), QStringLiteral("Commit"), "Mara", t});
        if (r.status == QLatin1String("error"))
            r.error = QStringLiteral("authentication failed");
        out.append(r);
    }
    return out;
}

void BM_DeploymentCsv(benchmark::State& state)
{
    const auto list = rows();
    for (auto _ : state)
        benchmark::DoNotOptimize(gitReportCsv(list));
}
BENCHMARK(BM_DeploymentCsv)->Unit(benchmark::kMillisecond);

void BM_GroupAndMatrixCsv(benchmark::State& state)
{
    const auto list = rows();
    for (auto _ : state) {
        // The grouping runs inside the timed loop, so it is measured together with the matrix CSV.
        const auto apps = groupGitReportByApp(list);
        benchmark::DoNotOptimize(gitMatrixCsv(apps, gitReportEnvironments(list)));
    }
}
BENCHMARK(BM_GroupAndMatrixCsv)->Unit(benchmark::kMillisecond);

void BM_MatrixSetAndPaint(benchmark::State& state)
{
    const auto list = rows();
    const auto apps = groupGitReportByApp(list);
    const auto envs = gitReportEnvironments(list);
    GitEnvironmentMatrix matrix({}, {}, {});
    // Sized and shown before the loop, so each render paints the full 1400×900 widget into a
    // pixmap of that size.
    matrix.resize(1400, 900);
    matrix.show();
    QPixmap target(matrix.size());
    for (auto _ : state) {
        matrix.setData(apps, envs);
        matrix.render(&target);
    }
}
BENCHMARK(BM_MatrixSetAndPaint)->Unit(benchmark::kMillisecond);

void BM_HistoryRowTexts(benchmark::State& state)
{
    QList<DeploymentSummary> list;
    for (int i = 0; i < rowCount; ++i) {
        DeploymentSummary s;
        s.deployment.id = QStringLiteral("dep-%1").arg(i);
        s.deployment.phase = QStringLiteral("running");
        s.deployment.currentRevision = i % 4;
        s.deployment.healthStatus = QStringLiteral("healthy");
        s.deployment.createdAt = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
        s.sourceName = QStringLiteral("app-%1").arg(i);
        s.pendingRequests = i % 3;
        list.append(s);
    }
    // Each iteration asks for the texts of all 500 summaries, the work of one paint of the list.
    for (auto _ : state)
        for (const DeploymentSummary& s : list)
            benchmark::DoNotOptimize(DeploymentHistoryScreen::rowTexts(s));
}
BENCHMARK(BM_HistoryRowTexts)->Unit(benchmark::kMillisecond);

} // namespace
