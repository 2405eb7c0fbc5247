#include "features/deployments/deployment_status_screen.h"

#include "widgets/app_bar.h"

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
    layout->addWidget(new AppBar(this, QStringLiteral("Deployment ") + deploymentId_, true));
    layout->addStretch(1);
}
