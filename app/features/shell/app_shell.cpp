#include "features/shell/app_shell.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AppShell::AppShell(ApiClient* client, std::function<void()> onLogout, bool localAccess,
                   std::function<void(bool)> onAccessModeChanged, QWidget* parent)
    : QWidget(parent), client_(client), onLogout_(std::move(onLogout)), localAccess_(localAccess),
      onAccessModeChanged_(std::move(onAccessModeChanged))
{
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    auto* label = new QLabel(localAccess_ ? QStringLiteral("Local access") : QStringLiteral("Signed in"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    if (!localAccess_) {
        auto* logout = new QPushButton(QStringLiteral("Log out"), this);
        connect(logout, &QPushButton::clicked, this, [this] {
            if (onLogout_)
                onLogout_();
        });
        layout->addWidget(logout, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
}
