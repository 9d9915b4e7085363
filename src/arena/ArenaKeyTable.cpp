/*
 * Builds the game's InputMap from a constant table, one row per binding, so an action with two
 * keys has two rows under the same name.
 */
#include "arena/ArenaKeyTable.h"

namespace {

struct Binding {
    const char* action;
    Qt::Key key;
    Qt::MouseButton button;
};

const Binding BINDINGS[] = {
    {"move_forward", Qt::Key_W, Qt::NoButton},
    {"move_forward", Qt::Key_Up, Qt::NoButton},
    {"move_backward", Qt::Key_S, Qt::NoButton},
    {"move_backward", Qt::Key_Down, Qt::NoButton},
    {"move_left", Qt::Key_A, Qt::NoButton},
    {"move_left", Qt::Key_Left, Qt::NoButton},
    {"move_right", Qt::Key_D, Qt::NoButton},
    {"move_right", Qt::Key_Right, Qt::NoButton},
    {"jump", Qt::Key_Space, Qt::NoButton},
    {"fire", Qt::Key_F, Qt::NoButton},
};

}  // namespace

InputMap ArenaKeyTable::input_map()
{
    InputMap map;
    for (const Binding& binding : BINDINGS) {
        const QString action = QString::fromLatin1(binding.action);
        // A row with a button set counts as a mouse binding and its key is ignored. All ten rows
        // carry Qt::NoButton, so they take the key branch.
        if (binding.button != Qt::NoButton) {
            map.add_mouse_button(action, binding.button);
        } else {
            map.add_key(action, binding.key);
        }
    }
    return map;
}
