#pragma once
#include "models/session.h"
#include "widgets/load_slot.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class ApiClient;
class QStackedWidget;
class QVBoxLayout;
class UserRow;

// The Users module: every account with its role, and for each one a role change, a password
// reset and deletion; "Add user" creates accounts.
class UserListScreen : public QWidget {
    Q_OBJECT

public:
    UserListScreen(ApiClient* client, QString currentUserId, QWidget* parent = nullptr);

    QList<UserRow*> rows() const;

private:
    // Reloads the list and shows the outcome (rows or the error state); false when this load
    // failed. It raises nothing: a caller's own action is reported apart from the list.
    QCoro::Task<bool> reload();
    void refresh();
    // Reloads after a change that went through; `notListed` tells when the list then fails to load.
    QCoro::Task<void> reloadAfterChange(QString notListed);
    QCoro::Task<void> changeRole(AppUser user, QString role);
    QCoro::Task<void> remove(AppUser user);
    QCoro::Task<void> resetPassword(AppUser user);
    QCoro::Task<void> addUser();
    void showUsers(const QList<AppUser>& users);

    ApiClient* client_;
    QString currentUserId_;
    // A reload after a change replaces the one before it.
    LoadSlot slot_{LoadWinner::NewestStarted};
    QStackedWidget* body_;
    QWidget* loading_;
    QWidget* error_ = nullptr;
    QWidget* list_;
    QVBoxLayout* rowsLayout_;
};
