#pragma once
// Small parts the deployment pages build the same way.
#include <functional>

class QLabel;
class QString;
struct TextStyle;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

// A label showing `text` as plain text (never as rich text) in `style`.
QLabel* plainLabel(const QString& text, const TextStyle& style, QWidget* parent);

// Fills `owner` with a frameless scroll area and returns the layout of the column it scrolls.
QVBoxLayout* scrolledColumn(QWidget* owner);

// Adds a page's first two states to `body`: a centred spinner (index 0) and a centred, wrapping failure
// text (index 1), which it returns.
QLabel* addLoadingAndFailure(QStackedWidget* body);

// Ctrl+R (the platform's Refresh key) anywhere in `page` calls `refresh`.
void addRefreshShortcut(QWidget* page, std::function<void()> refresh);
