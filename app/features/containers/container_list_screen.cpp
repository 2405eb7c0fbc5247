#include "features/containers/container_list_screen.h"

#include "widgets/app_bar.h"

#include <QVBoxLayout>

ContainerListScreen::ContainerListScreen(ApiClient* client, bool isAdmin, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , isAdmin_(isAdmin)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(this, QStringLiteral("Container Management")));
    layout->addStretch(1);
}
