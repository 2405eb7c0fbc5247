#pragma once
#include <QLabel>
#include <QList>
#include <optional>

class TextField;

// A field's own message in red under a control that shows none itself (a drop-down, a list of chips):
// hidden while there is none. ServerPicker::labelled puts one under every drop-down it labels.
class FieldMessage : public QLabel {
    Q_OBJECT

public:
    // The message of `field`, shown under it in `parent`'s layout by the caller.
    FieldMessage(QWidget* field, QWidget* parent);

    // The message put under `field` (by ServerPicker::labelled, or made for it), or null.
    static FieldMessage* of(const QWidget* field);

    QWidget* field() const { return field_; }
    // Shows `message`, or hides the line when there is none.
    void setMessage(const std::optional<QString>& message);
    std::optional<QString> message() const;

private:
    QWidget* field_;
};

// The checks a form runs before it sends anything. Each failed check shows its message at its field;
// when one failed, the field that failed highest in the form (the leftmost of a row) takes the focus and
// comes into view with its message, also when the user pressed the action at the far end of a long form.
//
//     FieldChecks checks;
//     checks.check(name_, name_->text().isEmpty() ? std::optional(tr("Required")) : std::nullopt);
//     return checks.done();
class FieldChecks {
public:
    // Sets `field`'s message (none clears it) and notes whether its check passed.
    bool check(TextField* field, const std::optional<QString>& message);
    bool check(FieldMessage* message, const std::optional<QString>& text);
    // Notes a check of a field that shows its message itself: `shown` is what comes into view (the field
    // with its message), `focus` the control that takes the focus.
    bool note(bool passed, QWidget* shown, QWidget* focus);

    bool passed() const { return failed_.isEmpty(); }
    // True when every check passed; otherwise the first field that failed takes the focus and comes
    // into view.
    bool done() const;

    // Takes the user to a field whose message shows elsewhere (over the page, in a line beside it):
    // `shown` comes into view and `focus` takes the focus.
    static void goTo(QWidget* shown, QWidget* focus);

private:
    struct Failed {
        QWidget* shown;
        QWidget* focus;
    };
    QList<Failed> failed_;
};
