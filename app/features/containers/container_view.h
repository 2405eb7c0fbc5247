#pragma once
// How the container list sees one container: its key, its view (status, detail, connection), its
// ports, its groups and the actions a row offers.
#include "models/container.h"
#include "widgets/status_tone.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A container across the fleet: server id, ":" and container id.
QString selectionKey(const FleetContainer& container);

// What the list shows of a container's state. `connected` is false when its server is known to be
// disconnected; lifecycle actions need it.
struct ContainerView {
    std::optional<QString> detail;
    bool connected = true;
    StatusResult status;
    bool operator==(const ContainerView&) const = default;
};

// The view of a container given the enrolled servers (empty before the first server list arrives:
// every container then counts as connected).
ContainerView containerView(
    const FleetContainer& container, const QHash<QString, Server>& serversById, const QDateTime& now);

// containerView for many containers at one instant: each server's connection is judged once.
class ContainerViewer {
public:
    ContainerViewer() = default;
    ContainerViewer(QHash<QString, Server> serversById, QDateTime now);

    ContainerView operator()(const FleetContainer& container) const;

private:
    struct Disconnected {
        bool failed = false;
        QString ago; // empty when the server never reported
    };
    QHash<QString, Server> servers_;
    QDateTime now_;
    mutable QHash<QString, Disconnected> judged_;
};

// A card's ports: "8080:80/tcp, 443/udp"; "—" without ports.
QString cardPortsText(const ContainerInfo& container);
// A card's last line: the server name, then "  ·  " and the ports when there are any.
QString cardServerLine(const FleetContainer& container);
// A table's port texts: "8080:80" for a published port, "80/tcp" for one that is not.
QStringList tablePortTexts(const ContainerInfo& container);
// The first 12 characters of a container id.
QString shortContainerId(const QString& id);

// The group-by keys of the list, in menu order, and their menu labels.
const QStringList& groupByKeys();
QString groupByLabel(const QString& key);

struct ContainerGroup {
    QString name;
    QList<FleetContainer> containers;
};
// The answer grouped by `key` ("none" gives one group named ""), groups sorted by name in code
// units, containers in answer order. By "tag" a container joins one group per distinct tag. A key
// that stands twice in a group is kept once.
QList<ContainerGroup> groupContainers(const QList<FleetContainer>& list, const QString& key);

// What a table row reports.
enum class ContainerRowAction { Details, Logs, Terminal, Start, Stop, Restart, Pause, Resume, Remove };
// The action word sent for a lifecycle action ("start", …, "remove"); "details", "logs", "terminal" otherwise.
QString actionWord(ContainerRowAction action);

// Whether two answers' records of a container show and open the same thing.
bool sameContainer(const FleetContainer& a, const FleetContainer& b);
