/*
 * Shared builders for the deployment pages: a Refresh-key action scoped to one page, and a dialog
 * column headed by the dialog's title.
 */
#include "features/deployments/deployment_page_parts.h"

#include "theme/app_text.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

void addRefreshShortcut(QWidget* page, std::function<void()> refresh)
{
    auto* shortcut = new QAction(page);
    shortcut->setShortcut(QKeySequence::Refresh);
    // Fires only while focus is inside `page` or one of its children, so each open page's key
    // reaches its own callback.
    shortcut->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QAction::triggered, page, std::move(refresh));
    page->addAction(shortcut);
}

QVBoxLayout* titledDialogColumn(QDialog* dialog)
{
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(24, 20, 24, 16);
    // The heading copies the window title at call time, so the title must be set before this is
    // called.
    outer->addWidget(AppText::label(dialog->windowTitle(), AppText::titleLarge(), dialog));
    return outer;
}
