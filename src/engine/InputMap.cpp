/*
 * Keeps bindings in one flat list, in the order they were added, and answers each query by walking
 * it. An action may have several bindings and a key may serve several actions, so the lookups
 * return collections, empty when nothing matches.
 */
#include "engine/InputMap.h"

// The unused half of a binding holds 0 or NoButton, and the lookups below rely on that to tell the
// two kinds apart.
void InputMap::add_key(const QString& action, Qt::Key key)
{
    _bindings.append({action, int(key), Qt::NoButton});
}

void InputMap::add_mouse_button(const QString& action, Qt::MouseButton button)
{
    _bindings.append({action, 0, button});
}

bool InputMap::has_action(const QString& action) const
{
    for (const Binding& binding : _bindings) {
        if (binding.action == action) {
            return true;
        }
    }
    return false;
}

QStringList InputMap::actions() const
{
    QStringList names;
    for (const Binding& binding : _bindings) {
        if (!names.contains(binding.action)) {
            names.append(binding.action);
        }
    }
    return names;
}

QStringList InputMap::actions_for_key(int key) const
{
    QStringList names;
    for (const Binding& binding : _bindings) {
        // Without the test against 0, asking for key 0 would match every mouse binding. An action
        // bound twice to the key is listed once.
        if (binding.key != 0 && binding.key == key && !names.contains(binding.action)) {
            names.append(binding.action);
        }
    }
    return names;
}

QStringList InputMap::actions_for_mouse_button(Qt::MouseButton button) const
{
    QStringList names;
    for (const Binding& binding : _bindings) {
        if (binding.button != Qt::NoButton && binding.button == button
            && !names.contains(binding.action)) {
            names.append(binding.action);
        }
    }
    return names;
}

QList<int> InputMap::keys_for(const QString& action) const
{
    QList<int> keys;
    for (const Binding& binding : _bindings) {
        if (binding.key != 0 && binding.action == action) {
            keys.append(binding.key);
        }
    }
    return keys;
}

// The buttons are joined into one flag set, so a caller can test them against the held buttons
// with a single &.
Qt::MouseButtons InputMap::mouse_buttons_for(const QString& action) const
{
    Qt::MouseButtons buttons;
    for (const Binding& binding : _bindings) {
        if (binding.button != Qt::NoButton && binding.action == action) {
            buttons |= binding.button;
        }
    }
    return buttons;
}
