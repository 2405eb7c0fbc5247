/*
 * Writes a query's CSV text to a file, after rewriting cells that a spreadsheet would run as
 * formulas. The folder comes from the replaceable callbacks in the shared directories() value, or
 * else from the platform's standard Downloads and then Documents locations. guardCsvText walks the
 * text one cell at a time and prefixes formula-like cells with an apostrophe, leaving plain
 * numbers alone. downloadQueryCsv chooses the folder first, then guards and writes the text
 * through runOffThread and returns the written path. It throws std::runtime_error on failure.
 */
#include "features/databases/query_download_io.h"

#include "api/decode_off_thread.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace query_download_io {

QueryDownloadDirectories& directories()
{
    // A single shared instance: setQueryDownloadDirectories replaces it, and downloadQueryCsv
    // reads it on every call.
    static QueryDownloadDirectories dirs;
    return dirs;
}

std::optional<QString> standardDirectory(QStandardPaths::StandardLocation location)
{
    const QStringList found = QStandardPaths::standardLocations(location);
    // Only the first listed location is used; an empty list or an empty first path gives none.
    if (found.isEmpty() || found.first().isEmpty())
        return std::nullopt;
    return found.first();
}

bool isPlainNumber(QStringView cell)
{
    // "-1.5", "+.5" and "3e10" match, while "-", "1.2.3" and "-A1" do not.
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$)"));
    return number.match(cell.toString()).hasMatch();
}

bool runsAsFormula(QStringView cell)
{
    if (cell.isEmpty())
        return false;
    const QChar first = cell.front();
    const bool trigger
        = first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
    // "-5" stays as it is, but "-A1", "=1" and "@x" count as formulas; an empty cell never does.
    return trigger && !isPlainNumber(cell);
}

} // namespace query_download_io

void setQueryDownloadDirectories(QueryDownloadDirectories dirs)
{
    query_download_io::directories() = std::move(dirs);
}

QString guardCsvText(const QString& text)
{
    using namespace query_download_io;
    QString out;
    // About one extra character per 64 is reserved for the apostrophes and quotes that may be
    // added.
    out.reserve(text.size() + text.size() / 64);
    const qsizetype n = text.size();
    qsizetype i = 0;
    // One cell per round; `i` stands at the start of a cell.
    while (i < n) {
        if (text[i] == u'"') {
            // Quoted cell: up to the quote that is not doubled, then whatever follows up to the
            // separator. A reader joins both into one value ("-1"+A1 reads as -1+A1), so the
            // guard judges the joined value.
            qsizetype j = i + 1;
            QString value;
            while (j < n) {
                if (text[j] == u'"') {
                    // A doubled quote stands for one quote in the value; a single quote closes the
                    // quoted part.
                    if (j + 1 < n && text[j + 1] == u'"') {
                        value += u'"';
                        j += 2;
                        continue;
                    }
                    break;
                }
                value += text[j++];
            }
            // The scan resumes after the closing quote. If the quote is never closed, j equals n,
            // so end is n and the value holds the rest of the text.
            qsizetype end = std::min(j + 1, n);
            while (end < n && text[end] != u',' && text[end] != u'\n' && text[end] != u'\r')
                ++end;
            if (j < n)
                value += QStringView(text).mid(j + 1, end - j - 1);
            // For example, "-1"+A1 joins to -1+A1, a formula, and is written as "'-1+A1".
            if (runsAsFormula(value)) {
                // Written again as one quoted value with the apostrophe inside the quotes.
                out += QStringLiteral("\"'");
                for (QChar c : value) {
                    if (c == u'"')
                        out += u'"';
                    out += c;
                }
                out += u'"';
            } else {
                // Cells that are not formulas are copied exactly as they came, quoting included.
                out += QStringView(text).mid(i, end - i);
            }
            i = end;
        } else {
            // Unquoted cell: up to a comma, a line feed or a CRLF; a bare CR belongs to the cell.
            qsizetype j = i;
            bool bareCr = false;
            while (j < n && text[j] != u',' && text[j] != u'\n') {
                if (text[j] == u'\r') {
                    if (j + 1 < n && text[j + 1] == u'\n')
                        break;
                    // A CR not followed by LF stays inside the cell, so the cell is rewritten with
                    // quotes below so that a reader does not split the record at it.
                    bareCr = true;
                }
                ++j;
            }
            const QStringView cell = QStringView(text).mid(i, j - i);
            const bool formula = runsAsFormula(cell);
            if (bareCr) {
                out += u'"';
                if (formula)
                    out += u'\'';
                for (QChar c : cell) {
                    if (c == u'"')
                        out += u'"';
                    out += c;
                }
                out += u'"';
            } else {
                // For example, =SUM(A1) is written as '=SUM(A1).
                if (formula)
                    out += u'\'';
                out += cell;
            }
            i = j;
        }
        // The separator or record end after the cell.
        if (i < n) {
            // A CRLF is kept as a pair; any other stop is one comma, LF or bare CR, copied as it
            // is.
            if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
                out += QStringLiteral("\r\n");
                i += 2;
            } else if (text[i] == u',' || text[i] == u'\n' || text[i] == u'\r') {
                out += text[i++];
            }
        }
    }
    return out;
}

QCoro::Task<QString> downloadQueryCsv(QString text, QString fileName)
{
    using namespace query_download_io;
    const QueryDownloadDirectories& dirs = directories();
    std::optional<QString> dir
        = dirs.downloads ? dirs.downloads() : standardDirectory(QStandardPaths::DownloadLocation);
    if (!dir) {
        dir = dirs.documents ? dirs.documents() : standardDirectory(QStandardPaths::DocumentsLocation);
        if (!dir)
            throw std::runtime_error("Unable to get application documents directory");
    }
    const QString folder = *dir;
    const QString path = folder + QLatin1Char('/') + fileName;
    // Guarding and writing a large result stays off the UI thread.
    auto task = runOffThread([text = std::move(text), folder, path]() -> QString {
        // A fresh home may have no Downloads folder yet.
        std::error_code made;
        // The error_code form does not throw, and a folder that already exists is not an error.
        std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), made);
        if (made)
            throw std::runtime_error(QStringLiteral("Could not write %1: the folder could not be created (%2)")
                                         .arg(path, QString::fromLocal8Bit(made.message().c_str()))
                                         .toStdString());
        // QSaveFile writes to a temporary file and replaces the path only on commit, so a failed
        // write leaves no partial file at the path.
        QSaveFile file(path);
        const QByteArray bytes = guardCsvText(text).toUtf8();
        // A short write counts as a failure, like a failed open or commit.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            // The reason is taken before cancelWriting discards the temporary file.
            const QString reason = file.errorString();
            file.cancelWriting();
            throw std::runtime_error(QStringLiteral("Could not write %1: %2").arg(path, reason).toStdString());
        }
        return path;
    });
    co_return co_await std::move(task);
}
