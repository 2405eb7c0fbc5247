/*
 * Returns without opening anything when the id is blank or `from` sits under no page navigator;
 * otherwise it builds a status screen from the arguments, pushes it and awaits that push.
 */
#include "features/deployments/open_deployment_status.h"

#include "features/deployments/deployment_status_screen.h"
#include "widgets/page_navigator.h"

QCoro::Task<void> openDeploymentStatus(QWidget* from, ApiClient* client, QString deploymentId, QStringList serviceNames,
    std::optional<QString> composeFileId, bool manage)
{
    if (deploymentId.trimmed().isEmpty())
        co_return;
    PageNavigator* navigator = PageNavigator::of(from);
    if (!navigator)
        co_return;
    co_await navigator->push(new DeploymentStatusScreen(
        client, std::move(deploymentId), std::move(serviceNames), std::move(composeFileId), manage));
}
