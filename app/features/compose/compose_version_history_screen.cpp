#include "features/compose/compose_version_history_screen.h"

#include "widgets/app_bar.h"

#include <QVBoxLayout>

ComposeVersionHistoryScreen::ComposeVersionHistoryScreen(ApiClient* client, ComposeFile file, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , file_(std::move(file))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBar(this, QStringLiteral("Version history"), true));
    layout->addStretch(1);
}
