#pragma once
// The seals' figure (team 2): a grey-brown seal raised on its fore flippers, with an orange collar and launcher.

#include "arena/components/ArenaCharacter.h"

// Its root name contains "Seal", which also marks it as a seal for the cosmetics.
class SealCharacter : public ArenaCharacter {
    Q_OBJECT

public:
    explicit SealCharacter(Node3D* parent = nullptr);
};
