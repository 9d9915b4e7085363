#pragma once
// Takes a 3D node out of the scene at once and deletes it at the end of the frame.

#include "engine/SceneTree.h"
#include "engine/render3d/Node3D.h"

namespace NodeRemoval {

// Out of the scene at once (so nothing finds it any more), deleted at the end of the frame.
inline void free_node(Node3D* node)
{
    if (!node) {
        return;
    }
    if (Node3D* parent = node->parent_node()) {
        parent->remove_child(node);
    }
    node->set_visible(false);
    if (SceneTree* tree = SceneTree::get()) {
        tree->queue_free(node);
    } else {
        node->deleteLater();
    }
}

}  // namespace NodeRemoval
