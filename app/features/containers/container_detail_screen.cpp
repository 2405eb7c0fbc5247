#include "features/containers/container_detail_screen.h"

#include "widgets/app_bar.h"

#include <QVBoxLayout>

ContainerDetailScreen::ContainerDetailScreen(ApiClient* client, QString serverId, QString serverName,
    ContainerInfo container, bool isAdmin, int initialTab, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , serverId_(std::move(serverId))
    , serverName_(std::move(serverName))
    , container_(std::move(container))
    , isAdmin_(isAdmin)
    , initialTab_(initialTab)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBar(this, container_.name, true));
    layout->addStretch(1);
}
