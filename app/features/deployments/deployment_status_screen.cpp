#include "features/deployments/deployment_status_screen.h"

#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/page_navigator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

DeploymentStatusScreen::DeploymentStatusScreen(ApiClient* client, QString deploymentId, QStringList serviceNames,
    std::optional<QString> composeFileId, bool manage, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , deploymentId_(std::move(deploymentId))
    , serviceNames_(std::move(serviceNames))
    , composeFileId_(std::move(composeFileId))
    , manage_(manage)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* appBar = new QFrame(this);
    AppTheme::setRole(appBar, "appBar");
    appBar->setFixedHeight(56);
    auto* bar = new QHBoxLayout(appBar);
    bar->setContentsMargins(4, 0, 16, 0);
    auto* back = new QToolButton(appBar);
    back->setIcon(AppIcons::icon(AppIcons::Ref("arrow_back"), AppTheme::current().colors.onSurface));
    back->setIconSize(QSize(24, 24));
    back->setToolTip(QStringLiteral("Back"));
    connect(back, &QToolButton::clicked, this, [this] {
        if (PageNavigator* navigator = PageNavigator::of(this))
            navigator->pop();
    });
    bar->addWidget(back);
    bar->addWidget(AppText::label(QStringLiteral("Deployment ") + deploymentId_, AppText::titleLarge(), appBar), 1);
    layout->addWidget(appBar);
    layout->addStretch(1);
}
