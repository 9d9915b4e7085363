#include "cosmetics/CosmeticAttacher.h"

#include "cosmetics/CosmeticDownload.h"
#include "cosmetics/CosmeticFileName.h"
#include "cosmetics/CosmeticItemReader.h"
#include "cosmetics/CosmeticModelCache.h"
#include "cosmetics/CosmeticShapes.h"
#include "engine/NodeRemoval.h"
#include "engine/render3d/MeshInstance3D.h"
#include "engine/render3d/Node3D.h"
#include "network/NetworkManager.h"
#include "rules/TeamId.h"

#include <QFile>
#include <QPointer>
#include <QVariant>

#include <limits>

namespace {

void free_children(Node3D* node)
{
    // A copy of the list, because freeing a child can change the parent's own list while the loop
    // runs.
    const std::vector<Node3D*> children = node->child_nodes();
    for (Node3D* child : children) {
        NodeRemoval::free_node(child);
    }
}

// Grows the box by every mesh below `node`, in the frame of `frame` (an ancestor).
void grow_box(const Node3D* node, const QMatrix4x4& to_frame, QVector3D& lo, QVector3D& hi, bool& any)
{
    if (const auto* piece = qobject_cast<const MeshInstance3D*>(node); piece && piece->mesh()) {
        const QVector3D a = piece->mesh()->aabb_min();
        const QVector3D b = piece->mesh()->aabb_max();
        // The bits of i pick one side per axis: i = 5 (binary 101) takes b.x, a.y and b.z. All
        // eight corners are mapped, since after a turn a different corner may be the outermost.
        for (int i = 0; i < 8; ++i) {
            const QVector3D corner((i & 1) ? b.x() : a.x(), (i & 2) ? b.y() : a.y(), (i & 4) ? b.z() : a.z());
            const QVector3D p = to_frame.map(corner);
            // The first point replaces lo and hi; starting from their zero values would pull the
            // origin into the box. any is set after both lines because both read it.
            lo = any ? QVector3D(qMin(lo.x(), p.x()), qMin(lo.y(), p.y()), qMin(lo.z(), p.z())) : p;
            hi = any ? QVector3D(qMax(hi.x(), p.x()), qMax(hi.y(), p.y()), qMax(hi.z(), p.z())) : p;
            any = true;
        }
    }
    for (const Node3D* child : node->child_nodes()) {
        grow_box(child, to_frame * child->transform(), lo, hi, any);
    }
}

}  // namespace

QVector3D CosmeticAttacher::slot_anchor(const QString& slot, bool seal)
{
    if (slot == QLatin1String("head")) {
        return seal ? QVector3D(0, 1.14f, -0.03f) : QVector3D(0, 1.04f, 0.05f);
    }
    if (slot == QLatin1String("glasses")) {
        return seal ? QVector3D(0, 1.085f, 0.26f) : QVector3D(0, 0.96f, 0.38f);
    }
    if (slot == QLatin1String("scarf")) {
        return seal ? QVector3D(0, 0.82f, 0.12f) : QVector3D(0, 0.76f, 0.04f);
    }
    return seal ? QVector3D(0, 0.58f, 0) : QVector3D(0, 0.55f, 0);
}

bool CosmeticAttacher::is_seal(const Node3D* character)
{
    return character->name().toLower().contains(QLatin1String("seal")) ||
           character->property("team").toInt() == team_number(TeamId::Seals);
}

// With base B, "hats/red cap.glb" becomes B/cosmetics/hats/red%20cap.glb. Without a NetworkManager
// the base is empty, the result has no scheme, and CosmeticDownload::start turns it down.
QString CosmeticAttacher::model_address(const QString& model_url)
{
    if (model_url.startsWith(QLatin1String("http"))) {
        return model_url;
    }
    const NetworkManager* network = NetworkManager::get();
    const QString base = network ? network->http_default_port_url() : QString();
    if (model_url.startsWith(u'/')) {
        return base + CosmeticFileName::encode_path(model_url);
    }
    return base + QStringLiteral("/cosmetics/") + CosmeticFileName::encode_path(model_url);
}

Node3D* CosmeticAttacher::attach_cosmetic(Node3D* character_root, const Json::JsonValue& item_data, bool for_preview)
{
    if (!character_root) {
        return nullptr;
    }
    // Anything but an object is read as an empty record, which yields the slot "head" and the
    // default shape.
    const Json::JsonValue item = item_data.is_object() ? item_data : Json::JsonValue::object();
    const QString slot = CosmeticItemReader::slot(item);
    Node3D* visual_root = character_root->find_child(QStringLiteral("VisualRoot"));
    Node3D* parent = visual_root ? visual_root : character_root;
    const QString node_name = QStringLiteral("Cosmetic_") + slot;
    // The loop needs free_node to take the node out of the tree at once; a deferred free would
    // find the same node forever.
    while (Node3D* earlier = parent->find_child(node_name)) {
        NodeRemoval::free_node(earlier);
    }
    auto* item_node = new Node3D(parent);
    item_node->set_name(node_name);

    const bool seal = is_seal(character_root);
    if (!CosmeticItemReader::model_url(item).isEmpty()) {
        load_model(character_root, item_node, item, seal, for_preview);
        return item_node;
    }
    build_shape(item_node, item, seal, for_preview);
    return item_node;
}

void CosmeticAttacher::build_shape(Node3D* item_node, const Json::JsonValue& item, bool seal, bool for_preview)
{
    // Measuring item_node against itself works because grow_box starts from the identity and
    // leaves the node's own transform out. On a penguin's head an offset of "0, 0.1, 0" gives (0,
    // 1.04, 0.05) + (0, 0.1, 0) = (0, 1.14, 0.05).
    CosmeticShapes::build(item_node, item);
    if (for_preview) {
        fit_preview(item_node, item_node);
    } else {
        item_node->set_position(slot_anchor(CosmeticItemReader::slot(item), seal) +
                                CosmeticItemReader::vector(item, seal ? "offsetSeal" : "offsetPenguin"));
    }
}

void CosmeticAttacher::attach_all(Node3D* character_root, const Json::JsonValue& items)
{
    if (!character_root || !(items.is_object() || items.is_array())) {
        return;
    }
    // When two entries share a slot, the later one replaces the earlier. Entries that are not
    // objects are skipped, while attach_cosmetic itself would give them the default shape.
    for (const Json::JsonValue& item : items) {
        if (item.is_object()) {
            attach_cosmetic(character_root, item);
        }
    }
}

void CosmeticAttacher::load_model(Node3D* character_root, Node3D* item_node, const Json::JsonValue& item, bool seal,
                                  bool for_preview)
{
    const QString url = CosmeticItemReader::model_url(item);
    const QString name = CosmeticModelCache::file_name(url, CosmeticItemReader::item_id(item));
    const QString cache_file = CosmeticModelCache::cache_path(name);
    if (cache_file.isEmpty()) {
        // A name that may not become a file: the built-in shape, and nothing is fetched.
        build_shape(item_node, item, seal, for_preview);
        return;
    }
    const QString packaged = CosmeticModelCache::packaged_path(name);
    QString local;
    if (!cache_file.isEmpty() && QFile::exists(cache_file)) {
        local = cache_file;
    } else if (QFile::exists(packaged)) {
        local = packaged;
    }
    if (!local.isEmpty()) {
        if (Node3D* model = CosmeticModelCache::instantiate(local, item_node)) {
            place_model(item_node, model, item, seal, for_preview);
        }
        return;
    }

    // The built-in shape stands in until the model arrives, and stays when it never does.
    build_shape(item_node, item, seal, for_preview);
    // The download belongs to the character, not to this holder, so it can outlive the holder when
    // the slot is filled again; the pointer then reads null and the callback stops.
    QPointer<Node3D> target(item_node);
    // item is a reference that may be gone by the time the callback runs, hence the copy.
    const Json::JsonValue kept = item;
    CosmeticDownload::start(model_address(url), cache_file, character_root,
                            [target, kept, cache_file, seal, for_preview](bool ok) {
                                if (!ok || !target) {
                                    return;
                                }
                                free_children(target);
                                if (Node3D* model = CosmeticModelCache::instantiate(cache_file, target)) {
                                    place_model(target, model, kept, seal, for_preview);
                                }
                            });
}

void CosmeticAttacher::place_model(Node3D* item_node, Node3D* model, const Json::JsonValue& item, bool seal,
                                   bool for_preview)
{
    model->set_rotation_degrees(CosmeticItemReader::vector(item, "rotationEuler"));
    if (for_preview) {
        item_node->set_position({});
        fit_preview(item_node, model);
        return;
    }
    item_node->set_scale({1, 1, 1});
    item_node->set_position(slot_anchor(CosmeticItemReader::slot(item), seal) +
                            CosmeticItemReader::vector(item, seal ? "offsetSeal" : "offsetPenguin"));
    const float scale = CosmeticItemReader::model_scale(item, seal);
    model->set_scale({scale, scale, scale});
}

void CosmeticAttacher::fit_preview(Node3D* item_node, Node3D* measured)
{
    // Measured in the measured node's own frame: a model's own turn is left out.
    QVector3D lo;
    QVector3D hi;
    bool any = false;
    grow_box(measured, QMatrix4x4(), lo, hi, any);
    const QVector3D size = hi - lo;
    const float largest = any ? qMax(size.x(), qMax(size.y(), size.z())) : 0.0f;
    if (largest > 0.001f) {
        // A box from (-1, 0, -1) to (1, 1, 1) has a largest side of 2, so scale = 0.65 / 2 = 0.325
        // and the holder moves to (0, -0.1625, 0). The centre is multiplied by the scale because a
        // node's position applies after its scaling.
        const float scale = PREVIEW_SIZE / largest;
        item_node->set_scale({scale, scale, scale});
        item_node->set_position(-(lo + hi) * 0.5f * scale);
    } else {
        item_node->set_scale({PREVIEW_EMPTY_SCALE, PREVIEW_EMPTY_SCALE, PREVIEW_EMPTY_SCALE});
        item_node->set_position({});
    }
}
