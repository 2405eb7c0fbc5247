#pragma once
#include <QDialog>

class QLineEdit;

// Asks for an administrator's password before login is required on this computer. Accepted with
// the typed password (possibly empty); Cancel or dismissing rejects it.
class RequireLoginDialog : public QDialog {
    Q_OBJECT

public:
    explicit RequireLoginDialog(QWidget* parent = nullptr);

    QString password() const;

private:
    QLineEdit* password_;
};
