#pragma once
#include "models/json.h"
#include "widgets/dialog_foot.h"
#include "widgets/form_dialog.h"

#include <QStringList>
#include <functional>

class QComboBox;
class QLineEdit;
class QVBoxLayout;

// The frame of the Kubernetes forms that change a cluster after a dry run: a scrolled 480-wide column
// of labelled fields, "Cancel" and the filled action button, which reads its busy label while the form
// runs the dry run, the review over the form and the change. Nothing is checked in the form: the dry
// run checks everything, and a failure shows in a snack bar over the form, which stays as it was, as it
// does after "Back" on the review. Closing the form during the dry run changes nothing; while the change
// itself runs, Esc and the window's close button wait for its answer.
class DryRunFormDialog : public FormDialog {
    Q_OBJECT

protected:
    // `onApplied` runs after a successful change, even when the form has been closed meanwhile.
    DryRunFormDialog(const QString& title, const QString& actionLabel, const QString& busyLabel,
        std::function<void()> onApplied, QWidget* parent);

    // The change the form's current values ask for.
    struct Change {
        // Sends the change, as a dry run or for real.
        std::function<QCoro::Task<Json>(bool dryRun)> send;
        // The review's title and text for the dry run's answer, and its yes button.
        QString reviewTitle;
        std::function<QString(const Json& answer)> reviewText;
        QString applyLabel;
        // What applying does: Irreversible when it replaces something running, so that the review's default
        // is "Back" and applying takes a deliberate press.
        FootAction effect = FootAction::Confirms;
    };
    virtual Change change() const = 0;

    // The plain text form of "placements" in a dry run's "schedule", or "{}" without one (throws a type
    // error for a "schedule" that is not an object).
    static QString estimatedPlacement(const Json& answer);

    // A label above the next field.
    void label(const QString& text);
    // A labelled one-line field, named after its label.
    QLineEdit* line(const QString& text, const QString& value);
    // The "Namespace" choice: the namespaces, and the chosen one appended when it is not among them.
    QComboBox* namespaceChoice(QStringList namespaces, const QString& chosen);
    // The choice "GPU resource (optional)": `none` first, then each resource with itself as its data.
    QComboBox* gpuChoice(const QString& none, const QStringList& resources);
    // Appends a widget to the column, `spaceBefore` below the one above it.
    void addToColumn(QWidget* widget, int spaceBefore = 0);
    // A hidden "GPU count" field: not shown, but its value still goes into the request.
    QLineEdit* hiddenGpuCount(const QString& value);
    QWidget* fieldsWidget() const { return fields_; }

private:
    bool validate() override { return true; }
    QCoro::Task<Reply> request() override;
    void showFailure(const QString& text) override;

    std::function<void()> onApplied_;
    QWidget* fields_;
    QVBoxLayout* column_;
};
