#pragma once
#include "widgets/form_dialog.h"

class ApiClient;
class QComboBox;
class TextField;

// Creates an account with an e-mail, a password and a role (Viewer at first). Accepted after the
// user was created, rejected when cancelled; a failure stays in the dialog as red text.
class AddUserDialog : public FormDialog {
    Q_OBJECT

public:
    explicit AddUserDialog(ApiClient* client, QWidget* parent = nullptr);

protected:
    bool validate() override;
    QCoro::Task<Reply> request() override;

private:
    ApiClient* client_;
    TextField* email_;
    TextField* password_;
    QComboBox* role_;
};
