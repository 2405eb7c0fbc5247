#include "features/deployments/catalog_screen.h"

#include "widgets/app_bar.h"

#include <QVBoxLayout>

CatalogScreen::CatalogScreen(ApiClient* client, QString serverId, QString serverName, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , serverId_(std::move(serverId))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBar(this, QStringLiteral("Deploy to ") + serverName, true));
    layout->addStretch(1);
}
