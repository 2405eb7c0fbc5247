#pragma once
#include <QCoroTask>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

// One change a page sends to the control plane (acknowledge, switch, delete, …), made by `send`.
// A failure shows `failurePrefix` and the failure's text in a snack bar on `page`. Completes with
// true when the change went through and `page` still lives: the page then reloads what it shows.
QCoro::Task<bool> runPageChange(QWidget* page, std::function<QCoro::Task<void>()> send, QString failurePrefix);

// The same after a question: `question` (deleted when it closes) is shown with showDialog, and the
// change is sent only when it is accepted.
QCoro::Task<bool> runConfirmedPageChange(
    QWidget* page, QDialog* question, std::function<QCoro::Task<void>()> send, QString failurePrefix);
