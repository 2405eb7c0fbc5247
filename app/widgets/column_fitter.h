#pragma once
#include <QList>

class QTreeView;

// Keeps a table's columns within its width, so that the last column (the row actions) stays in view
// without scrolling sideways and the heading band spans the whole table: the column `fill` takes what
// the others leave, never less than `fillMinimum`; when even that does not fit, the columns in
// `givesWay` are hidden one by one (and shown again when the table grows). `widths` holds every
// column's width; the fill column's entry is ignored. Follows the table's resizes.
void fitColumnsToWidth(QTreeView* table, QList<int> widths, int fill, int fillMinimum, QList<int> givesWay = {});
