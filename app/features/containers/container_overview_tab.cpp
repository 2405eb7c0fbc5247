/*
 * Builds the container page's Overview tab once, in the constructor, from a snapshot of the
 * container record and its server; nothing rebuilds it later. A scrolling page stacks, in order, a
 * notice when the container has a deployment, a warning banner when the server's status tone is
 * Failed, a status row, and label/value sections made by the container_detail_rows helpers. Being
 * disconnected also changes the status row, because the stored state may be stale. The inspection
 * panel goes last and is reached through inspected(). The static uptime takes `now` as a parameter
 * so its result can be checked against a fixed time.
 */
#include "features/containers/container_overview_tab.h"

#include "features/containers/container_detail_rows.h"
#include "features/containers/container_inspected_panel.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/formatting.h"
#include "widgets/notice_banner.h"
#include "widgets/status_helpers.h"
#include "widgets/status_pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ContainerOverviewTab::ContainerOverviewTab(const ContainerInfo& container, const QString& serverName,
    const std::optional<Server>& server, bool isAdmin, QWidget* parent)
    : QScrollArea(parent)
{
    using namespace container_detail_rows;
    setObjectName(QStringLiteral("overview"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 32);
    column->setSpacing(4);

    if (container.deploymentId) {
        auto* card = new QFrame(page);
        AppTheme::setRole(card, "card");
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(12, 12, 12, 12);
        auto* icon = new QLabel(card);
        // The icon is coloured from the parent's palette when a parent is given, otherwise from
        // the tab's own.
        const QWidget* shown = parent ? parent : this;
        icon->setPixmap(AppIcons::pixmap(AppIcons::Ref("info"), shown->palette().color(QPalette::WindowText), 20));
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(AppText::selectableLabel(
                           QStringLiteral("This container belongs to a deployed stack. Lifecycle actions here "
                                          "act on the container directly and won't update the stack's desired "
                                          "configuration."),
                           AppText::bodyMedium(), card),
            1);
        column->addWidget(card);
        column->addSpacing(12);
    }

    // A missing server short-circuits to false, so the banner and the "Unknown" pill appear only
    // for a known server whose status tone is Failed.
    const bool disconnected = server && serverStatus(*server).tone == StatusTone::Failed;
    if (disconnected) {
        // With a heartbeat the text names how long ago the agent last reported, through formatAgo;
        // without one it says the state is unknown.
        const QString message = server->lastHeartbeatAt
            ? QStringLiteral("Its agent last reported ") + formatAgo(*server->lastHeartbeatAt)
                + QStringLiteral(". Details below are from that report and may be out of date; actions will fail "
                                 "until it reconnects.")
            : QStringLiteral("Its agent hasn't reported yet, so this container's current state is unknown.");
        auto* banner = new NoticeBanner(StatusTone::Warning, AppIcons::Ref("link_off"),
            serverName + QStringLiteral(" is disconnected"), message, {}, {}, page);
        banner->setObjectName(QStringLiteral("disconnectedBanner"));
        column->addWidget(banner);
        column->addSpacing(12);
    }

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    StatusPill* pill = nullptr;
    QLabel* statusText = nullptr;
    // The stored state may be out of date, so the pill shows a neutral "Unknown" and the text
    // gives the old state lowercased: a state labelled "Exited" reads "Was exited".
    if (disconnected) {
        pill = new StatusPill(QStringLiteral("Unknown"), StatusTone::Neutral, page);
        statusText = AppText::label(
            QStringLiteral("Was ") + containerStatus(container.state).label.toLower(), AppText::bodySmall(), page);
    } else {
        pill = new StatusPill(containerStatusDetailed(container.state, container.status), page);
        // The status line is shown only when it has text, and as plain text so the record's string
        // is never read as rich text.
        if (container.status && !container.status->isEmpty()) {
            statusText = AppText::label(*container.status, AppText::bodySmall(), page);
            statusText->setTextFormat(Qt::PlainText);
        }
    }
    pill->setObjectName(QStringLiteral("statusPill"));
    statusRow->addWidget(pill);
    if (statusText) {
        statusText->setObjectName(QStringLiteral("statusText"));
        statusRow->addWidget(statusText, 1);
    } else {
        // Without status text, a stretch keeps the pill at the left.
        statusRow->addStretch(1);
    }
    column->addLayout(statusRow);

    QList<DetailRow> overview{{"Container ID", container.containerId, true}, {"Server", serverName},
        {"Image", container.image.value_or(QStringLiteral("—"))}};
    if (container.imageId && !container.imageId->isEmpty())
        overview.append({"Image ID", *container.imageId, true});
    overview.append({"Created", exact(container.createdAt)});
    overview.append({"Uptime", uptime(container.createdAt)});
    addSection(column, page, QStringLiteral("Overview"), overview);

    QList<DetailRow> ports;
    for (const ContainerPort& p : container.ports) {
        const QString value = p.publicPort == 0
            ? QStringLiteral("not published")
            : (p.ip.isEmpty() ? QStringLiteral("0.0.0.0") : p.ip) + ":" + QString::number(p.publicPort);
        ports.append({QString::number(p.privatePort) + "/" + p.type, value});
    }
    // An empty section gets one placeholder row with no label, so its heading still appears with a
    // message under it.
    if (ports.isEmpty())
        ports.append({{}, QStringLiteral("No published ports")});
    addSection(column, page, QStringLiteral("Ports"), ports);

    QList<DetailRow> networks;
    for (const ContainerNetworkInfo& n : container.networks)
        networks.append({n.name, n.ipAddress.isEmpty() ? QStringLiteral("—") : n.ipAddress});
    if (networks.isEmpty())
        networks.append({{}, QStringLiteral("No networks")});
    addSection(column, page, QStringLiteral("Networks"), networks);

    QList<DetailRow> mounts;
    for (const ContainerMountInfo& m : container.mounts)
        mounts.append({m.name.isEmpty() ? m.source : m.name,
            m.destination + " (" + (m.readWrite ? QStringLiteral("rw") : QStringLiteral("ro")) + ")"});
    if (mounts.isEmpty())
        mounts.append({{}, QStringLiteral("No mounts")});
    addSection(column, page, QStringLiteral("Volumes / Mounts"), mounts);

    addHeading(column, page, QStringLiteral("Details"));
    // The panel is added empty here; isAdmin is passed to it.
    inspected_ = new ContainerInspectedPanel(isAdmin, page);
    column->addWidget(inspected_);
    column->addStretch(1);
    setWidget(page);
}

QString ContainerOverviewTab::uptime(const std::optional<Instant>& created, const QDateTime& now)
{
    if (!created)
        return QStringLiteral("—");
    // secsTo is clamped at 0, so a creation time later than `now` gives "0m". Integer division
    // truncates: 3 days 4 hours 10 minutes is 4570 minutes, 76 hours and 3 days, so "3d 4h", and
    // the minutes are dropped.
    const qint64 minutes = std::max<qint64>(0, created->secsTo(now)) / 60;
    const qint64 hours = minutes / 60;
    const qint64 days = hours / 24;
    if (days > 0)
        return QStringLiteral("%1d %2h").arg(days).arg(hours % 24);
    // 61 minutes gives 1 hour, so "1h 1m"; under an hour only the minutes show.
    if (hours > 0)
        return QStringLiteral("%1h %2m").arg(hours).arg(minutes % 60);
    return QStringLiteral("%1m").arg(minutes);
}
