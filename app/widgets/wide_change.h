#pragma once
#include <QAccessible>
#include <QModelIndex>
#include <QWidget>

// For views whose rows keep their size whatever their data: a change spread over many rows (a poll that
// touched rows all over a fleet) repaints what is on screen, which costs the same for any range. Qt's own
// handling visits every row of the range. True when it was handled so; narrow ranges, and any range while
// assistive tools listen (they are told of each changed cell), are left to the view's own handling.
inline bool repaintWideChange(QWidget* viewport, const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (bottomRight.row() - topLeft.row() < 64 || QAccessible::isActive())
        return false;
    viewport->update();
    return true;
}
