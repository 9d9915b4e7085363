/*
 * Resolves the arena HUD's widgets once, at construction, and afterwards writes to them through
 * the stored guarded pointers. Two passes, one for the playing HUD and one for the overlays, fill
 * the same node table and the same list of missing required names. The later writers check their
 * pointer before use, so a layout lacking a node loses just that text or effect. Fixed texts come
 * from a lookup by key and can be written again at any time, while captions that depend on state
 * have setters of their own.
 */
#include "arena/ArenaHud.h"

#include "engine/layout/NodePath.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

const QString ArenaHud::SOUND_ON_CAPTION = QStringLiteral("🔊");
const QString ArenaHud::SOUND_MUTED_CAPTION = QStringLiteral("🔇");

namespace {

// Constants ending in a slash are prefixes to which a node name is added directly. CONTROLS,
// MATCH_END and BOARD name nodes themselves, so a path below them must bring its own slash.
const QString TOP = QStringLiteral("HUD/TopBar/");
const QString SCOREBOARD_FIRST = QStringLiteral("HUD/TopBar/CenterBox/Scoreboard/");
const QString SCOREBOARD_SECOND = QStringLiteral("HUD/TopBar/Scoreboard/");
const QString HEALTH_FIRST = QStringLiteral("HUD/BottomCenter/HealthContainer/");
const QString HEALTH_SECOND = QStringLiteral("HUD/BottomLeft/HealthContainer/");
const QString CONTROLS = QStringLiteral("HUD/Controls");
const QString CROSSHAIR = QStringLiteral("HUD/CrosshairRoot/Crosshair/");
const QString MATCH_END = QStringLiteral("HUD/MatchEndOverlay");
const QString BOARD = QStringLiteral("HUD/TabScoreboardOverlay");

// Looks a node up at its first and then its second path (none when the second is empty).
class Finder {
public:
    // Holds a reference to the caller's list, so a Finder must not outlive it; both uses are
    // locals inside ArenaHud's own methods.
    Finder(QWidget* root, QStringList& missing) : _root(root), _missing(missing) {}

    template <class T>
    QPointer<T> optional(const QString& first, const QString& second = {}) const
    {
        return second.isEmpty() ? NodePath::find<T>(_root, first) : NodePath::find_either<T>(_root, first, second);
    }

    // A failed lookup is recorded under the last part of the first path, even when a second path
    // was tried: "HUD/TopBar/CenterBox/Scoreboard/ScoreA" is listed as "ScoreA".
    template <class T>
    QPointer<T> required(const QString& first, const QString& second = {}) const
    {
        QPointer<T> node = optional<T>(first, second);
        if (!node) {
            _missing << first.section(QLatin1Char('/'), -1);
        }
        return node;
    }

private:
    QWidget* _root;
    QStringList& _missing;
};

// Works for labels and buttons alike, as it needs only setText(). A QPointer turns null when its
// widget is destroyed, so the test also covers a node deleted after the lookup.
template <class T>
void set_text(const QPointer<T>& node, const QString& text)
{
    if (node) {
        node->setText(text);
    }
}

}  // namespace

ArenaHud::ArenaHud(QWidget* layout_root) : _root(layout_root)
{
    find_nodes();
    find_overlay_nodes();
    // Lookups run even without a root, so that the missing list is filled; only this step needs a
    // real widget. It reaches the labels that exist now, and a label added later has to be set to
    // plain text where it is created.
    if (_root) {
        const QList<QLabel*> labels = _root->findChildren<QLabel*>();
        for (QLabel* label : labels) {
            label->setTextFormat(Qt::PlainText);
        }
    }
}

void ArenaHud::find_nodes()
{
    const Finder find(_root, _missing);
    Nodes& n = _nodes;
    n.hud = find.required<QWidget>(QStringLiteral("HUD"));
    n.score_a = find.required<QLabel>(SCOREBOARD_FIRST + "ScoreA", SCOREBOARD_SECOND + "ScoreA");
    n.score_b = find.required<QLabel>(SCOREBOARD_FIRST + "ScoreB", SCOREBOARD_SECOND + "ScoreB");
    n.team_a_name = find.required<QLabel>(SCOREBOARD_FIRST + "TeamAName", SCOREBOARD_SECOND + "TeamAName");
    n.team_b_name = find.required<QLabel>(SCOREBOARD_FIRST + "TeamBName", SCOREBOARD_SECOND + "TeamBName");
    n.match_timer = find.required<QLabel>(TOP + "CenterBox/MatchTimer", TOP + "MatchTimer");
    n.health_bar = find.required<QProgressBar>(HEALTH_FIRST + "HealthBar", HEALTH_SECOND + "HealthBar");
    n.health_label = find.required<QLabel>(HEALTH_FIRST + "HealthLabel", HEALTH_SECOND + "HealthLabel");
    n.leave_button = find.required<QAbstractButton>(TOP + "TopLeft/LeaveButton", TOP + "LeaveButton");
    n.touch_toggle = find.optional<QAbstractButton>(TOP + "TopRight/ToggleControlsButton",
                                                    TOP + "ToggleControlsButton");
    n.lang_toggle = find.optional<QAbstractButton>(TOP + "TopRight/LangToggleButton", TOP + "LangToggleButton");
    // Has a single path, unlike the two toggles above, so an audio button placed directly under
    // the top bar is not found.
    n.audio_toggle = find.optional<QAbstractButton>(TOP + "TopRight/AudioToggleButton");
    n.event_feed = find.required<QWidget>(QStringLiteral("HUD/EventLog/EventVBox"));
    n.controls = find.required<QWidget>(CONTROLS);
    n.move_joystick = find.required<QWidget>(CONTROLS + "/MoveJoystick");
    n.fire_button = find.required<QAbstractButton>(CONTROLS + "/FireButton");
    n.jump_button = find.required<QAbstractButton>(CONTROLS + "/JumpButton");
    n.fire_button_left = find.optional<QAbstractButton>(CONTROLS + "/FireButtonLeft");
    n.aim_hint = find.optional<QLabel>(CONTROLS + "/AimSwipeHint");
    n.network_status = find.optional<QLabel>(QStringLiteral("HUD/NetworkStatusLabel"));
    n.death_overlay = find.required<QWidget>(QStringLiteral("HUD/DeathOverlay"));
    n.respawn_timer_label = find.required<QLabel>(QStringLiteral("HUD/DeathOverlay/VBox/RespawnTimerLabel"));
    n.eliminated_label = find.optional<QLabel>(QStringLiteral("HUD/DeathOverlay/VBox/EliminatedLabel"));
    n.crosshair_dot = find.required<QWidget>(CROSSHAIR + "Dot");
    n.hitmarker = find.required<QWidget>(CROSSHAIR + "Hitmarker");
    if (n.hitmarker) {
        // The marker's strokes are its coloured rectangles, whatever their names.
        const QList<QWidget*> strokes = n.hitmarker->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* stroke : strokes) {
            n.hitmarker_strokes << stroke;
        }
    }
}

void ArenaHud::find_overlay_nodes()
{
    // Adds to the list find_nodes() has begun, so missing overlays are named after the missing HUD
    // nodes.
    const Finder find(_root, _missing);
    Nodes& n = _nodes;
    n.match_end_overlay = find.required<QWidget>(MATCH_END);
    const QString end_panel = MATCH_END + "/Panel/";
    n.match_end_header = find.optional<QLabel>(end_panel + "HeaderLabel");
    n.match_end_subtitle = find.optional<QLabel>(end_panel + "SubtitleLabel");
    n.match_end_penguins_title = find.optional<QLabel>(end_panel + "Teams/PenguinsTitle");
    n.match_end_seals_title = find.optional<QLabel>(end_panel + "Teams/SealsTitle");
    // Searches by object name at any depth, so these buttons may move within the overlay without a
    // change here. One that is not found stays null and is not added to the missing list.
    const auto button = [&n](const char* name) {
        return n.match_end_overlay ? n.match_end_overlay->findChild<QAbstractButton*>(QLatin1String(name)) : nullptr;
    };
    n.rejoin_penguin_button = button("RejoinPenguinButton");
    n.rejoin_seal_button = button("RejoinSealButton");
    n.match_end_lobby_button = button("LobbyButton");

    n.scoreboard_overlay = find.required<QWidget>(BOARD);
    // The overlay may be null here, and the call is made all the same.
    n.board = ScoreboardNodes::find(n.scoreboard_overlay);
}

void ArenaHud::disable_keyboard_focus()
{
    if (!_nodes.hud) {
        return;
    }
    _nodes.hud->setFocusPolicy(Qt::NoFocus);
    // A focus policy is not inherited by child widgets, so each one is set by itself. Widgets
    // added under the HUD after this call keep their own policy.
    const QList<QWidget*> widgets = _nodes.hud->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        widget->setFocusPolicy(Qt::NoFocus);
    }
}

// Can be called again with another lookup, as each call overwrites the same nodes. Scores, timer,
// health and the toggle captions are left alone, so a caller that changes the language has to
// refresh the captions through their setters.
void ArenaHud::apply_texts(const TextLookup& text) const
{
    const Nodes& n = _nodes;
    set_text(n.leave_button, text(QStringLiteral("arena_leave_lobby")));
    set_text(n.team_a_name, text(QStringLiteral("arena_team_penguins")));
    set_text(n.team_b_name, text(QStringLiteral("arena_team_seals")));
    set_text(n.fire_button, text(QStringLiteral("arena_btn_fire")));
    // Both fire buttons share one key and so always read the same; the column heads of the two
    // teams' tables share theirs in the same way.
    set_text(n.fire_button_left, text(QStringLiteral("arena_btn_fire")));
    set_text(n.jump_button, text(QStringLiteral("arena_btn_jump")));
    set_text(n.aim_hint, text(QStringLiteral("arena_aim_hint")));
    set_text(n.eliminated_label, text(QStringLiteral("arena_eliminated")));

    set_text(n.match_end_header, text(QStringLiteral("arena_victory_short")));
    set_text(n.match_end_subtitle, text(QStringLiteral("arena_match_result")));
    set_text(n.match_end_penguins_title, text(QStringLiteral("arena_penguins_title")));
    set_text(n.match_end_seals_title, text(QStringLiteral("arena_seals_title")));
    set_text(n.rejoin_penguin_button, text(QStringLiteral("arena_rejoin_penguin")));
    set_text(n.rejoin_seal_button, text(QStringLiteral("arena_rejoin_seal")));
    set_text(n.match_end_lobby_button, text(QStringLiteral("arena_return_lobby")));

    const ScoreboardNodes& b = n.board;
    set_text(b.post_match_leave_button, text(QStringLiteral("arena_post_leave_lobby")));
    set_text(b.footer_hint, text(QStringLiteral("arena_tab_footer_hint")));
    set_text(b.title, text(QStringLiteral("arena_scoreboard_title")));
    set_text(b.post_match_subtitle, text(QStringLiteral("arena_post_subtitle")));
    set_text(b.penguins_header, text(QStringLiteral("arena_header_penguins")));
    set_text(b.seals_header, text(QStringLiteral("arena_header_seals")));
    set_text(b.penguins_player_head, text(QStringLiteral("arena_col_player")));
    set_text(b.seals_player_head, text(QStringLiteral("arena_col_player")));
    set_text(b.penguins_status_head, text(QStringLiteral("arena_col_status")));
    set_text(b.seals_status_head, text(QStringLiteral("arena_col_status")));
}

void ArenaHud::set_touch_caption(const QString& caption) const
{
    set_text(_nodes.touch_toggle, caption);
}

void ArenaHud::set_lang_caption(const QString& caption) const
{
    set_text(_nodes.lang_toggle, caption);
}

void ArenaHud::set_sound_caption(bool muted) const
{
    // The caption shows the present state, not what a press would do: muted gives the muted sign.
    set_text(_nodes.audio_toggle, muted ? SOUND_MUTED_CAPTION : SOUND_ON_CAPTION);
}

void ArenaHud::set_connection_status(const QString& text, const QColor& color) const
{
    if (!_nodes.network_status) {
        return;
    }
    _nodes.network_status->setText(text);
    // The label's own style sheet wins over the layout's for the colour and keeps the rest.
    _nodes.network_status->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexRgb)));
}

void ArenaHud::set_controls_visible(bool visible) const
{
    // Hiding the container also hides what lies inside it, such as the joystick and the fire and
    // jump buttons, without touching their own settings.
    if (_nodes.controls) {
        _nodes.controls->setVisible(visible);
    }
}
