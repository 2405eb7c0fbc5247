#pragma once
// Small parts the deployment pages build the same way.
#include <functional>

class QDialog;
class QLabel;
class QString;
struct TextStyle;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

// Fills `owner` with a frameless scroll area and returns the layout of the column it scrolls.
QVBoxLayout* scrolledColumn(QWidget* owner);

// Adds a page's first two states to `body`: a centred spinner (index 0) and a centred, wrapping failure
// text (index 1), which it returns.
QLabel* addLoadingAndFailure(QStackedWidget* body);

// Ctrl+R (the platform's Refresh key) anywhere in `page` calls `refresh`.
void addRefreshShortcut(QWidget* page, std::function<void()> refresh);

// Gives `dialog` its outer column: the dialog margins and its window title as the heading.
QVBoxLayout* titledDialogColumn(QDialog* dialog);
