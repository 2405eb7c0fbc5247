#include "features/deployments/deployment_history_screen.h"

#include <QLabel>
#include <QVBoxLayout>

DeploymentHistoryScreen::DeploymentHistoryScreen(ApiClient* client, bool manage, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , manage_(manage)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("History"), this));
    layout->addStretch(1);
}
