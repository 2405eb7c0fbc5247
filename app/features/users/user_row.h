#pragma once
#include "models/session.h"
#include "widgets/list_row.h"

#include <functional>

class QToolButton;

// One account in the user list: avatar, e-mail, "Role  ·  you  ·  joined date" and its menu.
class UserRow : public ListRow {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(const QString& role)> changeRole;
        std::function<void()> resetPassword;
        std::function<void()> remove;
    };

    UserRow(AppUser user, bool isSelf, Actions actions, QWidget* parent = nullptr);

    const AppUser& user() const { return user_; }
    QToolButton* menuButton() const { return menuButton_; }

    // "Admin" or "Viewer", then "you" on one's own row, then "joined yyyy-MM-dd" in local time.
    static QString subtitle(const AppUser& user, bool isSelf);
    // The first character of the e-mail upper-cased, "?" for an empty e-mail.
    static QString initial(const QString& email);

private:
    AppUser user_;
    QToolButton* menuButton_;
};
