#pragma once
// The arena screen as a match shows it, held steady for the frame benchmark: the real screen with
// its HUD and its map (built once, by the screen), characters walking and snowballs always in flight.

#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class ArenaGame;
class LocaleManager;
class NetworkManager;
class Node3D;
class Scene3D;
class SceneTree;
class Viewport3D;

class ArenaBenchScene {
public:
    struct Options {
        // The room's map name, as the server would give it (the arena picks the map from it).
        QString map_name = QStringLiteral("Dazudoziz Arena");
        QSize window_size{1280, 720};
    };

    explicit ArenaBenchScene(const Options& options);
    ~ArenaBenchScene();
    ArenaBenchScene(const ArenaBenchScene&) = delete;
    ArenaBenchScene& operator=(const ArenaBenchScene&) = delete;

    // Shows the window and enters the arena. False when there is no GL view (no display).
    bool open();

    // Characters in all, the own one (standing, followed by the camera) included; the others walk.
    void set_population(int characters, int snowballs);
    void set_window_size(const QSize& size);
    // The empty frame: the same screen, HUD and composite, with a 3D scene that holds nothing.
    void show_empty_scene(bool empty);

    // Moves every walker and ball to where it is at this frame; called before each frame.
    void animate(int frame);

    SceneTree& tree() const { return *_tree; }
    Viewport3D* view() const;
    ArenaGame* arena() const;

private:
    void clear_population();

    Options _options;
    QTemporaryDir _user_data;
    std::unique_ptr<SceneTree> _tree;
    std::unique_ptr<NetworkManager> _network;
    std::unique_ptr<LocaleManager> _locale;
    std::unique_ptr<Scene3D> _empty_scene;
    std::vector<Node3D*> _walkers;
    std::vector<Node3D*> _balls;
};
