/*
 * Turns the Git report into CSV text and an export file name. gitReportCsv writes a fixed header
 * and then one line per deployment row. gitMatrixCsv writes one line per application: a "Latest in
 * Git" cell, then one cell per environment built with the matrix's cellStatusText, so the export
 * uses the same status words as the screen. Every line goes through line(), which runs each cell
 * through csvCell and ends the line with a line feed.
 */
#include "features/deployments/git_report_csv.h"

#include "features/deployments/git_environment_matrix.h"
#include "models/formatters.h"

namespace git_report_csv {

// Keeps the first seven characters of a commit. Shorter strings come back unchanged, so an empty
// commit stays an empty cell.
QString cut(const QString& commit)
{
    return commit.size() > 7 ? commit.left(7) : commit;
}

// Quotes each cell only where needed and joins the cells with commas. Three cells give two commas
// and a trailing "\n"; an empty list gives a bare line feed.
QString line(const QStringList& cells)
{
    QStringList out;
    out.reserve(cells.size());
    for (const QString& c : cells)
        out << csvCell(c);
    return out.join(QLatin1Char(',')) + QLatin1Char('\n');
}

// Scans rowsByEnvironment for an exact environment match and returns that entry's rows. An
// application with no entry there yields an empty list, which counts as zero servers.
QList<GitReportRow> rowsIn(const GitReportApp& app, const QString& environment)
{
    for (const auto& [env, rows] : app.rowsByEnvironment)
        if (env == environment)
            return rows;
    return {};
}

} // namespace git_report_csv

// Known status codes get their display word. Any other code is returned unchanged, so an
// unfamiliar status still shows as text instead of an empty cell.
QString gitReportStatusLabel(const QString& status)
{
    if (status == QLatin1String("behind"))
        return QStringLiteral("Behind");
    if (status == QLatin1String("pending"))
        return QStringLiteral("Update waiting");
    if (status == QLatin1String("error"))
        return QStringLiteral("Can't check");
    if (status == QLatin1String("not_deployed"))
        return QStringLiteral("Not deployed");
    if (status == QLatin1String("up_to_date"))
        return QStringLiteral("Up to date");
    return status;
}

QString csvCell(const QString& text)
{
    // Text without any of the four special characters is returned as is. For example, a,b becomes
    // "a,b", and say "hi" becomes "say ""hi""" with its quotes doubled.
    if (!text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString gitReportCsv(const QList<GitReportRow>& rows)
{
    using namespace git_report_csv;
    QString out = QStringLiteral(
        "Deployment,Environment,Server,Repository,Branch,Status,Deployed commit,Deployed at,Deployed commit date,"
        "Latest commit,Latest commit date,Latest commit message,Commits behind,Error\n");
    for (const GitReportRow& r : rows) {
        // The plural is removed before the singular. Removing " commit" first would match inside "
        // commits" and leave a stray "s" in the cell.
        QString behind = gapLabel(r);
        behind.remove(QStringLiteral(" commits"));
        behind.remove(QStringLiteral(" commit"));
        // Columns follow the header order exactly. When error is empty the Error column falls back
        // to detailError.
        out += line({r.sourceName, r.environment, r.serverName, r.repository, r.ref, gitReportStatusLabel(r.status),
            cut(r.deployedCommit), r.deployedAt ? formatTimestamp(*r.deployedAt) : QString(),
            r.deployedCommitInfo ? formatTimestamp(r.deployedCommitInfo->date) : QString(), cut(r.latestCommit),
            r.latestCommitInfo ? formatTimestamp(r.latestCommitInfo->date) : QString(),
            r.latestCommitInfo ? r.latestCommitInfo->message : QString(), behind,
            r.error.isEmpty() ? r.detailError : r.error});
    }
    return out;
}

QString gitMatrixCsv(const QList<GitReportApp>& apps, const QStringList& environments)
{
    using namespace git_report_csv;
    // The header is two fixed columns followed by one column per environment, in the order the
    // caller passes them.
    QStringList header{QStringLiteral("API"), QStringLiteral("Latest in Git")};
    for (const QString& env : environments)
        header << environmentLabel(env);
    QString out = line(header);
    for (const GitReportApp& app : apps) {
        QStringList cells{app.name};
        QStringList latest;
        // Each ref becomes "ref abc1234", plus the commit date in parentheses when it is known.
        // Several refs share one cell, joined with "; ".
        for (const auto& [ref, row] : app.latestByRef()) {
            QString entry = ref + QLatin1Char(' ') + cut(row.latestCommit);
            if (row.latestCommitInfo)
                entry += QStringLiteral(" (") + formatTimestamp(row.latestCommitInfo->date) + QLatin1Char(')');
            latest << entry;
        }
        cells << latest.join(QStringLiteral("; "));
        for (const QString& env : environments) {
            // An environment without a representative row gets an empty cell, so the columns stay
            // aligned with the header.
            const auto rep = app.representative(env);
            if (!rep) {
                cells << QString();
                continue;
            }
            QStringList parts;
            if (!rep->deployedCommit.isEmpty())
                parts << shortCommit(rep->deployedCommit);
            if (rep->deployedAt)
                parts << QStringLiteral("deployed ") + formatTimestamp(*rep->deployedAt);
            parts << cellStatusText(*rep);
            // The server count is added only when the environment holds more than one row, giving
            // for example "3 servers".
            const qsizetype count = rowsIn(app, env).size();
            if (count > 1)
                parts << QString::number(count) + QStringLiteral(" servers");
            cells << parts.join(QStringLiteral(" | "));
        }
        out += line(cells);
    }
    return out;
}

QString gitReportFileName(bool byEnvironment, const QDateTime& checkedAt)
{
    // Only the digits of the formatted timestamp are kept. Separators and spaces drop out, so the
    // file name has no characters such as ':' or '/'.
    QString stamp = formatTimestamp(checkedAt);
    stamp.removeIf([](QChar c) { return !c.isDigit(); });
    return (byEnvironment ? QStringLiteral("git-report-by-environment-") : QStringLiteral("git-report-")) + stamp
        + QStringLiteral(".csv");
}
