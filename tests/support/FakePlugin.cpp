/*
 * Answers plug-in calls from a table of functions the test supplies by name, and logs each call
 * that arrives.
 */
#include "support/FakePlugin.h"

#include <QStringList>

FakePlugin::FakePlugin(const QString& plugin_name, QObject* parent) : PlatformPlugin(parent)
{
    setObjectName(plugin_name);
}

void FakePlugin::add_method(const QString& name, Method method)
{
    _methods.insert(name, std::move(method));
}

bool FakePlugin::has_method(const QString& name) const
{
    return _methods.contains(name);
}

QStringList FakePlugin::call_names() const
{
    QStringList names;
    for (const Call& c : _calls) {
        names.append(c.name);
    }
    return names;
}

void FakePlugin::emit_signal(const QString& name, const QVariantList& args)
{
    emit_plugin_signal(name, args);
}

QVariant FakePlugin::invoke_method(const QString& name, const QVariantList& args)
{
    // Logged before the method runs, so its body already finds this call in the list.
    _calls.append({name, args});
    // An undeclared name yields an empty function here, so it ends in an invalid QVariant too.
    const Method& method = _methods.value(name);
    return method ? method(args) : QVariant();
}
