/*
 * Maps names to plug-ins in one process-wide table of weak pointers. Lookups go through
 * get_singleton(), so a destroyed plug-in reads as absent even while its entry is still in the
 * table.
 */
#include "engine/plugins/PluginRegistry.h"

#include "engine/os/Log.h"
#include "engine/plugins/PlatformPlugin.h"

#include <QHash>
#include <QPointer>

namespace {

QHash<QString, QPointer<PlatformPlugin>>& singletons()
{
    static QHash<QString, QPointer<PlatformPlugin>> table;
    return table;
}

}  // namespace

bool PluginRegistry::register_singleton(const QString& name, PlatformPlugin* plugin)
{
    if (!plugin || name.isEmpty()) {
        Log::warning(QStringLiteral("[PluginRegistry] Refusing to register '%1' without a plug-in.")
                         .arg(name));
        return false;
    }
    PlatformPlugin* current = get_singleton(name);
    // Registering the same plug-in again under its name succeeds and changes nothing.
    if (current == plugin) {
        return true;
    }
    if (current) {
        Log::warning(QStringLiteral("[PluginRegistry] '%1' is already registered.").arg(name));
        return false;
    }
    // A null current may still mean a leftover entry of a destroyed plug-in; insert() replaces it.
    singletons().insert(name, plugin);
    return true;
}

void PluginRegistry::unregister_singleton(const QString& name)
{
    singletons().remove(name);
}

bool PluginRegistry::has_singleton(const QString& name)
{
    return get_singleton(name) != nullptr;
}

PlatformPlugin* PluginRegistry::get_singleton(const QString& name)
{
    const auto it = singletons().constFind(name);
    return it == singletons().constEnd() ? nullptr : it->data();
}

void PluginRegistry::clear()
{
    singletons().clear();
}
