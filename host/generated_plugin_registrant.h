#pragma once

class PluginRegistry;

// Registers the open-and-save-panel plug-in, then the secure-store plug-in.
void RegisterGeneratedPlugins(PluginRegistry& registry);
