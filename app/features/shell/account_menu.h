#pragma once
#include <QString>
#include <QToolButton>
#include <optional>

class QLabel;

// The rail's account button: avatar and e-mail (avatar alone when collapsed); its menu shows the
// e-mail when known, "Change password" and "Log out".
class AccountMenu : public QToolButton {
    Q_OBJECT

public:
    explicit AccountMenu(std::optional<QString> email, QWidget* parent = nullptr);

    void setExtended(bool extended);

signals:
    void changePasswordRequested();
    void logoutRequested();

private:
    QString fullEmail_;
    QLabel* email_;
};
