#pragma once
// Finding the Kubernetes pages' dialogs, menus and snack bars in widget tests.
#include "test_support.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace k8stest {

// The visible dialog with this title, or null.
inline QDialog* dialog(const QString& title)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->windowTitle() == title)
            return d;
    return nullptr;
}

// Triggers the entry `text` of a tool button's menu; false when there is none.
inline bool choose(QToolButton* button, const QString& text)
{
    if (!button || !button->menu())
        return false;
    for (QAction* a : button->menu()->actions())
        if (a->text() == text) {
            a->trigger();
            return true;
        }
    return false;
}

inline QString snack(QWidget* anchor)
{
    SnackBar* bar = SnackBar::current(anchor);
    return bar ? bar->text() : QString();
}

inline QLineEdit* field(QWidget* root, const QString& label)
{
    return root->findChild<QLineEdit*>(label);
}

// The text of the question dialog's body.
inline QString dialogText(QDialog* d)
{
    auto* label = d ? d->findChild<QLabel*>(QStringLiteral("dialogText")) : nullptr;
    return label ? label->text() : QString();
}

} // namespace k8stest
