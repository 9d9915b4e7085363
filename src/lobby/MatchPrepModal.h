#pragma once
// The second step of a match started from the lobby: the chosen map (and a private room's code),
// the turning 3D preview of the player's character, the team buttons, the coin badge and the
// launch. The wardrobe's panel is kept free on the right.

#include "engine/render3d/Node3D.h"
#include "lobby/LobbyModal.h"

#include <QLabel>
#include <QPointer>
#include <QString>

#include <functional>

class Node3D;
class OffscreenViewport;
class QAbstractButton;
class QLabel;
class Scene3D;

class MatchPrepModal : public LobbyModal {
    Q_OBJECT

public:
    static constexpr int DRAW_ORDER = 96;
    static constexpr double DRAG_DEGREES_PER_PIXEL = 0.55;
    static inline const QSize PREVIEW_SIZE{306, 310};

    // Makes the preview character of a team under the given root, set up with the nickname and
    // without its health bar. The game registers it (the characters belong to the arena's layer).
    using CharacterMaker = std::function<Node3D*(Node3D* root, int team, const QString& nickname)>;
    static void set_character_maker(CharacterMaker maker);
    // The registered maker's character under the root, or nullptr without one.
    static Node3D* make_character(Node3D* root, int team, const QString& nickname);

    // What the window reads and changes of the player, through the lobby.
    struct Player {
        std::function<int()> team;
        std::function<void(int team)> select_team;
        std::function<QString()> nickname;
        std::function<int()> coins;
        std::function<QString()> hat_name;  // a null text without a hat
    };

    MatchPrepModal(const QString& map, const QString& invite_code, Player player, QWidget* parent);
    ~MatchPrepModal() override;

    QString map() const { return _map; }
    QString invite_code() const { return _invite_code; }

    void _update_prep_character_preview();
    void _update_prep_team_ui();
    void update_coin_label();

    QAbstractButton* penguin_button() const { return _prep_penguin_btn; }
    QAbstractButton* seal_button() const { return _prep_seal_btn; }
    QAbstractButton* back_button() const { return _back_button; }
    QAbstractButton* launch_button() const { return _launch_button; }
    QAbstractButton* coin_plus_button() const { return _coin_plus_button; }
    QLabel* map_tag() const { return _map_tag; }
    QLabel* code_tag() const { return _code_tag; }
    QLabel* status_line() const { return _status_line; }
    QLabel* equipped_label() const { return _prep_equipped_label; }
    QLabel* coin_label() const { return _prep_coin_label; }
    QWidget* coin_badge() const { return _prep_coin_badge; }
    QWidget* preview_area() const { return _preview_area; }
    QWidget* wardrobe_panel() const { return _wardrobe_panel; }
    Node3D* char_root() const { return _prep_char_root; }
    Node3D* char_node() const { return _prep_char_node; }
    OffscreenViewport* viewport() const { return _viewport; }

signals:
    void back_pressed();
    void launch_pressed(const QString& map, const QString& invite_code);
    void coin_plus_pressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build_header(QWidget* card);
    void build_body(QWidget* card);
    void build_bottom(QWidget* card);
    QWidget* build_coin_badge(QWidget* parent);
    // Puts the "AD" tag over the "+" button's top-right corner, shown while the button is.
    void place_coin_plus_tag();
    void build_preview_world();
    void write_status_line();
    void on_team_pressed(int team);

    QString _map;
    QString _invite_code;
    Player _player;

    QLabel* _map_tag = nullptr;
    QLabel* _code_tag = nullptr;
    QLabel* _status_line = nullptr;
    QLabel* _prep_equipped_label = nullptr;
    QLabel* _prep_coin_label = nullptr;
    QWidget* _prep_coin_badge = nullptr;
    QAbstractButton* _coin_plus_button = nullptr;
    QLabel* _coin_plus_tag = nullptr;
    QAbstractButton* _back_button = nullptr;
    QAbstractButton* _launch_button = nullptr;
    QAbstractButton* _prep_penguin_btn = nullptr;
    QAbstractButton* _prep_seal_btn = nullptr;
    QWidget* _wardrobe_panel = nullptr;
    QLabel* _preview_area = nullptr;

    Scene3D* _scene = nullptr;
    OffscreenViewport* _viewport = nullptr;
    Node3D* _prep_char_root = nullptr;
    QPointer<Node3D> _prep_char_node;
    bool _is_dragging_prep_char = false;
    double _prep_drag_prev_x = 0.0;
};
