#pragma once
#include <QCoroTask>

class QDialog;
class QWidget;

// Shows `dialog` over the whole window that holds `context` (it becomes a child of that window, so it
// takes the window's theme) and completes with its result code: QDialog::Rejected when it is dismissed
// (Esc, the window's close button) or destroyed first.
//
// The dialog owns its fields. It stays alive until control next returns to the event loop after it
// finished, and is deleted then: read the fields right after the co_await, before awaiting anything
// else, and never delete the dialog yourself. Runs no nested event loop.
QCoro::Task<int> showDialogDisposing(QWidget* context, QDialog* dialog);
