/*
 * Turns a scene and a camera into flat arrays of instances and batches, ready to draw. build sets
 * up the camera values first, then gather walks the tree, culls against the frustum and picks mesh
 * detail, and leave_out_occluded removes meshes hidden behind solid boxes. The survivors are
 * sorted and the emit methods write them out, joining neighbours into batches. Items refer to
 * their world matrix by index into _matrices, and batches hold pointers into the scene's nodes, so
 * the list is valid only while those nodes, their meshes and their images stay unchanged.
 */
#include "engine/render3d/RenderList.h"

#include "engine/render3d/Camera3D.h"
#include "engine/render3d/MeshInstance3D.h"
#include "engine/render3d/Particles3D.h"
#include "engine/render3d/Scene3D.h"
#include "engine/render3d/Sprite3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// An instance whose world box is longer than this on some axis has triangles long enough for
// fog worked out at their corners to show.
constexpr float PIXEL_FOG_ABOVE_METRES = 3.0f;

void store(float* out, const QVector3D& v)
{
    out[0] = v.x();
    out[1] = v.y();
    out[2] = v.z();
    out[3] = 0.0f;
}

void store(float* out, const QColor& c)
{
    out[0] = float(c.redF());
    out[1] = float(c.greenF());
    out[2] = float(c.blueF());
    out[3] = float(c.alphaF());
}

QVector3D column(const QMatrix4x4& m, int index) { return m.column(index).toVector3D(); }

// t has to lie within 0 to 1 to keep the channels between those of a and b; emit_particles clamps
// it.
QColor mix(const QColor& a, const QColor& b, float t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

}  // namespace

// The camera values are not reset, so view_projection() and camera_position() still hold the last
// frame's when has_camera() is false.
void RenderList::clear()
{
    _has_camera = false;
    _matrices.clear();
    _opaque_items.clear();
    _opaque_runs.clear();
    _ordered_items.clear();
    _transparent_items.clear();
    _occluders.clear();
    _sprite_items.clear();
    _particle_nodes.clear();
    _mesh_instances.clear();
    _opaque_batches.clear();
    _transparent_batches.clear();
    _billboards.clear();
    _billboard_batches.clear();
    _culled = 0;
    _occluded = 0;
    _sprite_count = 0;
    _particle_count = 0;
}

void RenderList::build(const Scene3D& scene, const QSize& viewport_size)
{
    clear();
    const Camera3D* camera = scene.camera();
    // An empty viewport is turned away as well, before its height is divided by.
    if (camera == nullptr || viewport_size.isEmpty()) {
        return;
    }
    _has_camera = true;
    const QMatrix4x4 view = camera->view_matrix();
    const QMatrix4x4 projection = camera->projection_matrix(float(viewport_size.width()) / float(viewport_size.height()));
    _view_projection = projection * view;
    // The projection's (1, 1) is 1 / tan(fov / 2): half the view's height spans that many metres at depth 1.
    _pixels_per_metre_at_unit_depth = 0.5f * float(viewport_size.height()) * projection(1, 1);
    // The frustum, camera vectors and fog start are read while gathering, so they must be set
    // before gather runs.
    _frustum = Frustum(_view_projection);
    _camera_position = camera->global_position();
    const Environment3D& environment = scene.environment();
    // Linear fog leaves everything nearer than its start clear; the exponential kind starts at the camera.
    _fog_start = environment.fog_mode == Environment3D::FogMode::Off      ? std::numeric_limits<float>::infinity()
                 : environment.fog_mode == Environment3D::FogMode::Linear ? environment.fog_start
                                                                          : 0.0f;
    _camera_forward = camera->forward();
    // The rows of the view's rotation are the screen's axes in the world.
    _camera_right = view.row(0).toVector3D();
    _camera_up = view.row(1).toVector3D();

    const Node3D* root = scene.root();
    gather(root, QMatrix4x4());
    // Runs after the whole tree is gathered, because an occluder may come later in the tree than
    // what it hides, and before the sort, so hidden items form no runs.
    leave_out_occluded(viewport_size);

    // Opaque batches draw nearest first, and so do the instances within each: the depth test
    // then turns away the pixels of what lies behind before they are shaded.
    std::sort(_opaque_items.begin(), _opaque_items.end(), [](const MeshItem& a, const MeshItem& b) {
        // The batch keys come first, to put the instances of a batch side by side; depth comes
        // last, so the first item of each run is its nearest.
        if (a.mesh_id != b.mesh_id) {
            return a.mesh_id < b.mesh_id;
        }
        if (a.material_key != b.material_key) {
            return a.material_key < b.material_key;
        }
        return a.pixel_fog != b.pixel_fog ? a.pixel_fog < b.pixel_fog : a.depth < b.depth;
    });
    // For items A at depth 3, A at 7 and B at 1 the runs are [0, 2) with nearest 3 and [2, 3) with
    // nearest 1; the next sort then puts B ahead of both A's.
    for (size_t i = 0; i < _opaque_items.size(); ++i) {
        if (i == 0 || !same_batch(_opaque_items[i - 1], _opaque_items[i])) {
            _opaque_runs.push_back({i, i + 1, _opaque_items[i].depth});
        } else {
            _opaque_runs.back().end = i + 1;
        }
    }
    std::sort(_opaque_runs.begin(), _opaque_runs.end(), [](const ItemRun& a, const ItemRun& b) {
        return a.nearest != b.nearest ? a.nearest < b.nearest : a.begin < b.begin;
    });
    for (const ItemRun& run : _opaque_runs) {
        _ordered_items.insert(_ordered_items.end(), _opaque_items.begin() + std::ptrdiff_t(run.begin),
                              _opaque_items.begin() + std::ptrdiff_t(run.end));
    }
    // Ties keep the tree order, through the matrix index (std::stable_sort would allocate).
    std::sort(_transparent_items.begin(), _transparent_items.end(), [](const MeshItem& a, const MeshItem& b) {
        // Farthest first, so that nearer surfaces blend over those behind them. Matrix indices
        // grow in the order gather visits the nodes.
        return a.depth != b.depth ? a.depth > b.depth : a.matrix < b.matrix;
    });
    std::sort(_sprite_items.begin(), _sprite_items.end(), [](const SpriteItem& a, const SpriteItem& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.matrix < b.matrix;
    });

    emit_meshes(_ordered_items, _opaque_batches);
    emit_meshes(_transparent_items, _transparent_batches);
    for (const Particles3D* node : _particle_nodes) {
        emit_particles(node);
    }
    for (const SpriteItem& item : _sprite_items) {
        emit_sprite(item);
    }
}

void RenderList::gather(const Node3D* node, const QMatrix4x4& parent_world)
{
    // Returning here drops the whole subtree: a visible child of a hidden node is not drawn.
    if (!node->is_visible() || !node->is_enabled()) {
        return;
    }
    const QMatrix4x4 world = parent_world * node->transform();
    if (const auto* mesh = qobject_cast<const MeshInstance3D*>(node)) {
        add_mesh(mesh, world);
    } else if (const auto* sprite = qobject_cast<const Sprite3D*>(node)) {
        add_sprite(sprite, world);
    } else if (const auto* particles = qobject_cast<const Particles3D*>(node)) {
        // Particle positions are in world space already, so world is not kept. These nodes get no
        // frustum or occlusion test.
        if (particles->alive_count() > 0) {
            _particle_nodes.push_back(particles);
        }
    }
    for (const Node3D* child : node->child_nodes()) {
        gather(child, world);
    }
}

void RenderList::add_mesh(const MeshInstance3D* node, const QMatrix4x4& world)
{
    const Mesh* mesh = node->mesh().get();
    if (mesh == nullptr || mesh->indices().empty()) {
        return;
    }
    // The world box around the transformed local box: centre moves, extents add up per axis.
    const QVector3D centre = world.map((mesh->aabb_min() + mesh->aabb_max()) * 0.5f);
    const QVector3D half = (mesh->aabb_max() - mesh->aabb_min()) * 0.5f;
    QVector3D extent;
    for (int row = 0; row < 3; ++row) {
        // The absolute values give the largest reach over the box's corners whatever their signs.
        // A box with half sizes of 1 turned by 45 degrees about y reaches 1.41 on x and z and 1 on
        // y.
        extent[row] = std::abs(world(row, 0)) * half.x() + std::abs(world(row, 1)) * half.y() +
                      std::abs(world(row, 2)) * half.z();
    }
    if (!_frustum.intersects_aabb(centre - extent, centre + extent)) {
        ++_culled;
        return;
    }
    // Measured along the view direction to the box's centre, not as a straight distance; it can be
    // negative for a large box that surrounds the camera.
    const float depth = QVector3D::dotProduct(centre - _camera_position, _camera_forward);
    // A pointer to the shared_ptr held by the node, or further on by a finer mesh, so no reference
    // count is touched per instance.
    const std::shared_ptr<const Mesh>* chosen = &node->mesh();
    const float detail_depth = QVector3D::dotProduct(world.map(mesh->detail_center()) - _camera_position, _camera_forward);
    if ((*chosen)->coarser() && detail_depth > 0.0f) {
        // The mesh's largest stretch decides how big its circles show.
        const float scale = std::max({column(world, 0).length(), column(world, 1).length(), column(world, 2).length()});
        // A view 1080 pixels high with projection(1, 1) = 1 has 540 pixels per metre at depth 1;
        // at scale 2 and depth 10 that makes 108. With the detail centre level with the camera or
        // behind it, this is skipped and the full mesh stays.
        const float pixels_per_metre = _pixels_per_metre_at_unit_depth * scale / detail_depth;
        // Steps down one version at a time and stops at the first whose threshold is not undercut,
        // so thresholds are expected to fall along the chain.
        while ((*chosen)->coarser() && pixels_per_metre < (*chosen)->coarser_below_pixels_per_metre()) {
            chosen = &(*chosen)->coarser();
        }
        // Too small on screen for any of its pieces to show.
        if ((*chosen)->indices().empty()) {
            // Such an instance counts neither as culled nor as occluded, and it does not become an
            // occluder.
            return;
        }
    }
    _matrices.push_back(world);
    // Fogged per pixel when large and reaching into the fog; wholly before the fog starts, the
    // per-vertex fog is none at every corner, as it is at every pixel.
    const bool reaches_fog = (centre - _camera_position).length() + extent.length() > _fog_start;
    // The centre's distance plus the half diagonal is never less than the distance to the farthest
    // corner. With a centre 18 m away, an extent of (2, 2, 1) and fog from 20 m, 18 + 3 reaches
    // the fog and the 4 m side exceeds the limit.
    const bool pixel_fog = reaches_fog && 2.0f * std::max({extent.x(), extent.y(), extent.z()}) > PIXEL_FOG_ABOVE_METRES;
    const int matrix = int(_matrices.size() - 1);
    const MeshItem item{chosen, (*chosen)->id(), node->material_batch_key(), depth, matrix, node,
                        pixel_fog, centre - extent, centre + extent};
    (node->material().transparent ? _transparent_items : _opaque_items).push_back(item);
    // The node's own mesh gives the occluding box, even when a coarser version was chosen for
    // drawing.
    if (mesh->fills_bounds() && !node->material().transparent) {
        _occluders.push_back({matrix, mesh});
    }
}

void RenderList::leave_out_occluded(const QSize& viewport_size)
{
    if (_occluders.empty()) {
        return;
    }
    _occlusion.reset(_view_projection, viewport_size);
    for (const Occluder& occluder : _occluders) {
        // The local box with its matrix follows a turned wall exactly; the world-axis box would
        // stick out past it and hide things that are in view.
        _occlusion.add_box(_matrices[size_t(occluder.matrix)], occluder.mesh->aabb_min(), occluder.mesh->aabb_max());
    }
    // Occluders are tested too. One does not hide itself, since a box at about the same distance
    // counts as visible.
    const auto hidden = [this](const MeshItem& item) { return _occlusion.hides(item.world_min, item.world_max); };
    // Transparent items can be hidden though they never hide others. Matrices of removed items
    // stay in _matrices, which keeps the other indices valid.
    for (std::vector<MeshItem>* items : {&_opaque_items, &_transparent_items}) {
        const auto kept_end = std::remove_if(items->begin(), items->end(), hidden);
        _occluded += int(items->end() - kept_end);
        items->erase(kept_end, items->end());
    }
}

void RenderList::add_sprite(const Sprite3D* node, const QMatrix4x4& world)
{
    if (node->image().isNull() || node->pixel_size() <= 0.0f || node->modulate().alpha() == 0) {
        return;
    }
    const QSizeF size = node->world_size();
    const float scale = std::max({column(world, 0).length(), column(world, 1).length(), column(world, 2).length()});
    // Half the diagonal times the largest stretch encloses the quad however it is turned, as a
    // billboard's facing is not that of its node: a 3 by 4 sprite at scale 1 gets 2.5.
    const float radius = 0.5f * float(std::hypot(size.width(), size.height())) * scale;
    const QVector3D centre = world.map(QVector3D());
    if (!_frustum.intersects_sphere(centre, radius)) {
        ++_culled;
        return;
    }
    _matrices.push_back(world);
    _sprite_items.push_back(
        {QVector3D::dotProduct(centre - _camera_position, _camera_forward), int(_matrices.size() - 1), node});
}

bool RenderList::same_batch(const MeshItem& a, const MeshItem& b)
{
    // These must be the keys the opaque sort groups by; a key missing from the sort would split
    // the batches.
    return a.mesh_id == b.mesh_id && a.material_key == b.material_key && a.pixel_fog == b.pixel_fog;
}

void RenderList::emit_meshes(std::vector<MeshItem>& items, std::vector<MeshBatch>& batches)
{
    const MeshItem* previous = nullptr;
    for (const MeshItem& item : items) {
        const QMatrix4x4& world = _matrices[size_t(item.matrix)];
        MeshInstanceData& data = _mesh_instances.emplace_back();
        for (int axis = 0; axis < 3; ++axis) {
            for (int row = 0; row < 3; ++row) {
                // The translation lands in elements 3, 7 and 11. The bottom row is left out, so
                // the matrix has to be affine.
                data.model[4 * axis + row] = world(row, axis);
            }
            data.model[4 * axis + 3] = world(axis, 3);
        }
        const Material& material = item.node->material();
        store(data.color, material.albedo);
        if (!material.transparent) {
            // An opaque material ignores the alpha of its albedo.
            data.color[3] = 1.0f;
        }

        // Only the item just before is compared, so transparent items A, B, A make three batches;
        // joining the two A's would break the back to front order. previous starts out null on
        // each call, which keeps transparent items out of the opaque batches.
        if (previous != nullptr && same_batch(*previous, item)) {
            ++batches.back().count;
        } else {
            // first indexes _mesh_instances, which opaque and transparent batches share. The first
            // item's node lends its material state to the whole batch.
            batches.push_back({item.node, item.mesh, int(_mesh_instances.size() - 1), 1, item.pixel_fog});
        }
        previous = &item;
    }
}

void RenderList::emit_particles(const Particles3D* node)
{
    const int first = int(_billboards.size());
    for (const Particles3D::Particle& particle : node->particles()) {
        // Shortening the lifetime can leave a live particle older than it until the next process
        // step, hence the clamp.
        const float t = std::clamp(node->life_fraction(particle), 0.0f, 1.0f);
        // Corners run from -1 to 1, so the axes take half the diameter: from 0.2 to 0.4 at t = 0.5
        // the diameter is 0.3 and half is 0.15.
        const float half = 0.5f * (node->size_start() + (node->size_end() - node->size_start()) * t);
        BillboardData& data = _billboards.emplace_back();
        store(data.center, particle.position);
        store(data.right, _camera_right * half);
        store(data.up, _camera_up * half);
        store(data.color, mix(node->color_start(), node->color_end(), t));
    }
    _particle_count += int(_billboards.size()) - first;
    // The null image also stops emit_sprite from adding its quads to this batch.
    _billboard_batches.push_back({nullptr, first, int(_billboards.size()) - first});
}

void RenderList::emit_sprite(const SpriteItem& item)
{
    const QMatrix4x4& world = _matrices[size_t(item.matrix)];
    const Sprite3D* node = item.node;
    const QSizeF size = node->world_size();
    const float half_width = 0.5f * float(size.width());
    const float half_height = 0.5f * float(size.height());
    BillboardData& data = _billboards.emplace_back();
    store(data.center, world.map(QVector3D()));
    if (node->is_billboard()) {
        // The column lengths carry over the node's scale while its rotation is dropped in favour
        // of the camera's axes.
        store(data.right, _camera_right * (half_width * column(world, 0).length()));
        store(data.up, _camera_up * (half_height * column(world, 1).length()));
    } else {
        store(data.right, world.mapVector({half_width, 0.0f, 0.0f}));
        store(data.up, world.mapVector({0.0f, half_height, 0.0f}));
    }
    store(data.color, node->modulate());
    ++_sprite_count;

    const QImage* image = &node->image();
    // cacheKey is equal for QImage copies that share their pixels, so separate nodes showing one
    // image can share a batch. Only the last batch is tried, to keep the sprites back to front.
    if (!_billboard_batches.empty() && _billboard_batches.back().image != nullptr &&
        _billboard_batches.back().image->cacheKey() == image->cacheKey()) {
        ++_billboard_batches.back().count;
    } else {
        _billboard_batches.push_back({image, int(_billboards.size() - 1), 1});
    }
}
