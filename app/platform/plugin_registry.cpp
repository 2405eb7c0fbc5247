#include "platform/plugin_registry.h"

PluginRegistry& PluginRegistry::instance()
{
    static PluginRegistry registry;
    return registry;
}
