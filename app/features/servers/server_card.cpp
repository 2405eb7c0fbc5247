/*
 * Builds a server card from child widgets: a title row with an elided name, a status pill and,
 * when a remove action is given, a menu button; then host and platform, three usage meters or a
 * placeholder, and a footer with the last report and a Deploy button. The status is computed once
 * from the server and now, and it drives the pill, the menu's failed flag and whether the meters
 * show as stale. Clicks call the Actions callbacks, and an empty callback is skipped.
 */
#include "features/servers/server_card.h"

#include "features/servers/server_menu_button.h"
#include "features/servers/usage_meter.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/ellipsis_label.h"
#include "widgets/formatting.h"
#include "widgets/status_helpers.h"
#include "widgets/status_pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

ServerCard::ServerCard(Server server, Actions actions, QDateTime now, QWidget* parent)
    : QFrame(parent)
    , server_(std::move(server))
    , actions_(std::move(actions))
{
    const ColorScheme& c = AppTheme::current().colors;
    AppTheme::setRole(this, "card");
    setCursor(Qt::PointingHandCursor);
    const StatusResult status = serverStatus(server_, now);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(8);

    auto* title = new QHBoxLayout;
    title->setSpacing(0);
    auto* name = new EllipsisLabel(server_.name, this);
    AppText::apply(name, AppText::titleMedium());
    name->setToolTip(server_.name);
    title->addWidget(name, 1);
    title->addSpacing(8);
    pill_ = new StatusPill(status, this);
    title->addWidget(pill_);
    if (actions_.remove) {
        title->addSpacing(4);
        menu_ = new ServerMenuButton(status.tone == StatusTone::Failed, actions_.remove, true, this);
        title->addWidget(menu_);
    }
    layout->addLayout(title);

    QStringList host;
    if (!server_.hostname.isEmpty())
        host << server_.hostname;
    // The platform part is always added, so the host line is never empty; a hostname "web-1", os
    // "linux" and arch "amd64" give "web-1  ·  linux/amd64".
    host << server_.os + QStringLiteral("/") + server_.arch;
    auto* hostLine = new EllipsisLabel(host.join(QStringLiteral("  ·  ")), this);
    AppText::apply(hostLine, AppText::mono());
    hostLine->setObjectName(QStringLiteral("hostLine"));
    layout->addWidget(hostLine);
    layout->addSpacing(4);

    if (!server_.lastResources) {
        auto* none = AppText::label(QStringLiteral("No resource data yet"), AppText::bodySmall(), this);
        // Holds this row at 52 pixels at least, the same height the list delegate reserves for
        // usage.
        none->setMinimumHeight(52);
        layout->addWidget(none);
    } else {
        // Any tone other than Healthy marks the readings as stale.
        const bool stale = status.tone != StatusTone::Healthy;
        auto* meters = new QHBoxLayout;
        meters->setSpacing(12);
        const ResourceSnapshot& r = *server_.lastResources;
        meters->addWidget(new UsageMeter(QStringLiteral("CPU"), r.cpuPercent, stale, this), 1);
        meters->addWidget(new UsageMeter(QStringLiteral("Memory"), r.memPercent, stale, this), 1);
        meters->addWidget(new UsageMeter(QStringLiteral("Disk"), r.diskPercent, stale, this), 1);
        layout->addLayout(meters);
    }

    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    const QString seen = server_.lastHeartbeatAt ? QStringLiteral("Seen ") + formatAgo(*server_.lastHeartbeatAt, now)
                                                 : QStringLiteral("Never reported");
    auto* seenLabel = new EllipsisLabel(seen, this);
    AppText::apply(seenLabel, AppText::bodySmall().withColor(AppColors::muted()));
    footer->addWidget(seenLabel, 1);
    auto* deploy = new QPushButton(
        AppIcons::icon(AppIcons::Ref("rocket_launch"), c.onSecondaryContainer), QStringLiteral("Deploy"), this);
    deploy->setIconSize(QSize(16, 16));
    AppTheme::setRole(deploy, "tonal");
    deploy->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 12px; min-height: 0px; border-radius: 14px; }"));
    deploy->setCursor(Qt::PointingHandCursor);
    // The callback is copied before it is called, so a callback that destroys this card does not
    // run out of a destroyed object.
    connect(deploy, &QPushButton::clicked, this, [this] {
        if (const auto run = actions_.deploy)
            run();
    });
    footer->addWidget(deploy);
    layout->addLayout(footer);
}

QList<UsageMeter*> ServerCard::meters() const
{
    return findChildren<UsageMeter*>();
}

void ServerCard::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must land inside the card, so a press dragged off before release opens nothing;
    // other buttons, and releases outside the card, go on to QFrame.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        if (const auto open = actions_.open)
            open();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}
