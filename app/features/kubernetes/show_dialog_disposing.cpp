#include "features/kubernetes/show_dialog_disposing.h"

#include "widgets/show_dialog.h"

#include <QDialog>
#include <memory>

QCoro::Task<int> showDialogDisposing(QWidget* context, QDialog* dialog)
{
    if (context && dialog->parentWidget() != context->window())
        dialog->setParent(context->window(), dialog->windowFlags());
    // Not a QPointer: a widget's guards still point at it while ~QWidget emits destroyed(), which
    // may be what ends the wait. Connected before showDialog's own wait, so it is told first.
    auto alive = std::make_shared<bool>(true);
    QObject::connect(dialog, &QObject::destroyed, [alive] { *alive = false; });
    int result = QDialog::Rejected;
    try {
        result = co_await showDialog(dialog);
    } catch (...) {
        if (*alive)
            dialog->deleteLater();
        throw;
    }
    // Deferred: the caller resumes right after this returns and still reads the fields.
    if (*alive)
        dialog->deleteLater();
    co_return result;
}
