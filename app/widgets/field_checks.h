#pragma once
#include <QLabel>
#include <QLayout>
#include <QList>
#include <QPointer>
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
    FieldChecks() = default;
    ~FieldChecks();
    FieldChecks(const FieldChecks&) = delete;
    FieldChecks& operator=(const FieldChecks&) = delete;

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
    // The form's window is laid out once, when every message of the check is set: one hidden while
    // another shows must not, in between, have the window ask for room for both.
    void holdLayout(QWidget* field);
    void releaseLayout() const;

    QList<Failed> failed_;
    mutable QPointer<QLayout> held_;
    // The fields whose message was set, to measure afresh when the window is laid out.
    mutable QList<QPointer<QWidget>> changed_;
};
