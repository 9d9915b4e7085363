#pragma once
// The interface of a native platform plug-in: named methods to call and named signals it emits.

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

class PlatformPlugin : public QObject {
    Q_OBJECT

public:
    using SignalCallback = std::function<void(const QVariantList& args)>;

    explicit PlatformPlugin(QObject* parent = nullptr);

    virtual bool has_method(const QString& name) const = 0;

    // Calls a method of the plug-in. An unknown method returns an invalid QVariant with a warning.
    QVariant call(const QString& name, const QVariantList& args = {});

    // Runs callback on context's thread each time the named signal arrives, until context is
    // destroyed. A (name, context) pair connects once: a second request returns false and changes
    // nothing.
    bool connect_signal(const QString& name, QObject* context, SignalCallback callback);
    bool is_signal_connected(const QString& name, const QObject* context) const;

    // Safe from any thread: a plug-in answering on its own thread has the signal delivered on the
    // thread this object lives in (the main thread).
    void emit_plugin_signal(const QString& name, const QVariantList& args = {});

signals:
    void plugin_signal(const QString& name, const QVariantList& args);

protected:
    // Only reached for names has_method accepts.
    virtual QVariant invoke_method(const QString& name, const QVariantList& args) = 0;

private:
    struct SignalConnection {
        QString name;
        const QObject* context = nullptr;
    };

    QString describe() const;
    void forget_context(const QObject* context);

    QList<SignalConnection> _connections;
};
