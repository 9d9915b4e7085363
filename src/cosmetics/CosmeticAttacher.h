#pragma once
// Builds the look of one worn item and fastens it to a penguin or a seal, or shows it alone for a picture.

#include "engine/json/Json.h"

#include <QString>
#include <QVector3D>

class Node3D;

// Only static operations; the one state is the run-long memory cache of parsed models
// (CosmeticModelCache). An item is either a built-in shape ("meshType") or a GLB model
// ("modelUrl") taken from the per-user cache, the packaged assets or the game server, with the
// built-in shape standing in until a download arrives.
class CosmeticAttacher {
public:
    CosmeticAttacher() = delete;

    // A preview is scaled to this size across, centred on its holder; an empty one gets the
    // fallback scale.
    static constexpr float PREVIEW_SIZE = 0.65f;
    static constexpr float PREVIEW_EMPTY_SCALE = 0.6f;

    // Fastens the item under the character's "VisualRoot" (or the character itself) as the node
    // "Cosmetic_" + slot, replacing the slot's earlier item at once, and returns that node; nullptr
    // without a character. With for_preview the item is shown alone at the given node, without
    // anchor or offset. A model that must be downloaded arrives later inside the returned node.
    static Node3D* attach_cosmetic(Node3D* character_root, const Json::JsonValue& item_data, bool for_preview = false);

    // Every item of a slot-to-item object or of a list of items, in order.
    static void attach_all(Node3D* character_root, const Json::JsonValue& items);

    // Where a slot sits in the frame of the body's "VisualRoot".
    static QVector3D slot_anchor(const QString& slot, bool seal);
    // A seal by its node name ("seal" in any case) or its team 2.
    static bool is_seal(const Node3D* character);
    // The download address of a model: "/path" on the game server's default HTTP port, a bare
    // name under its "/cosmetics/" (both percent-encoded), anything starting "http" unchanged.
    static QString model_address(const QString& model_url);

private:
    static void build_shape(Node3D* item_node, const Json::JsonValue& item, bool seal, bool for_preview);
    static void place_model(Node3D* item_node, Node3D* model, const Json::JsonValue& item, bool seal,
                            bool for_preview);
    static void fit_preview(Node3D* item_node, Node3D* measured);
    static void load_model(Node3D* character_root, Node3D* item_node, const Json::JsonValue& item, bool seal,
                           bool for_preview);
};
