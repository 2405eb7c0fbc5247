#pragma once
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>

// Lets `task` run to its end with nobody waiting for it, so that no exception reaches the event
// loop. A page's loads keep their own failure state; an exception one still lets escape is
// reported as a warning with its text (a session token in it masked).
void runDetached(QCoro::Task<void> task);

// The same, and when `context` still exists, `showFailure` gets the failure's text to show it
// on the page (a snack bar, an error line).
void runDetached(QCoro::Task<void> task, QObject* context, std::function<void(const QString& text)> showFailure);

// The text of the failure in flight, with session tokens masked: a stream address's token
// query and a bearer header's value read "…".
QString detachedFailureText(std::exception_ptr failure);
