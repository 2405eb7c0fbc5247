#pragma once
#include "models/session.h"

#include <QCoroTask>
#include <QDialog>

class ApiClient;
class BusyButton;
class QLabel;
class QPushButton;
class TextField;

// Sets a new password for another user. Accepted after the reset succeeded, rejected when
// cancelled; a failure stays in the dialog as red text.
class ResetPasswordDialog : public QDialog {
    Q_OBJECT

public:
    ResetPasswordDialog(ApiClient* client, AppUser user, QWidget* parent = nullptr);

private:
    QCoro::Task<void> submit();
    void setBusy(bool busy);

    ApiClient* client_;
    AppUser user_;
    TextField* password_;
    QLabel* error_;
    QPushButton* cancel_;
    BusyButton* reset_;
    bool busy_ = false;
};
