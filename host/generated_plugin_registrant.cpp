/*
 * Hands the registry one shared instance of each host plug-in: file panels, then secure store.
 */
#include "generated_plugin_registrant.h"

#include "file_panels_plugin.h"
#include "platform/plugin_registry.h"
#include "secure_store_plugin.h"

void RegisterGeneratedPlugins(PluginRegistry& registry)
{
    registry.registerFilePanels(std::make_shared<FilePanelsPlugin>());
    registry.registerSecureStore(std::make_shared<SecureStorePlugin>());
}
