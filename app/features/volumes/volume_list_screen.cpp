#include "features/volumes/volume_list_screen.h"

#include "widgets/app_bar.h"

#include <QVBoxLayout>

VolumeListScreen::VolumeListScreen(ApiClient* client, bool isAdmin, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , isAdmin_(isAdmin)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(this, QStringLiteral("Volumes")));
    layout->addStretch(1);
}
