#include "widgets/show_dialog.h"

#include "api/end_waiter.h"
#include "theme/app_theme.h"

#include <QDialog>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

void fitDialogToContent(QDialog* dialog)
{
    // A scroll area that never scrolls sideways hides its content's width from the dialog's size hint,
    // and the dialog would open too narrow and cut its content.
    for (QScrollArea* area : dialog->findChildren<QScrollArea*>()) {
        QWidget* content = area->widget();
        if (!content || area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            continue;
        int need = std::max(content->minimumWidth(), content->minimumSizeHint().width()) + 2 * area->frameWidth();
        if (area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            need += area->verticalScrollBar()->sizeHint().width();
        if (area->minimumWidth() < need)
            area->setMinimumWidth(need);
    }
    // A size the dialog chose itself (a bottom sheet's) stands.
    if (dialog->testAttribute(Qt::WA_Resized))
        return;
    if (QLayout* layout = dialog->layout())
        layout->activate();
    QSize size = dialog->sizeHint().expandedTo(dialog->minimumSizeHint());
    if (QWidget* parent = dialog->parentWidget()) {
        // Within the window where it fits; a taller dialog scrolls or wraps inside its own layout.
        const QSize room = parent->window()->size() - QSize(32, 32);
        size = size.boundedTo(room).expandedTo(dialog->minimumSizeHint());
    }
    dialog->resize(size);
}

QCoro::Task<int> showDialog(QDialog* dialog)
{
    fitDialogToContent(dialog);
    dialog->open();
    // done() sets the result before it emits finished; a dialog destroyed first counts as dismissed.
    const bool finished = co_await EndWaiter(dialog, &QDialog::finished);
    co_return finished ? dialog->result() : int(QDialog::Rejected);
}

QCoro::Task<int> showBottomSheet(QDialog* dialog)
{
    AppTheme::setRole(dialog, "sheet");
    if (QWidget* parent = dialog->parentWidget()) {
        QWidget* window = parent->window();
        const int height = std::min(dialog->sizeHint().height(), window->height() * 9 / 10);
        const QPoint topLeft = window->mapToGlobal(QPoint(0, window->height() - height));
        dialog->setGeometry(QRect(topLeft, QSize(window->width(), height)));
    }
    return showDialog(dialog);
}
