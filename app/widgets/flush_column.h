#pragma once

class QVBoxLayout;
class QWidget;

// A column layout on `owner` that fills it edge to edge: no margins and no spacing, as a page's
// own column of bar, body and footer is laid out.
QVBoxLayout* flushColumn(QWidget* owner);
