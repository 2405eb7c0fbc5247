#include "features/containers/container_terminal_screen.h"

#include <QLabel>
#include <QVBoxLayout>

ContainerTerminalScreen::ContainerTerminalScreen(
    ApiClient* client, QString serverId, QString containerId, QString displayName, bool hostShell, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , serverId_(std::move(serverId))
    , containerId_(std::move(containerId))
    , displayName_(std::move(displayName))
    , hostShell_(hostShell)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(
        hostShell_ ? QStringLiteral("Host shell on ") + displayName_ : QStringLiteral("Terminal of ") + displayName_,
        this);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}
