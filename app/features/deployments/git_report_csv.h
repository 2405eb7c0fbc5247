#pragma once
// The Git report's two CSV exports: one line per deployment, or one per application by environment.
#include "models/git_report.h"

#include <QDateTime>
#include <QString>

// The tile's pill word of a row status: "Behind", "Update waiting", …; other values unchanged.
QString gitReportStatusLabel(const QString& status);

// A cell holding a double quote, a comma, a line feed or a carriage return is quoted, inner quotes
// doubled (a CR left bare at a cell's end would be read as part of the line end).
QString csvCell(const QString& text);

QString gitReportCsv(const QList<GitReportRow>& rows);
QString gitMatrixCsv(const QList<GitReportApp>& apps, const QStringList& environments);

// "git-report-202403051407.csv" or "git-report-by-environment-202403051407.csv", in local time.
QString gitReportFileName(bool byEnvironment, const QDateTime& checkedAt);
