#pragma once
// The game's named input actions and the keys and mouse buttons bound to them, given to the engine's Input.

#include "engine/InputMap.h"

class ArenaKeyTable {
public:
    // Movement on WASD and the arrows, jump on Space, fire on F. No action is bound to a mouse
    // button: a click belongs to the button under it, and the captured left button fires through
    // the controls' late phase.
    static InputMap input_map();
};
