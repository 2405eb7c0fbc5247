#pragma once
#include <QCoroTask>
#include <QDialog>
#include <optional>

class BusyButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The frame of a small form dialog: a title, a column of fields, a red error line, "Cancel" and a
// filled action button that shows a progress indicator while the request runs. A subclass adds its
// fields and supplies its validation and its request; the dialog is accepted when the request
// succeeds, and a failure stays in it as the failure prefix followed by the error. "Cancel" finishes
// the dialog with `Cancelled`, so that callers can tell it from a dismissal (Rejected).
class FormDialog : public QDialog {
    Q_OBJECT

public:
    enum Outcome { Cancelled = 2 };

    bool isBusy() const { return busy_; }

protected:
    FormDialog(
        const QString& title, const QString& actionLabel, QString failurePrefix, int fieldWidth, QWidget* parent);

    // Appends a field (or any widget) to the field column, above the error line.
    void addField(QWidget* field);
    // Enter in `edit` submits the form.
    void submitOnEnter(QLineEdit* edit);
    QWidget* fieldColumn() const { return column_; }

    // Shows the fields' own messages; false stops the submission.
    virtual bool validate() = 0;
    // The dialog's request; a failure is shown, success accepts the dialog.
    virtual QCoro::Task<void> request() = 0;
    // Called by request() for an answer that refuses the change: `text` is shown as it is (without the
    // failure prefix) and the dialog stays open.
    void refuse(const QString& text) { refusal_ = text; }

private:
    QCoro::Task<void> submit();
    void setBusy(bool busy);

    QString failurePrefix_;
    QWidget* column_;
    QVBoxLayout* fields_;
    QLabel* error_;
    QPushButton* cancel_;
    BusyButton* action_;
    bool busy_ = false;
    std::optional<QString> refusal_;
};
