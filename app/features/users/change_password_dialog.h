#pragma once
#include "widgets/form_dialog.h"

class ApiClient;
class TextField;

// Changes the signed-in user's own password. Accepted after the change succeeded, rejected when
// cancelled; a failure stays in the dialog as red text.
class ChangePasswordDialog : public FormDialog {
    Q_OBJECT

public:
    explicit ChangePasswordDialog(ApiClient* client, QWidget* parent = nullptr);

protected:
    bool validate() override;
    QCoro::Task<Reply> request() override;

private:
    ApiClient* client_;
    TextField* current_;
    TextField* next_;
};
