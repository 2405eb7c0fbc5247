/*
 * Turns fleet container records into what the container list shows: a selection key, a status view
 * that depends on whether the container's server has failed, port texts for cards and tables,
 * groups for the group-by menu, action words and a field-by-field equality test. ContainerViewer
 * holds a server map and one instant and caches each server's judgement in judged_ on first use,
 * so a pass over many containers calls serverStatus once per server id. containerView builds a
 * throwaway viewer for a single container. groupContainers uses selectionKey to drop repeats
 * inside a group.
 */
#include "features/containers/container_view.h"

#include "widgets/formatting.h"
#include "widgets/status_helpers.h"

#include <QSet>
#include <algorithm>

// Example: server id "s1" and container id "c9" give "s1:c9", so equal container ids on two
// servers stay apart.
QString selectionKey(const FleetContainer& container)
{
    return container.serverId + QLatin1Char(':') + container.container.containerId;
}

ContainerView containerView(
    const FleetContainer& container, const QHash<QString, Server>& serversById, const QDateTime& now)
{
    // A fresh viewer starts with an empty cache, so each call judges the server again; a loop over
    // many containers should keep one ContainerViewer instead.
    return ContainerViewer(serversById, now)(container);
}

ContainerViewer::ContainerViewer(QHash<QString, Server> serversById, QDateTime now)
    : servers_(std::move(serversById))
    , now_(std::move(now))
{
}

ContainerView ContainerViewer::operator()(const FleetContainer& container) const
{
    // judged_ is mutable so this const operator can fill the cache; it is keyed by server id
    // alone, which holds because servers_ and now_ are set only by the constructor.
    auto judged = judged_.constFind(container.serverId);
    if (judged == judged_.constEnd()) {
        Disconnected d;
        const auto server = servers_.constFind(container.serverId);
        // A server id missing from servers_ is never judged failed, so its containers count as
        // connected.
        if (server != servers_.constEnd() && serverStatus(*server, now_).tone == StatusTone::Failed) {
            d.failed = true;
            // Without a heartbeat, ago stays empty, and that empty text is what selects the
            // "hasn't reported yet" detail below.
            if (server->lastHeartbeatAt)
                d.ago = formatAgo(*server->lastHeartbeatAt, now_);
        }
        judged = judged_.insert(container.serverId, d);
    }
    if (judged->failed) {
        // Otherwise the detail is "Was ", then the lowercased label containerStatus gives for the
        // last known state, " · " and the ago text.
        QString detail = judged->ago.isEmpty() ? QStringLiteral("Server hasn't reported yet")
                                               : QStringLiteral("Was ")
                + containerStatus(container.container.state).label.toLower() + QStringLiteral(" · ") + judged->ago;
        // On a failed server the row is not connected and shows a neutral "Unknown"; the last
        // known state appears only in the detail.
        return {std::move(detail), false, {QStringLiteral("Unknown"), StatusTone::Neutral}};
    }
    const std::optional<QString>& status = container.container.status;
    // An empty status string counts as none, so no blank detail is shown; containerStatusDetailed
    // still receives the status as given.
    return {status && !status->isEmpty() ? status : std::nullopt, true,
        containerStatusDetailed(container.container.state, status)};
}

namespace {

QString protocolOf(const ContainerPort& port)
{
    // An empty port type is shown as tcp.
    return port.type.isEmpty() ? QStringLiteral("tcp") : port.type;
}

} // namespace

QString cardPortsText(const ContainerInfo& container)
{
    QStringList parts;
    for (const ContainerPort& p : container.ports) {
        // A publicPort of 0 marks an unpublished port. Example: public 8080, private 80, type
        // "udp" give "8080:80/udp"; public 0, private 443, empty type give "443/tcp".
        if (p.publicPort != 0)
            parts.append(QStringLiteral("%1:%2/%3").arg(p.publicPort).arg(p.privatePort).arg(protocolOf(p)));
        else
            parts.append(QStringLiteral("%1/%2").arg(p.privatePort).arg(protocolOf(p)));
    }
    return parts.isEmpty() ? QStringLiteral("—") : parts.join(QStringLiteral(", "));
}

QString cardServerLine(const FleetContainer& container)
{
    const QString ports = cardPortsText(container.container);
    // Tests the port list, not the text, so a container without ports never shows the "—"
    // placeholder after its server name.
    return container.container.ports.isEmpty() ? container.serverName
                                               : container.serverName + QStringLiteral("  ·  ") + ports;
}

QStringList tablePortTexts(const ContainerInfo& container)
{
    QStringList texts;
    for (const ContainerPort& p : container.ports) {
        // Unlike the card text, a published port leaves out its protocol: public 8080, private 80
        // give "8080:80".
        if (p.publicPort != 0)
            texts.append(QStringLiteral("%1:%2").arg(p.publicPort).arg(p.privatePort));
        else
            texts.append(QStringLiteral("%1/%2").arg(p.privatePort).arg(protocolOf(p)));
    }
    return texts;
}

QString shortContainerId(const QString& id)
{
    // An id shorter than 12 characters comes back whole.
    return id.left(12);
}

const QStringList& groupByKeys()
{
    static const QStringList keys{QStringLiteral("none"), QStringLiteral("server"), QStringLiteral("application"),
        QStringLiteral("owner"), QStringLiteral("environment"), QStringLiteral("tag")};
    return keys;
}

QString groupByLabel(const QString& key)
{
    if (key == QLatin1String("application"))
        return QStringLiteral("Application");
    // Other keys capitalise their first character, e.g. "server" gives "Server"; an empty key is
    // returned as is, which also keeps at(0) off an empty string.
    return key.isEmpty() ? key : key.at(0).toUpper() + key.mid(1);
}

QList<ContainerGroup> groupContainers(const QList<FleetContainer>& list, const QString& key)
{
    // Only an absent value takes the fallback; a present but empty value becomes a group named "".
    auto orFallback = [](const std::optional<QString>& value, const char* fallback) {
        return value ? *value : QString::fromLatin1(fallback);
    };
    // indexOf maps a group name to its position in groups, and keysIn holds each group's selection
    // keys; addTo appends to groups and keysIn together, so one index serves both.
    QHash<QString, int> indexOf;
    QList<ContainerGroup> groups;
    QList<QSet<QString>> keysIn;
    auto addTo = [&](const QString& name, const FleetContainer& c) {
        auto it = indexOf.constFind(name);
        int i;
        if (it == indexOf.constEnd()) {
            i = int(groups.size());
            indexOf.insert(name, i);
            groups.append(ContainerGroup{name, {}});
            keysIn.append(QSet<QString>());
        } else {
            i = *it;
        }
        const QString k = selectionKey(c);
        // A container already in this group is skipped, e.g. one whose tags list "web" twice joins
        // "web" once, and so does a second record with the same key.
        if (keysIn[i].contains(k))
            return;
        keysIn[i].insert(k);
        groups[i].containers.append(c);
    };
    for (const FleetContainer& c : list) {
        // The key is tested per container; "none" and any unknown key fall through to a single
        // group named "".
        if (key == QLatin1String("server")) {
            addTo(c.serverName, c);
        } else if (key == QLatin1String("application")) {
            addTo(orFallback(c.stackName, "Unmanaged"), c);
        } else if (key == QLatin1String("owner")) {
            addTo(orFallback(c.ownerEmail, "Unowned"), c);
        } else if (key == QLatin1String("environment")) {
            addTo(orFallback(c.environment, "No environment"), c);
        } else if (key == QLatin1String("tag")) {
            // A container with tags joins one group per tag and never "Untagged".
            if (c.tags.isEmpty())
                addTo(QStringLiteral("Untagged"), c);
            for (const QString& tag : c.tags)
                addTo(tag, c);
        } else {
            addTo(QString(), c);
        }
    }
    // Plain code-unit order (QString's operator<), not locale-aware.
    std::sort(
        groups.begin(), groups.end(), [](const ContainerGroup& a, const ContainerGroup& b) { return a.name < b.name; });
    return groups;
}

QString actionWord(ContainerRowAction action)
{
    switch (action) {
    case ContainerRowAction::Details:
        return QStringLiteral("details");
    case ContainerRowAction::Logs:
        return QStringLiteral("logs");
    case ContainerRowAction::Terminal:
        return QStringLiteral("terminal");
    case ContainerRowAction::Start:
        return QStringLiteral("start");
    case ContainerRowAction::Stop:
        return QStringLiteral("stop");
    case ContainerRowAction::Restart:
        return QStringLiteral("restart");
    case ContainerRowAction::Pause:
        return QStringLiteral("pause");
    case ContainerRowAction::Resume:
        return QStringLiteral("resume");
    case ContainerRowAction::Remove:
        return QStringLiteral("remove");
    }
    // Reached only for a value outside the enumerators, which gets an empty word.
    return {};
}

namespace {

bool samePorts(const QList<ContainerPort>& a, const QList<ContainerPort>& b)
{
    // The four-iterator std::equal gives false for lists of different length and compares in
    // order, so the same ports in another order count as different.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ContainerPort& x, const ContainerPort& y) {
        return x.privatePort == y.privatePort && x.publicPort == y.publicPort && x.type == y.type && x.ip == y.ip;
    });
}

bool sameNetworks(const QList<ContainerNetworkInfo>& a, const QList<ContainerNetworkInfo>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const auto& x, const auto& y) { return x.name == y.name && x.ipAddress == y.ipAddress; });
}

bool sameMounts(const QList<ContainerMountInfo>& a, const QList<ContainerMountInfo>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.name == y.name && x.source == y.source && x.destination == y.destination && x.readWrite == y.readWrite;
    });
}

} // namespace

// Compares the server-side fields and the container record, lists included, so any change to one
// of them makes the row count as changed.
bool sameContainer(const FleetContainer& a, const FleetContainer& b)
{
    const ContainerInfo& x = a.container;
    const ContainerInfo& y = b.container;
    return a.serverId == b.serverId && a.serverName == b.serverName && a.stackName == b.stackName
        && a.ownerId == b.ownerId && a.ownerEmail == b.ownerEmail && a.environment == b.environment && a.tags == b.tags
        && x.containerId == y.containerId && x.name == y.name && x.state == y.state && x.deploymentId == y.deploymentId
        && x.image == y.image && x.imageId == y.imageId && x.createdAt == y.createdAt && x.status == y.status
        && samePorts(x.ports, y.ports) && sameNetworks(x.networks, y.networks) && sameMounts(x.mounts, y.mounts);
}
