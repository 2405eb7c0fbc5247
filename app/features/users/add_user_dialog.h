#pragma once
#include <QCoroTask>
#include <QDialog>

class ApiClient;
class BusyButton;
class QComboBox;
class QLabel;
class QPushButton;
class TextField;

// Creates an account with an e-mail, a password and a role (Viewer at first). Accepted after the
// user was created, rejected when cancelled; a failure stays in the dialog as red text.
class AddUserDialog : public QDialog {
    Q_OBJECT

public:
    explicit AddUserDialog(ApiClient* client, QWidget* parent = nullptr);

private:
    QCoro::Task<void> submit();
    void setBusy(bool busy);

    ApiClient* client_;
    TextField* email_;
    TextField* password_;
    QComboBox* role_;
    QLabel* error_;
    QPushButton* cancel_;
    BusyButton* create_;
    bool busy_ = false;
};
