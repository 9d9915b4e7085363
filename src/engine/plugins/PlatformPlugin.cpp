#include "engine/plugins/PlatformPlugin.h"

#include "engine/os/Log.h"

#include <QThread>

PlatformPlugin::PlatformPlugin(QObject* parent) : QObject(parent) {}

QVariant PlatformPlugin::call(const QString& name, const QVariantList& args)
{
    if (!has_method(name)) {
        Log::warning(QStringLiteral("[PlatformPlugin] %1 has no method '%2'.").arg(describe(), name));
        return {};
    }
    return invoke_method(name, args);
}

bool PlatformPlugin::connect_signal(const QString& name, QObject* context, SignalCallback callback)
{
    if (!context || !callback || name.isEmpty()) {
        Log::warning(QStringLiteral("[PlatformPlugin] Cannot connect signal '%1' of %2 without a "
                                    "context and a callback.")
                         .arg(name, describe()));
        return false;
    }
    if (is_signal_connected(name, context)) {
        return false;
    }

    connect(this, &PlatformPlugin::plugin_signal, context,
            [name, callback = std::move(callback)](const QString& signal_name,
                                                   const QVariantList& args) {
                if (signal_name == name) {
                    callback(args);
                }
            });
    // Qt drops the connection with its context; the bookkeeping follows so the pair can connect
    // again and a new object at the same address is not mistaken for the old one.
    connect(context, &QObject::destroyed, this, [this, context] { forget_context(context); });
    _connections.append({name, context});
    return true;
}

bool PlatformPlugin::is_signal_connected(const QString& name, const QObject* context) const
{
    for (const SignalConnection& entry : _connections) {
        if (entry.context == context && entry.name == name) {
            return true;
        }
    }
    return false;
}

void PlatformPlugin::emit_plugin_signal(const QString& name, const QVariantList& args)
{
    if (QThread::currentThread() == thread()) {
        emit plugin_signal(name, args);
        return;
    }
    // Posted to this object, so the event is dropped if the plug-in is destroyed before delivery.
    QMetaObject::invokeMethod(
        this, [this, name, args] { emit plugin_signal(name, args); }, Qt::QueuedConnection);
}

QString PlatformPlugin::describe() const
{
    return objectName().isEmpty() ? QString::fromLatin1(metaObject()->className()) : objectName();
}

void PlatformPlugin::forget_context(const QObject* context)
{
    _connections.removeIf([context](const SignalConnection& entry) {
        return entry.context == context;
    });
}
