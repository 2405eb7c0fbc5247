/*
 * Builds the account button: a face of avatar and elided e-mail laid out inside the tool button,
 * and an instant-popup menu whose two actions re-emit as changePasswordRequested and
 * logoutRequested. setExtended switches between the wide face and an avatar-only one and
 * recomputes the minimum width for each.
 */
#include "features/shell/account_menu.h"

#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/plain_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

AccountMenu::AccountMenu(std::optional<QString> email, QWidget* parent)
    : QToolButton(parent)
    , fullEmail_(email.value_or(QString()))
{
    const ColorScheme& c = AppTheme::current().colors;
    setObjectName(QStringLiteral("accountMenu"));
    setToolTip(QStringLiteral("Account"));
    setAccessibleName(QStringLiteral("Account"));
    setPopupMode(QToolButton::InstantPopup);
    setMinimumHeight(44);

    auto* face = new QHBoxLayout(this);
    face->setContentsMargins(16, 0, 16, 0);
    face->setSpacing(8);
    auto* avatar = new QLabel(this);
    avatar->setFixedSize(28, 28);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setPixmap(AppIcons::pixmap(AppIcons::Ref("person"), c.onPrimaryContainer, 16, devicePixelRatioF()));
    avatar->setStyleSheet(QStringLiteral("background: %1; border-radius: 14px;").arg(c.primaryContainer.name()));
    // The face labels let mouse events pass through, so a press anywhere on the button opens the
    // menu.
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    email_ = AppText::label(fullEmail_, AppText::bodySmall(), this);
    email_->setToolTip(plainToolTip(fullEmail_));
    email_->setMaximumWidth(140);
    email_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The ignored horizontal policy lets the label take whatever width the layout gives, up to 140
    // pixels.
    email_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    face->addWidget(avatar);
    face->addWidget(email_, 1);

    auto* menu = new QMenu(this);
    menu->setStyleSheet(QStringLiteral("QMenu::item { padding: 14px 24px; }"));
    if (email) {
        QAction* who = menu->addAction(plainMenuText(*email));
        // Disabled so the e-mail shows as a heading that cannot be chosen.
        who->setEnabled(false);
    }
    connect(menu->addAction(QStringLiteral("Change password")), &QAction::triggered, this,
        &AccountMenu::changePasswordRequested);
    connect(menu->addAction(QStringLiteral("Log out")), &QAction::triggered, this, &AccountMenu::logoutRequested);
    setMenu(menu);
    // Hides the menu arrow so only the avatar and e-mail show.
    setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    setExtended(true);
}

void AccountMenu::setExtended(bool extended)
{
    email_->setVisible(extended);
    // Collapsed, the 22-pixel margins centre the 28-pixel avatar in the 72-pixel minimum width: 22
    // + 28 + 22 = 72.
    layout()->setContentsMargins(extended ? 16 : 22, 0, extended ? 16 : 22, 0);
    if (extended) {
        const QFontMetrics metrics(email_->font());
        email_->setText(metrics.elidedText(fullEmail_, Qt::ElideRight, 140));
        // Left margin, avatar, spacing, text and right margin: an elided e-mail 100 pixels wide
        // gives 16 + 28 + 8 + 100 + 16 = 168.
        setMinimumWidth(16 + 28 + 8 + qMin(140, metrics.horizontalAdvance(email_->text())) + 16);
    } else {
        setMinimumWidth(72);
    }
}
