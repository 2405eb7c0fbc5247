#pragma once
// The one sequence behind a page's action (a button that changes something on the control plane):
// ask first, mark the page busy, send the request, say how it went, reload what the page shows.
#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>

class QDialog;
class QWidget;

// What a page does around every action it runs; the page builds one and hands it to each action.
struct PageActionHost {
    // The page. Messages show over its window; once it is gone the action stops at its next step (a
    // request already sent completes, but nothing more is asked, shown, reloaded or marked).
    QWidget* page = nullptr;
    // Marks the page busy (true) before the request and idle (false) after the reload; may be empty.
    std::function<void(bool busy)> setBusy = {};
    // Reloads what the page shows after a request succeeded, awaited while the page is still marked
    // busy; may be empty. It shows its own failures (one that escapes is shown as the action's).
    std::function<QCoro::Task<void>()> reload = {};
};

// How an action's request ended, as the page reports it.
struct PageActionResult {
    // False: the request did not succeed and has told the user why itself; nothing is reloaded.
    bool succeeded = true;
    // Shown in a snack bar over the page when not empty.
    QString message;
};

// One action: its question, its request and how a failure reads.
struct PageAction {
    // Asked first when set: completes false when the user declines (then nothing else happens).
    std::function<QCoro::Task<bool>()> ask = {};
    // Sends the request, once, after a yes. Kept alive until the action ends, so a capturing lambda
    // coroutine is safe here.
    std::function<QCoro::Task<PageActionResult>()> run = {};
    // The message for a failure thrown by `run` (or the reload); when empty, errorText().
    std::function<QString(std::exception_ptr)> failureText = {};
    // When set, marks busy for this action instead of the host's setBusy (e.g. a busy mark per row).
    std::function<void(bool busy)> setBusy = {};
};

// A failure text "<prefix>: <message>", the message being a refusal's own error text or any other
// failure's text form (errorMessage()).
std::function<QString(std::exception_ptr)> failureAfter(QString prefix);

// Runs `action` on `host`'s page: asks (if set), marks busy, runs the request, shows the success or
// failure message, reloads after success, marks idle. Nothing escapes. Called from a button's click, it
// holds that button's press guard until it ends (see PressGuard). Completes true when the request
// succeeded. Build the call into a named task, then co_await it (or hand it to runDetached).
QCoro::Task<bool> runPageAction(PageActionHost host, PageAction action);

// A change the page reloads after itself (acknowledge, switch, delete, ...): `send` runs with no
// busy mark and no message of its own; a failure shows "<failurePrefix><text form>" in a snack bar.
// Completes true when the change went through and `page` still lives.
QCoro::Task<bool> runPageChange(QWidget* page, std::function<QCoro::Task<void>()> send, QString failurePrefix);

// The same after a question: `question` (deleted when it closes) is shown with showDialog, and the
// change is sent only when it is accepted.
QCoro::Task<bool> runConfirmedPageChange(
    QWidget* page, QDialog* question, std::function<QCoro::Task<void>()> send, QString failurePrefix);
