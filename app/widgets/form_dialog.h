#pragma once
#include "widgets/show_dialog.h"

#include <QCoroTask>
#include <QDialog>
#include <QVariant>
#include <optional>

class BusyButton;
class QLabel;
class SelectableText;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The frame of a small form dialog: a title, a column of fields, a red error line, "Cancel" and a
// filled action button, the default one (Return in a field submits), that shows a progress indicator
// while the request runs. Room for one line of messages is kept above the buttons: a one-line error or
// a field's message moves no button, and a longer one grows the dialog downwards; the fields and the
// error line scroll when the window is too short for them. A subclass adds its fields and supplies its
// validation and its request; the dialog is accepted when the request succeeds, and a failure stays in
// it as the failure prefix followed by the error. "Cancel" finishes
// the dialog with `Cancelled`, so that callers can tell it from a dismissal (Rejected). While the
// request runs the dialog stays open: "Cancel" is disabled, and a DialogHold keeps Esc and the window's
// close button from closing it.
class FormDialog : public QDialog {
    Q_OBJECT

public:
    enum Outcome { Cancelled = 2 };

    // A closed dialog's result as its caller reads it: true saved, false cancelled, nullopt dismissed.
    static std::optional<bool> savedOrCancelled(int result);
    // Shows `dialog` (deleted when it closes) and completes with savedOrCancelled of its result.
    static QCoro::Task<std::optional<bool>> showForOutcome(FormDialog* dialog);

    // What a request answered: a refusal shown in the dialog, or success with the value it produced.
    struct Reply {
        QVariant value;
        std::optional<QString> refusal;
        // The user stepped back from a later step of the request (a review): the dialog stays open as it
        // was, with nothing shown.
        bool keptOpen = false;

        static Reply refused(QString text) { return Reply{QVariant(), std::move(text)}; }
        static Reply keepOpen() { return Reply{QVariant(), std::nullopt, true}; }
    };

    bool isBusy() const { return busy_; }
    // The value of the request that accepted the dialog (invalid until then, or when it produced none).
    const QVariant& answer() const { return answer_; }
    QPushButton* actionButton() const;
    QPushButton* cancelButton() const { return cancel_; }

signals:
    // The request started (true) or ended (false).
    void busyChanged(bool busy);

protected:
    FormDialog(
        const QString& title, const QString& actionLabel, QString failurePrefix, int fieldWidth, QWidget* parent);

    // Appends a field (or any widget) to the field column, above the error line. Tab leaves its multi-line
    // texts as it leaves a one-line field.
    void addField(QWidget* field);
    QWidget* fieldColumn() const { return column_; }

    // The action button's text while the request runs, in place of its progress indicator.
    void setBusyLabel(const QString& label);
    // For a form whose request itself stops once the dialog is gone: Esc and the window's close button
    // close the dialog also while the request runs ("Cancel" stays disabled then).
    void setClosableWhileBusy(bool closable) { closableWhileBusy_ = closable; }
    // Shows a failure of the request; by default in the error line under the fields.
    virtual void showFailure(const QString& text);
    // Takes a shown failure away once the fields it was about changed.
    void clearFailure();

    // Checks the fields before anything is sent; false stops the submission. A failed check shows its
    // message at its field, and the first such field takes the focus (FieldChecks does both).
    virtual bool validate() = 0;
    // The dialog's request. It reads the fields before it awaits anything and touches the dialog no
    // more after that (the dialog may be gone when the answer comes): what it learns travels back in
    // the reply. A failure thrown is shown after the failure prefix; a refusal is shown as it is; both
    // keep the dialog open. Success accepts the dialog with the reply's value as its answer().
    virtual QCoro::Task<Reply> request() = 0;

private:
    QCoro::Task<void> submit();
    void setBusy(bool busy);

    QString failurePrefix_;
    QScrollArea* scroll_;
    QWidget* column_;
    QVBoxLayout* fields_;
    SelectableText* error_;
    QPushButton* cancel_;
    BusyButton* action_;
    bool busy_ = false;
    bool closableWhileBusy_ = false;
    DialogHold open_;
    QVariant answer_;
};
