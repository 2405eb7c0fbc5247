#pragma once
#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

// Where CSV exports go: the user's Downloads directory, else the application's documents directory.
// Tests replace the lookups; a null lookup means the platform's own.
struct QueryDownloadDirectories {
    std::function<std::optional<QString>()> downloads;
    std::function<std::optional<QString>()> documents;
};
void setQueryDownloadDirectories(QueryDownloadDirectories directories);

// Writes a finished CSV text as `fileName` into the Downloads directory (else the documents
// directory), creating that directory when it is missing, and completes with the path written.
// The file is replaced whole or not at all; a failure is raised with a text naming the file's
// full path, never a partial file left behind.
QCoro::Task<QString> downloadQueryCsv(QString text, QString fileName);

// The CSV text as written: a cell that a spreadsheet would run as a formula (starting with "=",
// "+", "-", "@", a tab or a carriage return, and not a plain number) gets a leading apostrophe. A
// quoted cell is judged as a reader joins it (the quoted part and any text after it up to the
// separator) and, when guarded, written again as one quoted value with the apostrophe inside the
// quotes. An unquoted cell holding a carriage return not followed by a line feed is quoted. Every
// other byte stays.
QString guardCsvText(const QString& text);
