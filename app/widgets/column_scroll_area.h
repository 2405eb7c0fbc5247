#pragma once

class QScrollArea;
class QVBoxLayout;
class QWidget;

// A frameless scroll area that scrolls a column up and down: its content takes the area's width
// (no horizontal scroll bar). `content`, when given, is put in it.
QScrollArea* columnScrollArea(QWidget* parent, QWidget* content = nullptr);

// Fills `owner` edge to edge with a column scroll area and returns the layout of the column it scrolls.
QVBoxLayout* scrolledColumn(QWidget* owner);

// The height `content` takes at `width` (what a column scrolls): its height for that width where it has one,
// else its size hint's.
int heightAtWidth(const QWidget* content, int width);
