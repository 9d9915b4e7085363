#pragma once
// The game's named input actions and the keys and mouse buttons bound to them, given to the engine's Input.

#include "engine/InputMap.h"

class ArenaKeyTable {
public:
    // Movement on WASD and the arrows, jump on Space, fire on the left mouse button and F.
    static InputMap input_map();
};
