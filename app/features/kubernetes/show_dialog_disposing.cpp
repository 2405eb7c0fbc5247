#include "features/kubernetes/show_dialog_disposing.h"

#include "widgets/show_dialog.h"

#include <QDialog>
#include <QPointer>

QCoro::Task<int> showDialogDisposing(QWidget* context, QDialog* dialog)
{
    if (context && dialog->parentWidget() != context->window())
        dialog->setParent(context->window(), dialog->windowFlags());
    QPointer<QDialog> guard(dialog);
    int result = QDialog::Rejected;
    try {
        result = co_await showDialog(dialog);
    } catch (...) {
        if (guard)
            guard->deleteLater();
        throw;
    }
    // Deferred: the caller resumes right after this returns and still reads the fields.
    if (guard)
        guard->deleteLater();
    co_return result;
}
