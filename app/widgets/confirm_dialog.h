#pragma once
#include <QDialog>

class QPushButton;

// A yes-or-no question: "Cancel" (or the label set instead) rejects, the filled (red when destructive)
// action accepts, and dismissing counts as no.
class ConfirmDialog : public QDialog {
    Q_OBJECT

public:
    ConfirmDialog(const QString& title, const QString& text, const QString& confirmLabel, bool destructive,
        QWidget* parent = nullptr);

    // Names the rejecting button otherwise, e.g. "Back" where declining returns to a form.
    void setCancelLabel(const QString& label);

private:
    QPushButton* cancel_;
};
