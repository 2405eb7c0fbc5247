#include "features/shell/host_terminal_page.h"

#include "features/containers/container_terminal_screen.h"
#include "widgets/app_bar.h"
#include "widgets/flush_column.h"

#include <QVBoxLayout>

HostTerminalPage::HostTerminalPage(ApiClient* client, const Server& server, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = flushColumn(this);
    layout->addWidget(new AppBar(this, QStringLiteral("Host terminal · ") + server.name, true));
    terminal_ = new ContainerTerminalScreen(client, server.id, QString(), server.name, true, this);
    layout->addWidget(terminal_, 1);
    // The navigator focuses a page it shows: typing goes to the terminal's input, not to Back.
    setFocusProxy(terminal_);
}
