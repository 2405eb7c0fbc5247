#pragma once
#include <QCoroTask>

class QDialog;

// Opens `dialog` window-modally without a nested event loop and completes with its result code when it
// finishes (QDialog::Rejected when it is destroyed first). The dialog stays alive: read what it
// produced, then delete it (or give it WA_DeleteOnClose and read nothing after the await).
QCoro::Task<int> showDialog(QDialog* dialog);
// Gives a dialog that has not been sized yet the size that shows its content, within its window.
void fitDialogToContent(QDialog* dialog);
// showDialog for a bottom sheet: the dialog spans its parent window's width at the bottom edge.
QCoro::Task<int> showBottomSheet(QDialog* dialog);
