/*
 * Runs a page's actions as one coroutine, in this order: ask, mark busy, run, show a message,
 * reload, mark idle. A QPointer to the page is checked after every await, so the steps that touch
 * the page are skipped once it is gone. runPageChange and runConfirmedPageChange wrap a plain
 * request in a PageAction with no busy mark and no reload.
 */
#include "widgets/page_action.h"

#include "api/api_exception.h"
#include "widgets/press_guard.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

// An exception derived from std::exception reads through errorMessage; anything else thrown falls
// back to errorText.
std::function<QString(std::exception_ptr)> failureAfter(QString prefix)
{
    return [prefix](std::exception_ptr failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            return prefix + QStringLiteral(": ") + errorMessage(e);
        } catch (...) {
            return prefix + QStringLiteral(": ") + errorText(failure);
        }
    };
}

QCoro::Task<bool> runPageAction(PageActionHost host, PageAction action)
{
    QPointer<QWidget> page(host.page);
    // The control whose click started the action takes no second press until the action has ended.
    const PressHold pressHold = PressGuard::holdPressed();
    // An action's own busy mark replaces the host's; when neither is set, no busy mark is shown.
    const std::function<void(bool)> setBusy = action.setBusy ? action.setBusy : host.setBusy;
    // A question that is declined, fails or outlives its page ends the action before the busy mark
    // is set, so there is nothing to undo.
    try {
        if (action.ask) {
            auto asking = action.ask();
            const bool yes = co_await std::move(asking);
            if (!yes || !page)
                co_return false;
        }
    } catch (...) {
        // A question that fails asks nothing more: the action does not run.
        co_return false;
    }
    if (setBusy)
        setBusy(true);
    bool succeeded = false;
    std::exception_ptr failure;
    try {
        auto running = action.run();
        const PageActionResult result = co_await std::move(running);
        // The page went away while the request ran: the result is returned, but no message, reload
        // or idle mark follows.
        if (!page)
            co_return result.succeeded;
        succeeded = result.succeeded;
        if (!result.message.isEmpty())
            SnackBar::show(page, result.message);
        // The reload runs only after a success, inside the same try as the request, so a reload
        // failure is reported like a request failure.
        if (succeeded && host.reload) {
            auto reloading = host.reload();
            co_await std::move(reloading);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // After a failure with the page gone, nothing is shown and the busy mark is not cleared.
    if (!page)
        co_return succeeded;
    if (failure) {
        SnackBar::show(page, action.failureText ? action.failureText(failure) : errorText(failure));
    }
    if (setBusy)
        setBusy(false);
    co_return succeeded;
}

namespace {

// Wraps `send` in an action that reports a default result on success, which means success with no
// message, so a plain change shows nothing when it works.
PageAction changeAction(std::function<QCoro::Task<void>()> send, QString failurePrefix)
{
    PageAction action;
    action.run = [send = std::move(send)]() -> QCoro::Task<PageActionResult> {
        auto sending = send();
        co_await std::move(sending);
        co_return PageActionResult{};
    };
    // The prefix goes directly before the failure text. Unlike failureAfter, no ": " is added, so
    // the prefix carries its own separator.
    action.failureText
        = [prefix = std::move(failurePrefix)](std::exception_ptr failure) { return prefix + errorText(failure); };
    return action;
}

} // namespace

// The host holds only the page: no busy mark and no reload.
QCoro::Task<bool> runPageChange(QWidget* page, std::function<QCoro::Task<void>()> send, QString failurePrefix)
{
    QPointer<QWidget> guard(page);
    auto running = runPageAction({page, {}, {}}, changeAction(std::move(send), std::move(failurePrefix)));
    const bool succeeded = co_await std::move(running);
    // True only when the change succeeded and the page still exists when the action ends.
    co_return succeeded&& guard;
}

QCoro::Task<bool> runConfirmedPageChange(
    QWidget* page, QDialog* question, std::function<QCoro::Task<void>()> send, QString failurePrefix)
{
    QPointer<QWidget> guard(page);
    // The question deletes itself once it closes, whichever answer is given.
    question->setAttribute(Qt::WA_DeleteOnClose);
    PageAction action = changeAction(std::move(send), std::move(failurePrefix));
    action.ask = [question]() -> QCoro::Task<bool> {
        auto asking = showDialog(question);
        const int answer = co_await std::move(asking);
        co_return answer == QDialog::Accepted;
    };
    auto running = runPageAction({page, {}, {}}, std::move(action));
    const bool succeeded = co_await std::move(running);
    co_return succeeded&& guard;
}
