#pragma once
// The named native plug-ins of this device; on desktop none is registered.

#include <QString>

class PlatformPlugin;

// Used from the main thread. The registry does not own the plug-ins: one that is destroyed simply
// stops being registered.
class PluginRegistry {
public:
    // Refuses a null plug-in and a name already held by another live plug-in.
    static bool register_singleton(const QString& name, PlatformPlugin* plugin);
    static void unregister_singleton(const QString& name);
    static bool has_singleton(const QString& name);
    // nullptr when absent: the caller takes its fallback path.
    static PlatformPlugin* get_singleton(const QString& name);
    static void clear();
};
