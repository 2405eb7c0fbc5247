/*
 * Builds one account row on ListRow: a lettered avatar, the e-mail as the title, the subtitle
 * line, and a menu whose entries call the Actions callbacks supplied by the list. The role entries
 * offer only a role the user does not already have, and Delete is disabled on the signed-in user's
 * own row.
 */
#include "features/users/user_row.h"

#include "theme/app_icons.h"
#include "theme/app_theme.h"

#include <QLabel>
#include <QMenu>
#include <QToolButton>

UserRow::UserRow(AppUser user, bool isSelf, Actions actions, QWidget* parent)
    : ListRow(user.email, parent)
    , user_(std::move(user))
{
    const ColorScheme& c = AppTheme::current().colors;
    auto* avatar = new QLabel(initial(user_.email), this);
    avatar->setObjectName(QStringLiteral("avatar"));
    avatar->setFixedSize(40, 40);
    avatar->setAlignment(Qt::AlignCenter);
    // A radius of 20 on the 40-pixel square makes the avatar round. Its colours are read from the
    // theme when the row is built and are then fixed in the stylesheet.
    avatar->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 20px; font-size: 16px;")
                              .arg(c.primaryContainer.name(), c.onPrimaryContainer.name()));
    setLeading(avatar);
    addLine(subtitle(user_, isSelf));

    menuButton_ = new QToolButton(this);
    menuButton_->setObjectName(QStringLiteral("userMenu"));
    menuButton_->setIcon(AppIcons::icon(AppIcons::Ref("more_vert"), c.onSurfaceVariant));
    menuButton_->setIconSize(QSize(20, 20));
    menuButton_->setToolTip(QStringLiteral("Show menu"));
    menuButton_->setAccessibleName(QStringLiteral("Show menu"));
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(menuButton_);
    // A role that is neither "admin" nor "viewer" gets both entries.
    if (user_.role != QLatin1String("admin"))
        connect(menu->addAction(QStringLiteral("Make admin")), &QAction::triggered, this,
            [f = actions.changeRole] { f(QStringLiteral("admin")); });
    if (user_.role != QLatin1String("viewer"))
        connect(menu->addAction(QStringLiteral("Make viewer")), &QAction::triggered, this,
            [f = actions.changeRole] { f(QStringLiteral("viewer")); });
    connect(menu->addAction(QStringLiteral("Reset password")), &QAction::triggered, this, actions.resetPassword);
    QAction* remove = menu->addAction(QStringLiteral("Delete"));
    // On one's own row Delete stays in the menu but cannot be chosen.
    remove->setEnabled(!isSelf);
    connect(remove, &QAction::triggered, this, actions.remove);
    menuButton_->setMenu(menu);
    addTrailing(menuButton_);
}

QString UserRow::subtitle(const AppUser& user, bool isSelf)
{
    // Any role other than exactly "admin" shows as Viewer.
    QStringList parts{user.role == QLatin1String("admin") ? QStringLiteral("Admin") : QStringLiteral("Viewer")};
    if (isSelf)
        parts << QStringLiteral("you");
    // The date is taken after conversion to local time, so a timestamp near midnight in another
    // zone can show as the previous or the next day.
    parts << QStringLiteral("joined ") + user.createdAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
    return parts.join(QStringLiteral("  ·  "));
}

QString UserRow::initial(const QString& email)
{
    // left(1) takes one UTF-16 unit; for example "anna" gives "A".
    return email.isEmpty() ? QStringLiteral("?") : email.left(1).toUpper();
}
