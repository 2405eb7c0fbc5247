#pragma once
#include <QList>
#include <QString>

// A longest-common-subsequence diff over whole lines. Lines are the pieces between line feeds:
// a carriage return stays part of its line, an empty text is one empty line, and a text ending in
// a line feed has a last, empty line. Where the subsequence could go two ways the walk deletes
// before it inserts, so a changed line shows as its old line followed by its new one.
enum class DiffOp { Equal, Insert, Delete };

struct DiffLine {
    DiffOp op = DiffOp::Equal;
    QString text;

    bool operator==(const DiffLine&) const = default;
};

// Texts whose (n + 1) x (m + 1) comparison table would exceed this many cells are not compared:
// about two 6,000-line files.
inline constexpr qint64 maxLineDiffCells = 36'000'000;

// The cells of the comparison table for the two texts: (lines of old + 1) x (lines of new + 1).
qint64 lineDiffCells(const QString& oldText, const QString& newText);

// The lines of both texts in order, each marked as kept, inserted (only in the new text) or
// deleted (only in the old). Its memory and time grow with the product of the line counts divided
// by 64; callers bound it with lineDiffCells.
QList<DiffLine> computeLineDiff(const QString& oldText, const QString& newText);
