#include "engine/InputMap.h"

namespace {

struct DefaultBinding {
    const char* action;
    Qt::Key key;
    Qt::MouseButton button;
};

const DefaultBinding DEFAULT_BINDINGS[] = {
    {"move_forward", Qt::Key_W, Qt::NoButton},
    {"move_forward", Qt::Key_Up, Qt::NoButton},
    {"move_backward", Qt::Key_S, Qt::NoButton},
    {"move_backward", Qt::Key_Down, Qt::NoButton},
    {"move_left", Qt::Key_A, Qt::NoButton},
    {"move_left", Qt::Key_Left, Qt::NoButton},
    {"move_right", Qt::Key_D, Qt::NoButton},
    {"move_right", Qt::Key_Right, Qt::NoButton},
    {"jump", Qt::Key_Space, Qt::NoButton},
    {"fire", Qt::Key_unknown, Qt::LeftButton},
    {"fire", Qt::Key_F, Qt::NoButton},
};

}  // namespace

InputMap InputMap::default_map()
{
    InputMap map;
    for (const DefaultBinding& binding : DEFAULT_BINDINGS) {
        const QString action = QString::fromLatin1(binding.action);
        if (binding.button != Qt::NoButton) {
            map.add_mouse_button(action, binding.button);
        } else {
            map.add_key(action, binding.key);
        }
    }
    return map;
}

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
