#pragma once
#include <QCoroTask>
#include <QDialog>

class ApiClient;
class BusyButton;
class QLabel;
class QPushButton;
class TextField;

// Changes the signed-in user's own password. Accepted after the change succeeded, rejected when
// cancelled; a failure stays in the dialog as red text.
class ChangePasswordDialog : public QDialog {
    Q_OBJECT

public:
    explicit ChangePasswordDialog(ApiClient* client, QWidget* parent = nullptr);

private:
    QCoro::Task<void> submit();
    void setBusy(bool busy);

    ApiClient* client_;
    TextField* current_;
    TextField* next_;
    QLabel* error_;
    QPushButton* cancel_;
    BusyButton* change_;
    bool busy_ = false;
};
