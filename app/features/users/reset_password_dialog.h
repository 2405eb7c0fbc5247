#pragma once
#include "models/session.h"
#include "widgets/form_dialog.h"

class ApiClient;
class TextField;

// Sets a new password for another user. Accepted after the reset succeeded, rejected when
// cancelled; a failure stays in the dialog as red text.
class ResetPasswordDialog : public FormDialog {
    Q_OBJECT

public:
    ResetPasswordDialog(ApiClient* client, AppUser user, QWidget* parent = nullptr);

protected:
    bool validate() override;
    QCoro::Task<Reply> request() override;

private:
    ApiClient* client_;
    AppUser user_;
    TextField* password_;
};
