/*
 * Looks the plug-in up in the registry on each call, so no pointer to it is kept here.
 */
#include "network/GoogleAuthPlugin.h"

#include "engine/plugins/PlatformPlugin.h"
#include "engine/plugins/PluginRegistry.h"

PlatformPlugin* GoogleAuthPlugin::find()
{
    return PluginRegistry::get_singleton(NAME);
}

bool GoogleAuthPlugin::offers(const QString& method)
{
    const PlatformPlugin* plugin = find();
    return plugin && plugin->has_method(method);
}
