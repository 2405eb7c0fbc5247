#pragma once
// How the Git report screens group, sort, label and compare the report's rows.
#include "models/git.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <utility>

// "behind" or "pending" (behind, with an update waiting).
bool isBehind(const GitReportRow& row);
// Behind, but neither the deployed commit's details nor a reason for their absence arrived.
bool deployedCommitMissing(const GitReportRow& row);
// "1 commit", "3 commits", "12+ commits"; empty unless behind with known details.
QString gapLabel(const GitReportRow& row);
// How long the oldest undeployed commit has waited; none unless behind with commits listed.
std::optional<std::chrono::milliseconds> waitingFor(const GitReportRow& row, const QDateTime& now);

// Sort key of rows within one environment, lower first: errors, then the rows
// furthest behind, then all others.
qint64 behindRank(const GitReportRow& row);

// One application of the report with its rows per environment.
struct GitReportApp {
    QString name;
    // Environments in order of first occurrence; each list sorted by behindRank.
    QList<std::pair<QString, QList<GitReportRow>>> rowsByEnvironment;

    QList<GitReportRow> rows() const;
    bool allUpToDate() const;
    std::optional<GitReportRow> representative(const QString& environment) const;
    // The environment's rows run more than one distinct deployed commit.
    bool serversDiffer(const QString& environment) const;
    // One row per ref, in order of first occurrence; a row with details of the
    // newest commit wins over an earlier one without.
    QList<std::pair<QString, GitReportRow>> latestByRef() const;
};

// Applications by Compose file: those with rows not up to date first, then by
// lower-cased name.
QList<GitReportApp> groupGitReportByApp(const QList<GitReportRow>& rows);

// The four standard environments, then "" when a row has none, then the others sorted.
QStringList gitReportEnvironments(const QList<GitReportRow>& rows);

// "No environment" for "", "Test (QA)" for "test", else the name capitalised.
QString environmentLabel(const QString& environment);

// The commits `row`'s deployment has and `other`'s lacks, oldest last; none
// when that cannot be told from the report.
std::optional<QList<GitCommit>> commitsAheadOf(const GitReportRow& row, const GitReportRow& other);
