#pragma once
#include <QCoroTask>
#include <QPointer>

class QDialog;
class QLineEdit;
class QWidget;

// The one way to show a dialog and get its answer. Opens `dialog` window-modally without a nested event
// loop and completes with its result code (QDialog::Rejected when it is destroyed first).
//
// The awaiting caller resumes from the event loop, after the event that closed the dialog (a Return
// key, a click) has returned, so it may delete the dialog at once. Either the caller deletes the dialog
// after reading it, or the dialog has WA_DeleteOnClose: then it stays alive while the caller runs on
// from the await (read its fields there, before awaiting anything else) and is deleted after that.
QCoro::Task<int> showDialog(QDialog* dialog);
// Gives a dialog that has not been sized yet the size that shows its content, within its window.
void fitDialogToContent(QDialog* dialog);
// The width of a dialog's content column: `preferred`, narrowed to what the window holding `parent`
// leaves beside the dialog's own side margins (`sides`), so that a dialog fits a narrow window.
int dialogColumnWidth(const QWidget* parent, int preferred, int sides);
// Makes an open dialog taller when its content grew (a preview arrived, a long error shown), so that
// nothing in it is squeezed or cut: downwards, its top edge kept, within its window; beyond that its
// scroll area scrolls. Room kept for messages (MessageRoom) is given first. A bottom sheet keeps its
// height: its content scrolls.
void growDialogToContent(QDialog* dialog);
// Gives an open dialog whose content changed (a choice that shows other fields) the height that shows
// it, within its window: taller or shorter.
void refitDialogToContent(QDialog* dialog);
// Return in `edit` runs only the field's own action (QLineEdit::returnPressed: a search field's search),
// not the dialog's default as well.
void keepReturnInField(QLineEdit* edit);
// showDialog for a bottom sheet: the dialog spans its parent window's width at the bottom edge, as tall
// as its size hint (at most 90% of the window) when it opens and when the window changes size. It keeps
// that height, and its top edge, while its content changes: what grows scrolls inside it.
QCoro::Task<int> showBottomSheet(QDialog* dialog);

// Keeps a dialog open while it lives: Esc and the window's close button do nothing until every hold on the
// dialog is released; the dialog's own buttons still close it (it disables a dismissing one itself). A
// dialog takes one while a request it sent runs, so that an answer is never lost behind a dialog the user
// seemed to cancel, and for its whole life when it shows a secret that cannot be shown again. Movable; the
// dialog may go first.
class DialogHold {
public:
    DialogHold() = default;
    explicit DialogHold(QDialog* dialog);
    DialogHold(DialogHold&& other) noexcept;
    DialogHold& operator=(DialogHold&& other) noexcept;
    DialogHold(const DialogHold&) = delete;
    DialogHold& operator=(const DialogHold&) = delete;
    ~DialogHold() { reset(); }

    void reset();
    explicit operator bool() const { return !dialog_.isNull(); }

private:
    QPointer<QDialog> dialog_;
};
// Whether a hold keeps `dialog` open.
bool isHeldOpen(const QDialog* dialog);
