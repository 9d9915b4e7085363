#pragma once
// One frame's drawing work gathered from a scene without GL: culled, grouped into batches, sorted.

#include "engine/render3d/Frustum.h"
#include "engine/render3d/OcclusionBuffer.h"

#include <QImage>
#include <QMatrix4x4>
#include <QSize>
#include <QVector3D>

#include <memory>
#include <vector>

class Mesh;
class MeshInstance3D;
class Node3D;
class Particles3D;
class Scene3D;
class Sprite3D;

// Each mesh instance draws the coarsest version of its mesh that is good enough for the size it
// shows on screen; instances wholly behind the opaque boxes in view (walls, blocks) are left out. Opaque mesh instances are grouped by (mesh, material without its albedo), one batch per group,
// the batches and the instances within each nearest first; transparent ones are sorted back to front and only neighbours with the same key share a batch.
// Particle systems come next, one batch each, then sprites and labels back to front. The
// vectors keep their capacity from frame to frame.
class RenderList {
public:
    // Per-instance data as the GPU reads it: the model matrix's three axes, each followed by one
    // coordinate of the translation (x axis and x, y axis and y, z axis and z), and the albedo.
    struct MeshInstanceData {
        float model[12];
        float color[4];
    };
    // Every instance of a batch draws `mesh` (the node's mesh or a coarser version of it) with
    // the material state of `node`. Large instances that reach into the fog (see
    // PIXEL_FOG_ABOVE_METRES) batch apart and are fogged per pixel.
    struct MeshBatch {
        const MeshInstance3D* node;
        const std::shared_ptr<const Mesh>* mesh;
        int first;
        int count;
        bool pixel_fog;
    };
    // A quad: centre + corner.x * right + corner.y * up for corners in [-1, 1].
    struct BillboardData {
        float center[4];
        float right[4];
        float up[4];
        float color[4];
    };
    // No image: round particles.
    struct BillboardBatch {
        const QImage* image;
        int first;
        int count;
    };

    // Without a camera the list stays empty.
    void build(const Scene3D& scene, const QSize& viewport_size);

    bool has_camera() const { return _has_camera; }
    const QMatrix4x4& view_projection() const { return _view_projection; }
    QVector3D camera_position() const { return _camera_position; }

    const std::vector<MeshInstanceData>& mesh_instances() const { return _mesh_instances; }
    const std::vector<MeshBatch>& opaque_batches() const { return _opaque_batches; }
    const std::vector<MeshBatch>& transparent_batches() const { return _transparent_batches; }
    const std::vector<BillboardData>& billboards() const { return _billboards; }
    const std::vector<BillboardBatch>& billboard_batches() const { return _billboard_batches; }

    int instance_count() const { return int(_mesh_instances.size()); }
    int culled_count() const { return _culled; }
    int occluded_count() const { return _occluded; }
    int sprite_count() const { return _sprite_count; }
    int particle_count() const { return _particle_count; }

private:
    struct MeshItem {
        const std::shared_ptr<const Mesh>* mesh;
        quint64 mesh_id;
        quint64 material_key;
        float depth;
        int matrix;
        const MeshInstance3D* node;
        bool pixel_fog;
        // The world box around the instance.
        QVector3D world_min;
        QVector3D world_max;
    };
    struct Occluder {
        int matrix;
        const Mesh* mesh;
    };
    // Opaque items [begin, end) that draw in one batch; nearest is the first one's depth.
    struct ItemRun {
        size_t begin;
        size_t end;
        float nearest;
    };
    struct SpriteItem {
        float depth;
        int matrix;
        const Sprite3D* node;
    };

    void clear();
    void gather(const Node3D* node, const QMatrix4x4& parent_world);
    void add_mesh(const MeshInstance3D* node, const QMatrix4x4& world);
    void add_sprite(const Sprite3D* node, const QMatrix4x4& world);
    static bool same_batch(const MeshItem& a, const MeshItem& b);
    void leave_out_occluded(const QSize& viewport_size);
    void emit_meshes(std::vector<MeshItem>& items, std::vector<MeshBatch>& batches);
    void emit_particles(const Particles3D* node);
    void emit_sprite(const SpriteItem& item);

    bool _has_camera = false;
    QMatrix4x4 _view_projection;
    QVector3D _camera_position;
    // Distance from the camera at which the scene's fog begins; infinite without fog.
    float _fog_start = 0.0f;
    QVector3D _camera_forward;
    QVector3D _camera_right;
    QVector3D _camera_up;
    // How many pixels a metre covers one metre in front of the camera.
    float _pixels_per_metre_at_unit_depth = 0.0f;
    Frustum _frustum{QMatrix4x4()};

    std::vector<QMatrix4x4> _matrices;
    std::vector<MeshItem> _opaque_items;
    std::vector<ItemRun> _opaque_runs;
    std::vector<MeshItem> _ordered_items;
    std::vector<MeshItem> _transparent_items;
    std::vector<Occluder> _occluders;
    OcclusionBuffer _occlusion;
    std::vector<SpriteItem> _sprite_items;
    std::vector<const Particles3D*> _particle_nodes;

    std::vector<MeshInstanceData> _mesh_instances;
    std::vector<MeshBatch> _opaque_batches;
    std::vector<MeshBatch> _transparent_batches;
    std::vector<BillboardData> _billboards;
    std::vector<BillboardBatch> _billboard_batches;
    int _culled = 0;
    int _occluded = 0;
    int _sprite_count = 0;
    int _particle_count = 0;
};
