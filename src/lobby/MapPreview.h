#pragma once
// The map preview window: a slowly turning 3D model of one map, its playable badge, description,
// seven facts and the button that leads on to playing it.

#include "arena/sim/MapKind.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render3d/Node3D.h"
#include "lobby/MapRecord.h"

#include <QObject>
#include <QPointer>
#include <QVector3D>

#include <functional>
#include <memory>

class Camera3D;
class OffscreenViewport;
class QAbstractButton;
class QLabel;
class Scene3D;

// The window and its texts come from the lobby's layout; the 3D scene is made here. The default
// map's model and the two built maps come from the arena's builders, which the game hands over
// (the lobby cannot reach the arena's layer); without them the view shows the background only.
//
// Nothing 3D happens while the window is hidden: a text refresh then sets the texts alone, and
// the maps are built and drawn only once the window is open.
class MapPreview : public QObject {
    Q_OBJECT

public:
    static constexpr int DRAW_ORDER = 110;
    static constexpr double TURN_RADIANS_PER_SECOND = 0.35;
    static constexpr QVector3D PYRAMID_CAMERA{0.0f, 26.0f, 26.0f};
    static constexpr QVector3D CANYON_CAMERA{0.0f, 29.0f, 29.0f};
    static constexpr QVector3D DEFAULT_CAMERA{0.0f, 24.0f, 24.0f};
    static constexpr const char* PYRAMID_ROOT_NAME = "FrostPyramidMapRoot";
    static constexpr const char* CANYON_ROOT_NAME = "GlacierCanyonMapRoot";

    // A map built into the preview: its root, and what moves it on (the canyon's boats and water)
    // at a clock time after a frame of `delta` seconds.
    struct BuiltMap {
        QPointer<Node3D> root;
        std::function<void(double time, double delta)> animate;
    };
    struct Builders {
        std::function<void(Node3D* parent, PhysicsWorld& physics)> default_map;
        std::function<BuiltMap(Node3D* parent, PhysicsWorld& physics)> pyramid;
        std::function<BuiltMap(Node3D* parent, PhysicsWorld& physics)> canyon;
    };
    static void set_builders(Builders builders);

    // `map_select_visible` tells whether the map-selection window is open, which makes the host
    // button a quick play.
    MapPreview(QWidget* window, std::function<bool()> map_select_visible, QObject* parent = nullptr);
    ~MapPreview() override;

    // Shows the window with the map.
    void open(const MapRecord& map);
    // Hides the window and stops its 3D view.
    void close();
    // Sets the texts, the host button and, while the window is open, the 3D view from the map
    // last opened; nothing before the first opening.
    void update_ui();
    // One frame: the model turns and the canyon's boats and water move; only while open.
    void process(double delta);

    bool has_map() const { return _has_map; }
    const MapRecord& current_map() const { return _current_preview_map; }
    bool is_open() const;

    QWidget* window() const { return _window; }
    QAbstractButton* host_button() const { return _host; }
    QAbstractButton* close_button() const { return _close_top; }
    QAbstractButton* close_bottom_button() const { return _close_bottom; }
    QLabel* label(const QString& name) const;
    Node3D* arena_root() const { return _arena_root; }
    Camera3D* camera() const { return _camera; }
    OffscreenViewport* viewport() const { return _viewport.get(); }
    MapKind shown_kind() const { return _shown; }
    Node3D* pyramid_root() const { return _preview_pyramid_data.root; }
    Node3D* canyon_root() const { return _preview_canyon_data.root; }
    // How many times each map was built into the preview.
    int pyramid_builds() const { return _pyramid_builds; }
    int canyon_builds() const { return _canyon_builds; }
    double preview_time() const { return _preview_time; }

signals:
    // The host button, after the window closed itself; the previewed map's name.
    void host_pressed(const QString& map_name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void find_nodes();
    void style_nodes();
    void build_scene();
    void update_texts(MapKind kind);
    void update_view(MapKind kind);
    void show_only(const QString& root_name, Node3D* built_root);

    QPointer<QWidget> _window;
    std::function<bool()> _map_select_visible;
    QLabel* _title = nullptr;
    QLabel* _badge = nullptr;
    QLabel* _view = nullptr;
    QLabel* _description = nullptr;
    QLabel* _coming_soon = nullptr;
    QList<QLabel*> _facts;
    QAbstractButton* _close_top = nullptr;
    QAbstractButton* _close_bottom = nullptr;
    QAbstractButton* _host = nullptr;

    // The bodies the builders make need a world that outlives them; nothing queries it.
    PhysicsWorld _physics;
    std::unique_ptr<Scene3D> _scene;
    std::unique_ptr<OffscreenViewport> _viewport;
    Node3D* _arena_root = nullptr;
    Camera3D* _camera = nullptr;

    bool _has_map = false;
    MapRecord _current_preview_map;
    MapKind _shown = MapKind::DazudozizArena;
    BuiltMap _preview_pyramid_data;
    BuiltMap _preview_canyon_data;
    int _pyramid_builds = 0;
    int _canyon_builds = 0;
    // The canyon boats' clock; never reset.
    double _preview_time = 0.0;
};
