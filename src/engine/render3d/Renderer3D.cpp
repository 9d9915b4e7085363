#include "engine/render3d/Renderer3D.h"

#include "engine/os/HeapTuning.h"
#include "engine/os/Log.h"
#include "engine/render3d/MeshInstance3D.h"
#include "engine/render3d/Scene3D.h"

#include <QGuiApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QVector3D>

#include <algorithm>
#include <cstddef>

namespace {

// Unused GPU meshes and textures are looked for this often, and a texture unused for this
// long is freed.
constexpr quint64 PURGE_INTERVAL_FRAMES = 120;

// Attribute locations, shared by the shaders and the vertex array set-up.
constexpr GLuint ATTR_POSITION = 0;
constexpr GLuint ATTR_NORMAL = 1;
constexpr GLuint ATTR_MODEL = 3;  // three columns: 3..5
constexpr GLuint ATTR_COLOR = 6;
constexpr GLuint ATTR_CORNER = 0;
constexpr GLuint ATTR_BILLBOARD = 1;  // centre, right, up, colour: 1..4

const char* const ES_HEADER = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
const char* const CORE_HEADER = "#version 330 core\n";

// The fog's kind is built into the programs (FOG_MODE, one set of programs per kind): a branch on
// it would cost every pixel, and the exponential one even where there is no fog.
const char* const FOG_FUNCTION = R"(
uniform vec3 u_camera_position;
uniform vec3 u_fog_color;
uniform vec3 u_fog_params;  // linear: scale and offset of the distance; exponential: density in z
float fog_at_distance(float d) {
#if FOG_MODE == 1
    return clamp(d * u_fog_params.x + u_fog_params.y, 0.0, 1.0);
#elif FOG_MODE == 2
    return 1.0 - exp(-u_fog_params.z * d);
#else
    return 0.0;
#endif
}
float fog_amount(vec3 world) { return fog_at_distance(distance(world, u_camera_position)); }
)";

// The instance's model matrix comes as its three axes, each with one coordinate of the
// translation in w. Normals turn with the cofactor matrix (the axes' cross products): the inverse
// transpose up to a positive scale, which normalising removes, and up to the determinant's sign,
// which a mirroring scale makes negative. Exact for any scale or shear, and it spares every
// instance a normal matrix of its own.
const char* const INSTANCE_TRANSFORM = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_color;
vec3 instance_position() {
    return mat3(i_model0.xyz, i_model1.xyz, i_model2.xyz) * a_position + vec3(i_model0.w, i_model1.w, i_model2.w);
}
vec3 instance_normal() {
    vec3 x = i_model0.xyz;
    vec3 y = i_model1.xyz;
    vec3 z = i_model2.xyz;
    vec3 yz = cross(y, z);
    vec3 n = mat3(yz, cross(z, x), cross(x, y)) * a_normal;
    return dot(x, yz) < 0.0 ? -n : n;
}
)";

// Surfaces are lit per vertex: on a software renderer the fragment shader runs on the CPU for
// every pixel, and per-pixel lighting cost more than the rest of the scene, while the meshes are
// fine enough that the light looks the same. For the same reason the fog is worked out per
// vertex and the colour reaches the pixels finished (fogged and premultiplied), except on the
// large surfaces (PIXEL_FOG: the ground, walls), whose few triangles span from the camera into
// the fog. Two-sided surfaces are lit per pixel (see MESH_TWO_SIDED), since a vertex does not
// know which side of its triangle will show.
const char* const MESH_VERTEX = R"(
uniform mat4 u_view_projection;
uniform vec3 u_light_direction;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
uniform vec3 u_emission;
uniform int u_unshaded;
#if PIXEL_FOG
out vec3 v_from_camera;
#endif
#if OPAQUE
out vec3 v_color;
#else
out vec4 v_color;
#endif
void main() {
    vec3 world = instance_position();
    vec3 color = i_color.rgb;
    if (u_unshaded == 0) {
        vec3 n = normalize(instance_normal());
        color *= u_ambient + u_light_color * max(dot(n, -u_light_direction), 0.0);
    }
    color += u_emission;
#if PIXEL_FOG
    v_from_camera = world - u_camera_position;
#else
    color = mix(color, u_fog_color, fog_amount(world));
#endif
#if OPAQUE
    v_color = color;
#elif PIXEL_FOG
    v_color = vec4(color, i_color.a);
#else
    v_color = vec4(color * i_color.a, i_color.a);
#endif
    gl_Position = u_view_projection * vec4(world, 1.0);
}
)";

// OPAQUE: drawn without blending, so the alpha is known to be one and is not carried to the pixels.
const char* const MESH_FRAGMENT = R"(
#if PIXEL_FOG
in vec3 v_from_camera;
#endif
#if OPAQUE
in vec3 v_color;
#else
in vec4 v_color;
#endif
layout(location = 0) out vec4 frag_color;
void main() {
#if PIXEL_FOG && OPAQUE
    frag_color = vec4(mix(v_color, u_fog_color, fog_at_distance(length(v_from_camera))), 1.0);
#elif PIXEL_FOG
    vec3 color = mix(v_color.rgb, u_fog_color, fog_at_distance(length(v_from_camera)));
    frag_color = vec4(color * v_color.a, v_color.a);
#elif OPAQUE
    frag_color = vec4(v_color, 1.0);
#else
    frag_color = v_color;
#endif
}
)";

// Two-sided surfaces: lit per pixel, the back side with its normal turned round.
const char* const MESH_TWO_SIDED_VERTEX = R"(
uniform mat4 u_view_projection;
out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
void main() {
    vec3 world = instance_position();
    v_world = world;
    v_normal = instance_normal();
    v_color = i_color;
    gl_Position = u_view_projection * vec4(world, 1.0);
}
)";

const char* const MESH_TWO_SIDED_FRAGMENT = R"(
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
uniform vec3 u_light_direction;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
uniform vec3 u_emission;
uniform int u_unshaded;
layout(location = 0) out vec4 frag_color;
void main() {
    vec3 color = v_color.rgb;
    if (u_unshaded == 0) {
        vec3 n = normalize(v_normal);
        if (!gl_FrontFacing) n = -n;
        color *= u_ambient + u_light_color * max(dot(n, -u_light_direction), 0.0);
    }
    color += u_emission;
    color = mix(color, u_fog_color, fog_amount(v_world));
    frag_color = vec4(color * v_color.a, v_color.a);
}
)";

// Quads are small enough for their fog to be worked out per corner.
const char* const BILLBOARD_VERTEX = R"(
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 i_center;
layout(location = 2) in vec4 i_right;
layout(location = 3) in vec4 i_up;
layout(location = 4) in vec4 i_color;
uniform mat4 u_view_projection;
out vec2 v_corner;
out vec4 v_color;
out float v_fog;
// Drawing from the atlas: the layer (below 0: a round dot) and the share of it the image covers.
flat out float v_layer;
flat out vec2 v_share;
void main() {
    vec3 world = i_center.xyz + i_right.xyz * a_corner.x + i_up.xyz * a_corner.y;
    v_corner = a_corner;
    v_layer = i_center.w;
    v_share = vec2(i_right.w, i_up.w);
    v_color = i_color;
    v_fog = fog_amount(world);
    gl_Position = u_view_projection * vec4(world, 1.0);
}
)";

// Textures hold premultiplied colours; untextured quads are soft round dots.
const char* const BILLBOARD_FRAGMENT = R"(
in vec2 v_corner;
in vec4 v_color;
in float v_fog;
flat in float v_layer;
flat in vec2 v_share;
uniform sampler2D u_texture;
uniform highp sampler2DArray u_atlas;
uniform int u_textured;
layout(location = 0) out vec4 frag_color;
void main() {
    vec4 base;
    vec2 uv = vec2(0.5 + 0.5 * v_corner.x, 0.5 - 0.5 * v_corner.y);
    if (u_textured == 2) {
        // Sampled for dots too, outside the branch on the layer, where the level's slopes hold.
        vec4 atlas = texture(u_atlas, vec3(uv * v_share, max(v_layer, 0.0)));
        base = v_layer >= 0.0 ? atlas : vec4(1.0 - smoothstep(0.6, 1.0, length(v_corner)));
    } else if (u_textured == 1) {
        base = texture(u_texture, uv);
    } else {
        base = vec4(1.0 - smoothstep(0.6, 1.0, length(v_corner)));
    }
    vec4 color = vec4(base.rgb * v_color.rgb, base.a) * v_color.a;
    if (color.a < 0.004) discard;
    color.rgb = mix(color.rgb, u_fog_color * color.a, v_fog);
    frag_color = color;
}
)";

const GLfloat CORNERS[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};

QVector3D rgb(const QColor& color, float scale)
{
    return QVector3D(float(color.redF()), float(color.greenF()), float(color.blueF())) * scale;
}

const void* offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

struct PlatformGl {
    bool available = false;
    QSurfaceFormat format;
    bool software = false;
};

// Mesa's CPU drivers name themselves in GL_RENDERER ("llvmpipe (LLVM 15.0.6, 256 bits)"), as
// does Google's SwiftShader.
bool draws_on_cpu(QOpenGLContext& context)
{
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) {
        return false;
    }
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const QByteArray renderer = QByteArray(name != nullptr ? name : "").toLower();
    context.doneCurrent();
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"}) {
        if (renderer.contains(software)) {
            return true;
        }
    }
    return false;
}

// Asked once: making a context to find out costs a few milliseconds.
const PlatformGl& platform_gl()
{
    static const PlatformGl gl = [] {
        // Qt's headless platforms count as having no GL: whether the offscreen platform has any
        // depends on a display being around, and there a failed ES request ends the process
        // with an X error. Widget tests then behave the same on every machine.
        const QString platform = QGuiApplication::platformName();
        if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
            return PlatformGl{};
        }
        QSurfaceFormat es;
        es.setRenderableType(QSurfaceFormat::OpenGLES);
        es.setVersion(3, 0);
        es.setDepthBufferSize(24);
        QOpenGLContext probe;
        probe.setFormat(es);
        if (probe.create() && probe.isOpenGLES() && probe.format().majorVersion() >= 3) {
            return PlatformGl{true, es, draws_on_cpu(probe)};
        }
        QSurfaceFormat desktop;
        desktop.setRenderableType(QSurfaceFormat::OpenGL);
        desktop.setVersion(3, 3);
        desktop.setProfile(QSurfaceFormat::CoreProfile);
        desktop.setDepthBufferSize(24);
        QOpenGLContext fallback;
        fallback.setFormat(desktop);
        const bool available = fallback.create();
        return PlatformGl{available, desktop, available && draws_on_cpu(fallback)};
    }();
    return gl;
}

}  // namespace

Renderer3D::Renderer3D() = default;

Renderer3D::~Renderer3D()
{
    if (_context != nullptr && QOpenGLContext::currentContext() == _context) {
        release();
    }
}

QSurfaceFormat Renderer3D::preferred_format() { return platform_gl().format; }

bool Renderer3D::is_gl_available() { return platform_gl().available; }

bool Renderer3D::is_software_renderer() { return platform_gl().software; }

bool Renderer3D::initialize()
{
    if (_gl != nullptr) {
        return true;
    }
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (context == nullptr) {
        Log::warning(QStringLiteral("[Renderer3D] No current GL context."));
        return false;
    }
    const QSurfaceFormat format = context->format();
    const int version = format.majorVersion() * 10 + format.minorVersion();
    _is_es = context->isOpenGLES();
    if (version < (_is_es ? 30 : 33)) {
        Log::warning(QStringLiteral("[Renderer3D] OpenGL%1 %2.%3 is too old.")
                         .arg(_is_es ? QStringLiteral(" ES") : QString())
                         .arg(format.majorVersion())
                         .arg(format.minorVersion()));
        return false;
    }
    _gl = context->extraFunctions();
    _context = context;

    // The arena's kind of fog; the other kinds are built when a scene first asks for them.
    if (programs_for(Environment3D::FogMode::Linear) == nullptr) {
        release();
        return false;
    }

    _gl->glGenBuffers(1, &_mesh_instance_buffer);
    _gl->glGenBuffers(1, &_billboard_instance_buffer);
    _gl->glGenBuffers(1, &_corner_buffer);
    _gl->glBindBuffer(GL_ARRAY_BUFFER, _corner_buffer);
    _gl->glBufferData(GL_ARRAY_BUFFER, sizeof(CORNERS), CORNERS, GL_STATIC_DRAW);

    _gl->glGenVertexArrays(1, &_billboard_vao);
    _gl->glBindVertexArray(_billboard_vao);
    _gl->glEnableVertexAttribArray(ATTR_CORNER);
    _gl->glVertexAttribPointer(ATTR_CORNER, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    for (GLuint i = 0; i < 4; ++i) {
        _gl->glEnableVertexAttribArray(ATTR_BILLBOARD + i);
        _gl->glVertexAttribDivisor(ATTR_BILLBOARD + i, 1);
    }
    _gl->glBindVertexArray(0);
    _gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

Renderer3D::Programs* Renderer3D::programs_for(Environment3D::FogMode fog_mode)
{
    Programs& set = _programs[size_t(fog_mode)];
    if (set.built) {
        return &set;
    }
    if (set.failed) {
        return nullptr;
    }
    const QByteArray defines = QByteArrayLiteral("#define FOG_MODE ") + QByteArray::number(int(fog_mode)) + '\n';
    const auto mesh_defines = [&defines](bool pixel_fog, bool opaque) {
        return defines + QByteArrayLiteral("#define PIXEL_FOG ") + (pixel_fog ? '1' : '0') +
               QByteArrayLiteral("\n#define OPAQUE ") + (opaque ? '1' : '0') + '\n';
    };
    set.mesh.id = build_program(mesh_defines(false, false), INSTANCE_TRANSFORM, MESH_VERTEX, MESH_FRAGMENT);
    set.mesh_opaque.id = build_program(mesh_defines(false, true), INSTANCE_TRANSFORM, MESH_VERTEX, MESH_FRAGMENT);
    set.mesh_pixel_fog.id = build_program(mesh_defines(true, false), INSTANCE_TRANSFORM, MESH_VERTEX, MESH_FRAGMENT);
    set.mesh_pixel_fog_opaque.id =
        build_program(mesh_defines(true, true), INSTANCE_TRANSFORM, MESH_VERTEX, MESH_FRAGMENT);
    set.two_sided.id = build_program(defines, INSTANCE_TRANSFORM, MESH_TWO_SIDED_VERTEX, MESH_TWO_SIDED_FRAGMENT);
    set.billboard.id = build_program(defines, "", BILLBOARD_VERTEX, BILLBOARD_FRAGMENT);
    const std::array<Program*, 6> all = set.all();
    if (std::any_of(all.begin(), all.end(), [](const Program* program) { return program->id == 0; })) {
        for (Program* program : all) {
            if (program->id != 0) {
                _gl->glDeleteProgram(program->id);
            }
            *program = Program();
        }
        set.failed = true;
        return nullptr;
    }
    for (Program* program : all) {
        const auto location = [program, this](const char* name) { return _gl->glGetUniformLocation(program->id, name); };
        program->view_projection = location("u_view_projection");
        program->camera_position = location("u_camera_position");
        program->fog_color = location("u_fog_color");
        program->fog_params = location("u_fog_params");
        program->light_direction = location("u_light_direction");
        program->light_color = location("u_light_color");
        program->ambient = location("u_ambient");
        program->emission = location("u_emission");
        program->unshaded = location("u_unshaded");
        program->textured = location("u_textured");
        program->texture = location("u_texture");
        program->atlas = location("u_atlas");
    }
    set.built = true;
    // The compiler's built-in function library takes megabytes; it is loaded again should
    // another kind of fog need its programs.
    _gl->glReleaseShaderCompiler();
    HeapTuning::return_free_pages_to_the_system();
    return &set;
}

GLuint Renderer3D::build_program(const QByteArray& defines, const char* vertex_prelude, const char* vertex_body,
                                 const char* fragment_body)
{
    const char* header = _is_es ? ES_HEADER : CORE_HEADER;
    auto compile = [&](GLenum type, std::initializer_list<const char*> parts) -> GLuint {
        const GLuint shader = _gl->glCreateShader(type);
        std::vector<const char*> sources(parts);
        _gl->glShaderSource(shader, GLsizei(sources.size()), sources.data(), nullptr);
        _gl->glCompileShader(shader);
        GLint ok = GL_FALSE;
        _gl->glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (ok != GL_TRUE) {
            char log[2048] = {};
            _gl->glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
            Log::warning(QStringLiteral("[Renderer3D] Shader does not compile: %1").arg(QString::fromUtf8(log)));
            _gl->glDeleteShader(shader);
            return 0;
        }
        return shader;
    };
    const GLuint vertex =
        compile(GL_VERTEX_SHADER, {header, defines.constData(), FOG_FUNCTION, vertex_prelude, vertex_body});
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, {header, defines.constData(), FOG_FUNCTION, fragment_body});
    GLuint program = 0;
    if (vertex != 0 && fragment != 0) {
        program = _gl->glCreateProgram();
        _gl->glAttachShader(program, vertex);
        _gl->glAttachShader(program, fragment);
        _gl->glLinkProgram(program);
        GLint ok = GL_FALSE;
        _gl->glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            char log[2048] = {};
            _gl->glGetProgramInfoLog(program, sizeof(log) - 1, nullptr, log);
            Log::warning(QStringLiteral("[Renderer3D] Shaders do not link: %1").arg(QString::fromUtf8(log)));
            _gl->glDeleteProgram(program);
            program = 0;
        }
    }
    if (vertex != 0) {
        _gl->glDeleteShader(vertex);
    }
    if (fragment != 0) {
        _gl->glDeleteShader(fragment);
    }
    return program;
}

void Renderer3D::release()
{
    if (_gl == nullptr) {
        return;
    }
    for (auto& [id, mesh] : _meshes) {
        _gl->glDeleteVertexArrays(1, &mesh.vao);
        _gl->glDeleteBuffers(1, &mesh.vertex_buffer);
        _gl->glDeleteBuffers(1, &mesh.index_buffer);
    }
    _meshes.clear();
    for (auto& [key, texture] : _textures) {
        _gl->glDeleteTextures(1, &texture.id);
    }
    _textures.clear();
    _atlas.release(_gl);
    for (GLuint* buffer : {&_mesh_instance_buffer, &_billboard_instance_buffer, &_corner_buffer}) {
        if (*buffer != 0) {
            _gl->glDeleteBuffers(1, buffer);
            *buffer = 0;
        }
    }
    _mesh_instance_capacity = 0;
    _billboard_instance_capacity = 0;
    if (_billboard_vao != 0) {
        _gl->glDeleteVertexArrays(1, &_billboard_vao);
        _billboard_vao = 0;
    }
    for (Programs& set : _programs) {
        for (Program* program : set.all()) {
            if (program->id != 0) {
                _gl->glDeleteProgram(program->id);
            }
        }
        set = Programs();
    }
    _active = nullptr;
    _gl = nullptr;
    _context = nullptr;
}

void Renderer3D::render(const Scene3D& scene, const QSize& pixel_size)
{
    _stats = RenderStats();
    // Without a working renderer the frame is still cleared, so a viewport never shows garbage.
    QOpenGLContext* current = QOpenGLContext::currentContext();
    QOpenGLExtraFunctions* gl = _gl != nullptr ? _gl : current != nullptr ? current->extraFunctions() : nullptr;
    if (gl == nullptr || pixel_size.isEmpty()) {
        return;
    }
    const QColor background = scene.environment().background;
    gl->glViewport(0, 0, pixel_size.width(), pixel_size.height());
    gl->glClearColor(float(background.redF()), float(background.greenF()), float(background.blueF()), 1.0f);
    gl->glDepthMask(GL_TRUE);
    gl->glClearDepthf(1.0f);
    gl->glStencilMask(0xFF);
    gl->glClearStencil(0);
    // Depth and stencil share one buffer: clearing only the depth makes the driver keep the
    // stencil bits with a slow masked clear.
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (_gl != nullptr && is_software_renderer()) {
        // A renderer on the CPU starts on what is flushed while the calls after it are still
        // being prepared: its threads clear the frame while this thread sets up the scene. (On a
        // GPU that draws in tiles a flush in the middle of a frame would cost a pass of its own.)
        gl->glFlush();
    }
    if (_gl == nullptr) {
        return;
    }

    _active = programs_for(scene.environment().fog_mode);
    if (_active == nullptr) {
        return;
    }
    _list.build(scene, pixel_size);
    _stats.culled = _list.culled_count();
    _stats.occluded = _list.occluded_count();
    if (_list.has_camera()) {
        _view_projection = _list.view_projection();
        if (_rows_top_down) {
            // Turning the clip space over also turns the winding seen on screen.
            QMatrix4x4 turn_over;
            turn_over.scale(1.0f, -1.0f, 1.0f);
            _view_projection = turn_over * _view_projection;
        }
        _gl->glEnable(GL_DEPTH_TEST);
        _gl->glDepthFunc(GL_LESS);
        _gl->glFrontFace(_rows_top_down ? GL_CW : GL_CCW);
        _gl->glCullFace(GL_BACK);
        _gl->glDisable(GL_BLEND);

        if (!_list.mesh_instances().empty()) {
            upload(_mesh_instance_buffer, _mesh_instance_capacity, _list.mesh_instances().data(),
                   GLsizeiptr(_list.mesh_instances().size() * sizeof(RenderList::MeshInstanceData)));
            const DirectionalLight3D* light = scene.light();
            const bool lit = light != nullptr && light->is_visible_in_tree() && light->is_enabled_in_tree();
            _lighting.direction = lit ? light->direction() : QVector3D(0, -1, 0);
            _lighting.color = lit ? rgb(light->color(), light->energy()) : QVector3D();
            _lighting.ambient = rgb(scene.environment().ambient_color, scene.environment().ambient_energy);
            _current_mesh_program = nullptr;

            draw_mesh_batches(_list.opaque_batches(), scene);
            // Premultiplied colours; the framebuffer's alpha stays opaque for the window compositor.
            _gl->glEnable(GL_BLEND);
            _gl->glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
            _gl->glDepthMask(GL_FALSE);
            draw_mesh_batches(_list.transparent_batches(), scene);
        }
        draw_billboards(scene);

        _gl->glDepthMask(GL_TRUE);
        _gl->glDisable(GL_BLEND);
        _gl->glDisable(GL_CULL_FACE);
        _gl->glDisable(GL_DEPTH_TEST);
        _gl->glBindVertexArray(0);
        _gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
        _gl->glUseProgram(0);
    }
    _stats.instances = _list.instance_count();
    _stats.sprites = _list.sprite_count();
    _stats.particles = _list.particle_count();

    if (++_frame % PURGE_INTERVAL_FRAMES == 0) {
        purge_unused();
    }
}

void Renderer3D::set_frame_uniforms(const Program& program, const Scene3D& scene)
{
    const Environment3D& env = scene.environment();
    _gl->glUniformMatrix4fv(program.view_projection, 1, GL_FALSE, _view_projection.constData());
    const QVector3D eye = _list.camera_position();
    _gl->glUniform3f(program.camera_position, eye.x(), eye.y(), eye.z());
    const QVector3D fog = rgb(env.fog_color, 1.0f);
    _gl->glUniform3f(program.fog_color, fog.x(), fog.y(), fog.z());
    // Linear fog: (distance - start) / (end - start) as distance * scale + offset.
    const float scale = 1.0f / std::max(env.fog_end - env.fog_start, 0.0001f);
    _gl->glUniform3f(program.fog_params, scale, -env.fog_start * scale, env.fog_density);
}

void Renderer3D::use_mesh_program(Program& program, const Scene3D& scene)
{
    if (_current_mesh_program == &program) {
        return;
    }
    _current_mesh_program = &program;
    _gl->glUseProgram(program.id);
    if (program.frame == _frame + 1) {
        return;
    }
    program.frame = _frame + 1;
    set_frame_uniforms(program, scene);
    const Lighting& l = _lighting;
    _gl->glUniform3f(program.light_direction, l.direction.x(), l.direction.y(), l.direction.z());
    _gl->glUniform3f(program.light_color, l.color.x(), l.color.y(), l.color.z());
    _gl->glUniform3f(program.ambient, l.ambient.x(), l.ambient.y(), l.ambient.z());
}

void Renderer3D::upload(GLuint buffer, GLsizeiptr& capacity, const void* data, GLsizeiptr bytes)
{
    _gl->glBindBuffer(GL_ARRAY_BUFFER, buffer);
    if (bytes > capacity) {
        // Grow with headroom so a slowly growing scene does not reallocate every frame.
        capacity = std::max<GLsizeiptr>(bytes + bytes / 2, 4096);
        _gl->glBufferData(GL_ARRAY_BUFFER, capacity, nullptr, GL_DYNAMIC_DRAW);
    }
    _gl->glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, data);
}

Renderer3D::GpuMesh* Renderer3D::mesh_buffers(const std::shared_ptr<const Mesh>& mesh)
{
    const auto found = _meshes.find(mesh->id());
    if (found != _meshes.end()) {
        return &found->second;
    }
    GpuMesh gpu;
    gpu.mesh = mesh;
    gpu.index_count = GLsizei(mesh->indices().size());
    _gl->glGenVertexArrays(1, &gpu.vao);
    _gl->glBindVertexArray(gpu.vao);
    _gl->glGenBuffers(1, &gpu.vertex_buffer);
    _gl->glBindBuffer(GL_ARRAY_BUFFER, gpu.vertex_buffer);
    _gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh->vertices().size() * sizeof(Mesh::Vertex)),
                      mesh->vertices().data(), GL_STATIC_DRAW);
    _gl->glEnableVertexAttribArray(ATTR_POSITION);
    _gl->glVertexAttribPointer(ATTR_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(Mesh::Vertex),
                               offset(offsetof(Mesh::Vertex, position)));
    _gl->glEnableVertexAttribArray(ATTR_NORMAL);
    _gl->glVertexAttribPointer(ATTR_NORMAL, 3, GL_FLOAT, GL_FALSE, sizeof(Mesh::Vertex),
                               offset(offsetof(Mesh::Vertex, normal)));
    _gl->glGenBuffers(1, &gpu.index_buffer);
    _gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.index_buffer);
    _gl->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh->indices().size() * sizeof(quint32)),
                      mesh->indices().data(), GL_STATIC_DRAW);
    for (GLuint i = ATTR_MODEL; i <= ATTR_COLOR; ++i) {
        _gl->glEnableVertexAttribArray(i);
        _gl->glVertexAttribDivisor(i, 1);
    }
    _gl->glBindVertexArray(0);
    return &_meshes.emplace(mesh->id(), gpu).first->second;
}

void Renderer3D::draw_mesh_batches(const std::vector<RenderList::MeshBatch>& batches, const Scene3D& scene)
{
    constexpr GLsizei stride = sizeof(RenderList::MeshInstanceData);
    for (const RenderList::MeshBatch& batch : batches) {
        const GpuMesh* gpu = mesh_buffers(*batch.mesh);
        const Material& material = batch.node->material();
        const bool one_sided = material.cull_mode == Material::CullMode::Back;
        const bool opaque = !material.transparent;
        Program& program = !one_sided        ? _active->two_sided
                           : batch.pixel_fog ? (opaque ? _active->mesh_pixel_fog_opaque : _active->mesh_pixel_fog)
                                             : (opaque ? _active->mesh_opaque : _active->mesh);
        use_mesh_program(program, scene);
        const QVector3D emission = rgb(material.emission, material.emission_energy);
        // Set only when they change: each change makes the driver take the program's values anew.
        if (!program.has_material || emission != program.emission_value) {
            _gl->glUniform3f(program.emission, emission.x(), emission.y(), emission.z());
            program.emission_value = emission;
        }
        if (!program.has_material || material.unshaded != program.unshaded_value) {
            _gl->glUniform1i(program.unshaded, material.unshaded ? 1 : 0);
            program.unshaded_value = material.unshaded;
        }
        program.has_material = true;
        if (one_sided) {
            _gl->glEnable(GL_CULL_FACE);
        } else {
            _gl->glDisable(GL_CULL_FACE);
        }

        _gl->glBindVertexArray(gpu->vao);
        _gl->glBindBuffer(GL_ARRAY_BUFFER, _mesh_instance_buffer);
        const size_t base = size_t(batch.first) * size_t(stride);
        for (GLuint i = 0; i < 3; ++i) {
            _gl->glVertexAttribPointer(ATTR_MODEL + i, 4, GL_FLOAT, GL_FALSE, stride,
                                       offset(base + offsetof(RenderList::MeshInstanceData, model) + 16 * i));
        }
        _gl->glVertexAttribPointer(ATTR_COLOR, 4, GL_FLOAT, GL_FALSE, stride,
                                   offset(base + offsetof(RenderList::MeshInstanceData, color)));
        _gl->glDrawElementsInstanced(GL_TRIANGLES, gpu->index_count, GL_UNSIGNED_INT, nullptr, batch.count);
        ++_stats.draw_calls;
        _stats.triangles += gpu->index_count / 3 * batch.count;
    }
}

void Renderer3D::draw_billboards(const Scene3D& scene)
{
    if (_list.billboards().empty()) {
        return;
    }
    // Dots and images in the atlas carry their layer in the instance data (the spare w of the
    // centre, right and up vectors), so runs of them draw in one call whatever their images.
    _billboard_data.assign(_list.billboards().begin(), _list.billboards().end());
    _billboard_in_atlas.clear();
    for (const RenderList::BillboardBatch& batch : _list.billboard_batches()) {
        SpriteAtlas::Place place;
        if (batch.image != nullptr) {
            place = _atlas.place(_gl, *batch.image, _frame);
        }
        const bool in_atlas = batch.image == nullptr || place.layer >= 0;
        _billboard_in_atlas.push_back(in_atlas);
        for (int i = batch.first; i < batch.first + batch.count; ++i) {
            RenderList::BillboardData& data = _billboard_data[size_t(i)];
            data.center[3] = batch.image == nullptr ? -1.0f : float(place.layer);
            data.right[3] = place.width_share;
            data.up[3] = place.height_share;
        }
    }
    constexpr GLsizei stride = sizeof(RenderList::BillboardData);
    upload(_billboard_instance_buffer, _billboard_instance_capacity, _billboard_data.data(),
           GLsizeiptr(_billboard_data.size() * size_t(stride)));
    const Program& program = _active->billboard;
    _gl->glUseProgram(program.id);
    set_frame_uniforms(program, scene);
    _gl->glDisable(GL_CULL_FACE);
    _gl->glEnable(GL_BLEND);
    _gl->glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    _gl->glDepthMask(GL_FALSE);
    _gl->glUniform1i(program.texture, 0);
    _gl->glUniform1i(program.atlas, 1);
    _gl->glActiveTexture(GL_TEXTURE1);
    _gl->glBindTexture(GL_TEXTURE_2D_ARRAY, _atlas.texture());
    _gl->glActiveTexture(GL_TEXTURE0);
    _gl->glBindVertexArray(_billboard_vao);
    _gl->glBindBuffer(GL_ARRAY_BUFFER, _billboard_instance_buffer);
    const std::vector<RenderList::BillboardBatch>& batches = _list.billboard_batches();
    for (size_t b = 0; b < batches.size();) {
        const RenderList::BillboardBatch& batch = batches[b];
        int count = batch.count;
        size_t next = b + 1;
        if (_billboard_in_atlas[b]) {
            // The batches follow each other in the instance data, back to front.
            while (next < batches.size() && _billboard_in_atlas[next]) {
                count += batches[next].count;
                ++next;
            }
            _gl->glUniform1i(program.textured, 2);
        } else {
            _gl->glBindTexture(GL_TEXTURE_2D, texture_for(*batch.image));
            _gl->glUniform1i(program.textured, 1);
        }
        const size_t base = size_t(batch.first) * size_t(stride);
        for (GLuint i = 0; i < 4; ++i) {
            _gl->glVertexAttribPointer(ATTR_BILLBOARD + i, 4, GL_FLOAT, GL_FALSE, stride, offset(base + 16 * i));
        }
        _gl->glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
        ++_stats.draw_calls;
        b = next;
    }
    _gl->glBindTexture(GL_TEXTURE_2D, 0);
    _gl->glActiveTexture(GL_TEXTURE1);
    _gl->glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    _gl->glActiveTexture(GL_TEXTURE0);
}

GLuint Renderer3D::texture_for(const QImage& image)
{
    const auto found = _textures.find(image.cacheKey());
    if (found != _textures.end()) {
        found->second.last_used_frame = _frame;
        return found->second.id;
    }
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    GpuTexture texture;
    texture.last_used_frame = _frame;
    _gl->glGenTextures(1, &texture.id);
    _gl->glBindTexture(GL_TEXTURE_2D, texture.id);
    _gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The smaller levels are made here rather than by glGenerateMipmap: on a software renderer
    // the first call compiles a shader in the driver, a stall of tens of milliseconds in the
    // frame that first shows a label. Each level halves the one before (the box filter that
    // generated levels use too), down to one pixel.
    QImage level = rgba;
    GLint index = 0;
    while (true) {
        _gl->glTexImage2D(GL_TEXTURE_2D, index, GL_RGBA8, level.width(), level.height(), 0, GL_RGBA,
                          GL_UNSIGNED_BYTE, level.constBits());
        if (level.width() == 1 && level.height() == 1) {
            break;
        }
        level = level.scaled(std::max(level.width() / 2, 1), std::max(level.height() / 2, 1), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        ++index;
    }
    _gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, index);
    _gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    _gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    _gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    _gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    _textures.emplace(image.cacheKey(), texture);
    return texture.id;
}

void Renderer3D::purge_unused()
{
    for (auto it = _meshes.begin(); it != _meshes.end();) {
        if (it->second.mesh.expired()) {
            _gl->glDeleteVertexArrays(1, &it->second.vao);
            _gl->glDeleteBuffers(1, &it->second.vertex_buffer);
            _gl->glDeleteBuffers(1, &it->second.index_buffer);
            it = _meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (_frame - it->second.last_used_frame > PURGE_INTERVAL_FRAMES) {
            _gl->glDeleteTextures(1, &it->second.id);
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}
