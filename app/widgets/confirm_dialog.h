#pragma once
#include <QDialog>

// A yes-or-no question: "Cancel" rejects, the filled (red when destructive) action accepts, and
// dismissing counts as no.
class ConfirmDialog : public QDialog {
    Q_OBJECT

public:
    ConfirmDialog(const QString& title, const QString& text, const QString& confirmLabel, bool destructive,
                  QWidget* parent = nullptr);
};
