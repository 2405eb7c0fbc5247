#include "features/deployments/catalog_screen.h"

#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/page_navigator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

CatalogScreen::CatalogScreen(ApiClient* client, QString serverId, QString serverName, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , serverId_(std::move(serverId))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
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
    bar->addWidget(AppText::label(QStringLiteral("Deploy to ") + serverName, AppText::titleLarge(), appBar), 1);
    layout->addWidget(appBar);
    layout->addStretch(1);
}
