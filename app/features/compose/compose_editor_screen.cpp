#include "features/compose/compose_editor_screen.h"

#include "widgets/app_bar.h"

#include <QVBoxLayout>

ComposeEditorScreen::ComposeEditorScreen(ApiClient* client, std::optional<ComposeFile> file, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , file_(std::move(file))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBar(this, file_ ? QStringLiteral("Edit Compose file") : QStringLiteral("New Compose file"), true));
    layout->addStretch(1);
}
