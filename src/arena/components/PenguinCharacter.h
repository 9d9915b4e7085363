#pragma once
// The penguins' figure (team 1): a round black-and-white penguin with a blue scarf and a blue launcher.

#include "arena/components/ArenaCharacter.h"

class PenguinCharacter : public ArenaCharacter {
    Q_OBJECT

public:
    explicit PenguinCharacter(Node3D* parent = nullptr);
};
