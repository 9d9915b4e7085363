#pragma once
// Draws a Scene3D through its camera into the current GL framebuffer (OpenGL ES 3.0 or OpenGL 3.3).

#include "engine/render3d/Environment3D.h"
#include "engine/render3d/RenderList.h"
#include "engine/render3d/RenderStats.h"
#include "engine/render3d/SpriteAtlas.h"

#include <QOpenGLContext>
#include <QPointer>
#include <QSize>
#include <QSurfaceFormat>
#include <QVector3D>
#include <QtGui/qopengl.h>

#include <array>
#include <memory>
#include <unordered_map>

class Mesh;
class QOpenGLExtraFunctions;
class Scene3D;

// One renderer per GL context: it keeps that context's shaders, mesh buffers and textures.
// Mesh buffers and label textures are made on first use and freed some frames after the last
// mesh or image they came from is gone.
class Renderer3D {
public:
    Renderer3D();
    ~Renderer3D();
    Renderer3D(const Renderer3D&) = delete;
    Renderer3D& operator=(const Renderer3D&) = delete;

    // OpenGL ES 3.0 where the platform gives it, otherwise an OpenGL 3.3 core profile.
    static QSurfaceFormat preferred_format();
    // Whether this platform makes GL contexts; false on Qt's offscreen and minimal platforms.
    static bool is_gl_available();
    // Whether those contexts draw on the CPU (Mesa's llvmpipe or softpipe, SwiftShader).
    static bool is_software_renderer();

    // Needs a current context. False, with a warning, when the context is too old or a shader
    // fails to build; render() then only clears to the background.
    bool initialize();
    bool is_initialized() const { return _gl != nullptr; }
    // Draws into the bound framebuffer, whose size in pixels is given.
    void render(const Scene3D& scene, const QSize& pixel_size);
    // Frees the GL objects; needs the same context current. The destructor does it when that
    // context is current, and otherwise leaves the objects to die with their context.
    void release();

    const RenderStats& stats() const { return _stats; }

    // Draws the frame upside down in GL's terms, so that reading the framebuffer back from its
    // first row gives the rows top to bottom, as images hold them.
    void set_rows_top_down(bool top_down) { _rows_top_down = top_down; }

private:
    struct GpuMesh {
        GLuint vao = 0;
        GLuint vertex_buffer = 0;
        GLuint index_buffer = 0;
        GLsizei index_count = 0;
        std::weak_ptr<const Mesh> mesh;
    };
    struct GpuTexture {
        GLuint id = 0;
        quint64 last_used_frame = 0;
    };
    struct Program {
        GLuint id = 0;
        GLint view_projection = -1;
        GLint camera_position = -1;
        GLint fog_color = -1;
        GLint fog_params = -1;
        // Mesh programs only.
        GLint light_direction = -1;
        GLint light_color = -1;
        GLint ambient = -1;
        GLint emission = -1;
        GLint unshaded = -1;
        // The material values the program holds, once has_material.
        bool has_material = false;
        QVector3D emission_value;
        bool unshaded_value = false;
        // Billboard programs only.
        GLint textured = -1;
        GLint texture = -1;
        GLint atlas = -1;
        // The frame whose uniforms the program holds.
        quint64 frame = 0;
    };
    // The programs for one kind of fog.
    struct Programs {
        Program mesh;
        Program mesh_opaque;
        // For large surfaces: fogged per pixel.
        Program mesh_pixel_fog;
        Program mesh_pixel_fog_opaque;
        Program two_sided;
        Program billboard;
        std::array<Program*, 6> all()
        {
            return {&mesh, &mesh_opaque, &mesh_pixel_fog, &mesh_pixel_fog_opaque, &two_sided, &billboard};
        }
        bool built = false;
        bool failed = false;
    };
    // The light of the frame being drawn.
    struct Lighting {
        QVector3D direction;
        QVector3D color;
        QVector3D ambient;
    };

    // Built on first use; nullptr (warned about) when a shader does not build.
    Programs* programs_for(Environment3D::FogMode fog_mode);
    GLuint build_program(const QByteArray& defines, const char* vertex_prelude, const char* vertex_body,
                         const char* fragment_body);
    void set_frame_uniforms(const Program& program, const Scene3D& scene);
    // Makes the program current, with this frame's uniforms.
    void use_mesh_program(Program& program, const Scene3D& scene);
    GpuMesh* mesh_buffers(const std::shared_ptr<const Mesh>& mesh);
    GLuint texture_for(const QImage& image);
    void upload(GLuint buffer, GLsizeiptr& capacity, const void* data, GLsizeiptr bytes);
    void draw_mesh_batches(const std::vector<RenderList::MeshBatch>& batches, const Scene3D& scene);
    void draw_billboards(const Scene3D& scene);
    void purge_unused();

    QOpenGLExtraFunctions* _gl = nullptr;
    QPointer<QOpenGLContext> _context;
    bool _is_es = false;
    bool _rows_top_down = false;
    QMatrix4x4 _view_projection;
    // By Environment3D::FogMode.
    std::array<Programs, 3> _programs;
    Programs* _active = nullptr;
    Program* _current_mesh_program = nullptr;
    Lighting _lighting;

    GLuint _mesh_instance_buffer = 0;
    GLsizeiptr _mesh_instance_capacity = 0;
    GLuint _billboard_vao = 0;
    GLuint _corner_buffer = 0;
    GLuint _billboard_instance_buffer = 0;
    GLsizeiptr _billboard_instance_capacity = 0;

    std::unordered_map<quint64, GpuMesh> _meshes;
    std::unordered_map<qint64, GpuTexture> _textures;
    SpriteAtlas _atlas;
    // This frame's billboards with their atlas layers, and whether each batch draws from the atlas.
    std::vector<RenderList::BillboardData> _billboard_data;
    std::vector<bool> _billboard_in_atlas;
    quint64 _frame = 0;
    RenderList _list;
    RenderStats _stats;
};
