#pragma once
// Small parts the deployment pages build the same way.
#include <functional>

class QDialog;
class QVBoxLayout;
class QWidget;

// Ctrl+R (the platform's Refresh key) anywhere in `page` calls `refresh`.
void addRefreshShortcut(QWidget* page, std::function<void()> refresh);

// Gives `dialog` its outer column: the dialog margins and its window title as the heading.
QVBoxLayout* titledDialogColumn(QDialog* dialog);
