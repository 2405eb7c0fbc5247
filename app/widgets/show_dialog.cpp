#include "widgets/show_dialog.h"

#include "api/end_waiter.h"
#include "theme/app_theme.h"

#include <QDialog>
#include <QPointer>

QCoro::Task<int> showDialog(QDialog* dialog)
{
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
