#pragma once
// JSON of images, and a page of the Images module shown in a navigator.
#include "../storage/storage_fixtures.h"

#include <QPointer>

namespace images {

using namespace storage;

inline FakeJson image(const std::string& serverId, const std::string& serverName, const std::string& id,
    FakeJson repoTags, qint64 containers = 0, bool dangling = false)
{
    return {{"serverId", serverId}, {"serverName", serverName}, {"id", id}, {"repoTags", std::move(repoTags)},
        {"sizeBytes", 73400320}, {"createdUnix", 1714564800}, {"dangling", dangling}, {"containersCount", containers}};
}

inline FakeJson server(const std::string& id, const std::string& name)
{
    return {{"id", id}, {"name", name}, {"hostname", name}, {"os", "linux"}, {"arch", "amd64"},
        {"agentVersion", "1.8.2"}, {"status", "online"}, {"createdAt", "2024-01-01T00:00:00Z"}};
}

// Deletes every open dialog; one dialog's deletion may take others (its pop-ups) with it.
inline void closeAll()
{
    QList<QPointer<QDialog>> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w))
            open.append(d);
    for (const QPointer<QDialog>& d : open)
        delete d.data();
}

} // namespace images
