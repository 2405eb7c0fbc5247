/*
 * Holds the one process-wide registry, and opens the file panel in the folder of the file picked
 * last, remembering each new folder.
 */
#include "platform/plugin_registry.h"

#include <QDir>

PluginRegistry& PluginRegistry::instance()
{
    static PluginRegistry registry;
    return registry;
}

QCoro::Task<std::optional<PickedFile>> openFileNearLast(std::shared_ptr<FilePanels> panels, QStringList extensions)
{
    PluginRegistry& registry = PluginRegistry::instance();
    const QString last = registry.lastPickedFolder();
    auto open = panels->openFile(std::move(extensions), last.isEmpty() ? QDir::homePath() : last);
    std::optional<PickedFile> picked = co_await std::move(open);
    // A cancelled pick, or one whose panel gave no folder, leaves the remembered folder as it was.
    if (picked && !picked->folder.isEmpty())
        registry.setLastPickedFolder(picked->folder);
    co_return picked;
}
