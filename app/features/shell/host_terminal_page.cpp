#include "features/shell/host_terminal_page.h"

#include "features/containers/container_terminal_screen.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/page_navigator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

HostTerminalPage::HostTerminalPage(ApiClient* client, const Server& server, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* appBar = new QFrame(this);
    AppTheme::setRole(appBar, "appBar");
    appBar->setFixedHeight(56);
    auto* bar = new QHBoxLayout(appBar);
    bar->setContentsMargins(4, 0, 16, 0);
    auto* back = new QToolButton(appBar);
    back->setIcon(AppIcons::icon(AppIcons::Ref("arrow_back"), AppTheme::current().colors.onSurface));
    back->setIconSize(QSize(24, 24));
    back->setToolTip(QStringLiteral("Back"));
    connect(back, &QToolButton::clicked, this, [this] {
        if (PageNavigator* navigator = PageNavigator::of(this))
            navigator->pop();
    });
    bar->addWidget(back);
    auto* title = AppText::label(QStringLiteral("Host terminal · ") + server.name, AppText::titleLarge(), appBar);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(title, 1);
    layout->addWidget(appBar);
    terminal_ = new ContainerTerminalScreen(client, server.id, QString(), server.name, true, this);
    layout->addWidget(terminal_, 1);
}
