#pragma once
#include "widgets/dialog_foot.h"

#include <QDialog>

class QPushButton;

// A yes-or-no question: "Cancel" (or the label set instead) rejects, the action accepts, and dismissing
// counts as no. `action` gives the action's colour and whether Return runs it (see FootAction).
class ConfirmDialog : public QDialog {
    Q_OBJECT

public:
    ConfirmDialog(const QString& title, const QString& text, const QString& confirmLabel, FootAction action,
        QWidget* parent = nullptr);

    // Names the rejecting button otherwise, e.g. "Back" where declining returns to a form.
    void setCancelLabel(const QString& label);

private:
    QPushButton* cancel_;
};
