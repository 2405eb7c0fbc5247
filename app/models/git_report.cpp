/*
 * Groups Git report rows by app and environment, ranks them, and derives gap labels, waiting times
 * and commit comparisons between rows. groupGitReportByApp groups rows by composeFileId into
 * GitReportApps. Each app holds rowsByEnvironment, a list of environment and row-list pairs kept
 * in first-seen order. Each environment's rows are sorted by behindRank, so representative returns
 * the most urgent row. Apps with anything not up to date sort first. isBehind and
 * deployedCommitMissing decide when gapLabel, waitingFor and commitsAheadOf trust a row's commit
 * list.
 */
#include "models/git_report.h"

#include <algorithm>

bool isBehind(const GitReportRow& row)
{
    // "pending" counts as behind as well as "behind".
    return row.status == QLatin1String("behind") || row.status == QLatin1String("pending");
}

bool deployedCommitMissing(const GitReportRow& row)
{
    // A behind row with no detail error but no info for its deployed commit means the commit list
    // may be incomplete.
    return isBehind(row) && row.detailError.isEmpty() && !row.deployedCommitInfo;
}

QString gapLabel(const GitReportRow& row)
{
    // Gives an empty label whenever the commit list cannot be trusted.
    if (!isBehind(row) || deployedCommitMissing(row) || !row.detailError.isEmpty())
        return {};
    // For example, 3 commits with more gives "3+ commits", and 1 commit without more gives "1
    // commit".
    const qsizetype n = row.commitsBehind.size();
    QString label = QString::number(n);
    if (row.moreCommitsBehind)
        label += QLatin1Char('+');
    label += QStringLiteral(" commit");
    if (n != 1 || row.moreCommitsBehind)
        label += QLatin1Char('s');
    return label;
}

std::optional<std::chrono::milliseconds> waitingFor(const GitReportRow& row, const QDateTime& now)
{
    if (!isBehind(row) || row.commitsBehind.isEmpty())
        return std::nullopt;
    // commitsBehind is newest first, so its last entry is the oldest commit waiting. The result is
    // negative if that commit is dated after now.
    return std::chrono::milliseconds(row.commitsBehind.constLast().date.msecsTo(now));
}

qint64 behindRank(const GitReportRow& row)
{
    // Rows with an error rank 0, behind rows rank 1000 minus their gap, and all others rank
    // 1000000. For example, a 5-commit gap gives 995 and sorts before a 2-commit gap at 998.
    if (!row.error.isEmpty())
        return 0;
    if (isBehind(row))
        return 1000 - row.commitsBehind.size() - (row.moreCommitsBehind ? 1 : 0);
    return 1000000;
}

QList<GitReportRow> GitReportApp::rows() const
{
    QList<GitReportRow> out;
    // Rows come out environment by environment, each in its sorted order.
    for (const auto& [environment, list] : rowsByEnvironment)
        out += list;
    return out;
}

bool GitReportApp::allUpToDate() const
{
    // An app with no rows counts as up to date.
    for (const auto& [environment, list] : rowsByEnvironment)
        for (const auto& row : list)
            if (row.status != QLatin1String("up_to_date"))
                return false;
    return true;
}

std::optional<GitReportRow> GitReportApp::representative(const QString& environment) const
{
    // Returns the first row of the named environment; after groupGitReportByApp this is the row
    // with the lowest behindRank.
    for (const auto& [name, list] : rowsByEnvironment)
        if (name == environment && !list.isEmpty())
            return list.constFirst();
    return std::nullopt;
}

bool GitReportApp::serversDiffer(const QString& environment) const
{
    for (const auto& [name, list] : rowsByEnvironment) {
        if (name != environment)
            continue;
        // Each row is compared with the first, so an environment with one row never differs.
        for (const auto& row : list)
            if (row.deployedCommit != list.constFirst().deployedCommit)
                return true;
    }
    return false;
}

QList<std::pair<QString, GitReportRow>> GitReportApp::latestByRef() const
{
    QList<std::pair<QString, GitReportRow>> out;
    for (const auto& row : rows()) {
        // Rows without a latest commit are skipped. Per ref, the first row is kept unless a later
        // row has latestCommitInfo and the kept one lacks it.
        if (row.latestCommit.isEmpty())
            continue;
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& entry) { return entry.first == row.ref; });
        if (it == out.end())
            out.append({row.ref, row});
        else if (!it->second.latestCommitInfo && row.latestCommitInfo)
            it->second = row;
    }
    return out;
}

QList<GitReportApp> groupGitReportByApp(const QList<GitReportRow>& rows)
{
    QList<std::pair<QString, QList<GitReportRow>>> groups;
    // Rows with an empty composeFileId all fall into one group.
    for (const auto& row : rows) {
        auto it = std::find_if(
            groups.begin(), groups.end(), [&](const auto& group) { return group.first == row.composeFileId; });
        if (it == groups.end())
            groups.append({row.composeFileId, {row}});
        else
            it->second.append(row);
    }

    QList<GitReportApp> apps;
    for (const auto& [composeFileId, groupRows] : groups) {
        GitReportApp app;
        // The app takes the first row's sourceName, even if later rows of the group carry another.
        app.name = groupRows.constFirst().sourceName;
        for (const auto& row : groupRows) {
            auto it = std::find_if(app.rowsByEnvironment.begin(), app.rowsByEnvironment.end(),
                [&](const auto& entry) { return entry.first == row.environment; });
            if (it == app.rowsByEnvironment.end())
                app.rowsByEnvironment.append({row.environment, {row}});
            else
                it->second.append(row);
        }
        // A stable sort keeps arrival order among rows of equal rank.
        for (auto& [environment, list] : app.rowsByEnvironment)
            std::stable_sort(list.begin(), list.end(),
                [](const GitReportRow& a, const GitReportRow& b) { return behindRank(a) < behindRank(b); });
        apps.append(std::move(app));
    }

    // Apps with any row not up to date come first. Then apps sort by name, compared
    // case-insensitively through toLower.
    std::stable_sort(apps.begin(), apps.end(), [](const GitReportApp& a, const GitReportApp& b) {
        const bool aUpToDate = a.allUpToDate();
        const bool bUpToDate = b.allUpToDate();
        if (aUpToDate != bUpToDate)
            return !aUpToDate;
        return a.name.toLower() < b.name.toLower();
    });
    return apps;
}

QStringList gitReportEnvironments(const QList<GitReportRow>& rows)
{
    // The four fixed environments are always listed first, even when no row uses them.
    QStringList out{
        QStringLiteral("development"), QStringLiteral("test"), QStringLiteral("staging"), QStringLiteral("production")};
    bool hasNone = false;
    QStringList others;
    for (const auto& row : rows) {
        if (row.environment.isEmpty())
            hasNone = true;
        else if (!out.contains(row.environment) && !others.contains(row.environment))
            others.append(row.environment);
    }
    // The empty string stands for rows without an environment and follows the fixed names.
    if (hasNone)
        out.append(QString());
    std::sort(others.begin(), others.end()); // by UTF-16 code unit
    return out + others;
}

QString environmentLabel(const QString& environment)
{
    if (environment.isEmpty())
        return QStringLiteral("No environment");
    if (environment == QLatin1String("test"))
        return QStringLiteral("Test (QA)");
    // Capitalises only the first letter, so "staging" gives "Staging".
    return environment.left(1).toUpper() + environment.mid(1);
}

std::optional<QList<GitCommit>> commitsAheadOf(const GitReportRow& row, const GitReportRow& other)
{
    // There is no answer when the rows follow different refs, either deployed commit is unknown,
    // or either row reports an error.
    if (row.ref != other.ref || row.deployedCommit.isEmpty() || other.deployedCommit.isEmpty() || !row.error.isEmpty()
        || !other.error.isEmpty() || !other.detailError.isEmpty())
        return std::nullopt;
    // The same deployed commit means nothing is ahead.
    if (row.deployedCommit == other.deployedCommit)
        return QList<GitCommit>();
    // Because the list is newest first, mid(i) returns row's deployed commit and each older commit
    // after other's. For example, [c3, c2, c1] with row at c2 gives [c2, c1].
    for (qsizetype i = 0; i < other.commitsBehind.size(); ++i)
        if (other.commitsBehind[i].hash == row.deployedCommit)
            return other.commitsBehind.mid(i);
    // Not found in a complete and trustworthy list means row is not ahead; otherwise the answer is
    // unknown.
    if (!other.moreCommitsBehind && !deployedCommitMissing(other))
        return QList<GitCommit>();
    return std::nullopt;
}
