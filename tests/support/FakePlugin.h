#pragma once
// A platform plug-in for tests: methods declared by the test, every call recorded, signals on demand.

#include "engine/plugins/PlatformPlugin.h"

#include <QHash>
#include <QList>

#include <functional>

class FakePlugin : public PlatformPlugin {
    Q_OBJECT

public:
    using Method = std::function<QVariant(const QVariantList& args)>;

    struct Call {
        QString name;
        QVariantList args;
        bool operator==(const Call&) const = default;
    };

    explicit FakePlugin(const QString& plugin_name = QStringLiteral("FakePlugin"),
                        QObject* parent = nullptr);

    // A method without a body answers with an invalid QVariant.
    void add_method(const QString& name, Method method = {});
    bool has_method(const QString& name) const override;

    // The calls that reached a declared method, in order.
    const QList<Call>& calls() const { return _calls; }
    QStringList call_names() const;
    void clear_calls() { _calls.clear(); }

    // Safe from any thread, like a real plug-in's answer.
    void emit_signal(const QString& name, const QVariantList& args = {});

protected:
    QVariant invoke_method(const QString& name, const QVariantList& args) override;

private:
    QHash<QString, Method> _methods;
    QList<Call> _calls;
};
