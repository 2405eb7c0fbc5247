/*
 * Sends one change for a page and reports a failure in a snack bar on that page. The confirmed
 * variant shows its question first and sends only after an Accepted answer. A QPointer guards the
 * page across each await, so nothing is shown on a page that is gone.
 */
#include "widgets/page_change.h"

#include "api/api_exception.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"

#include <QDialog>
#include <QPointer>

QCoro::Task<bool> runPageChange(QWidget* page, std::function<QCoro::Task<void>()> send, QString failurePrefix)
{
    QPointer<QWidget> guard(page);
    try {
        auto task = send();
        co_await std::move(task);
    } catch (...) {
        // A failure after the page has gone is swallowed without a message.
        if (guard)
            SnackBar::show(guard, failurePrefix + errorText(std::current_exception()));
        co_return false;
    }
    co_return !guard.isNull();
}

QCoro::Task<bool> runConfirmedPageChange(
    QWidget* page, QDialog* question, std::function<QCoro::Task<void>()> send, QString failurePrefix)
{
    QPointer<QWidget> guard(page);
    question->setAttribute(Qt::WA_DeleteOnClose);
    auto ask = showDialog(question);
    const int answer = co_await std::move(ask);
    // A page that is gone, or any answer other than Accepted, stops the change before `send` runs.
    if (!guard || answer != QDialog::Accepted)
        co_return false;
    auto change = runPageChange(page, std::move(send), std::move(failurePrefix));
    co_return co_await std::move(change);
}
