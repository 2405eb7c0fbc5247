/*
 * Gathers the choices for the filter menus from a list of fleet containers. Servers and owners
 * become (id, label) pairs kept in first-seen order, each id once, with the label from the last
 * container seen for that id. Statuses always include the six default words, whether or not a
 * container is in that state; statuses, images, environments and tags come out sorted with empties
 * and duplicates removed. defaults() gives only the default statuses.
 */
#include "features/containers/container_filter_options.h"

#include <QHash>
#include <algorithm>

namespace {

const QStringList& defaultStatuses()
{
    static const QStringList words{QStringLiteral("created"), QStringLiteral("running"), QStringLiteral("paused"),
        QStringLiteral("restarting"), QStringLiteral("exited"), QStringLiteral("dead")};
    return words;
}

// Drops empty texts and duplicates and sorts by code units.
QStringList sortedTexts(QStringList texts)
{
    texts.removeAll(QString());
    std::sort(texts.begin(), texts.end());
    // unique removes only adjacent repeats, which is enough once the list is sorted.
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    return texts;
}

} // namespace

ContainerFilterOptions ContainerFilterOptions::defaults()
{
    ContainerFilterOptions options;
    options.statuses = defaultStatuses();
    return options;
}

ContainerFilterOptions ContainerFilterOptions::from(const QList<FleetContainer>& list)
{
    ContainerFilterOptions options;
    QStringList statuses = defaultStatuses(), images, environments, tags;
    QHash<QString, qsizetype> serverAt, ownerAt;
    for (const FleetContainer& c : list) {
        // Indexed puts: the fleet holds thousands of containers over a handful of servers.
        if (auto it = serverAt.constFind(c.serverId); it != serverAt.constEnd()) {
            // A later container with the same server id overwrites the name, so the last name seen
            // wins.
            options.servers[*it].second = c.serverName;
        } else {
            serverAt.insert(c.serverId, options.servers.size());
            options.servers.append({c.serverId, c.serverName});
        }
        // An owner is listed only when both its id and email are present.
        if (c.ownerId && c.ownerEmail) {
            if (auto it = ownerAt.constFind(*c.ownerId); it != ownerAt.constEnd()) {
                options.owners[*it].second = *c.ownerEmail;
            } else {
                ownerAt.insert(*c.ownerId, options.owners.size());
                options.owners.append({*c.ownerId, *c.ownerEmail});
            }
        }
        statuses.append(c.container.state);
        if (c.container.image)
            images.append(*c.container.image);
        if (c.environment)
            environments.append(*c.environment);
        tags.append(c.tags);
    }
    options.statuses = sortedTexts(std::move(statuses));
    options.images = sortedTexts(std::move(images));
    options.environments = sortedTexts(std::move(environments));
    options.tags = sortedTexts(std::move(tags));
    return options;
}
