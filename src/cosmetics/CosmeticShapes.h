#pragma once
// The built-in looks of worn items, each a handful of simple solids under the item's node.

#include "engine/json/Json.h"

#include <QString>

class Node3D;

class CosmeticShapes {
public:
    CosmeticShapes() = delete;

    // Builds the item's shape (by "meshType", coloured by its colours) under the node; an unknown
    // type builds nothing. Returns whether anything was built.
    static bool build(Node3D* item_node, const Json::JsonValue& item);
};
