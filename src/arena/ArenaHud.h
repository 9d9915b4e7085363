#pragma once
// The arena's HUD layout: finds its nodes at their first or second path and writes their texts and captions.

#include "arena/ScoreboardNodes.h"
#include "arena/TextLookup.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QLabel;
class QProgressBar;
class QWidget;

// Paths are relative to the layout's root (the widget holding "HUD"). Each element is looked up
// by itself, at its first path and else at its second, so a layout may mix the two. Every node
// may be missing: optional ones silently disable what uses them, and a missing required one is
// reported once by missing_required() and skipped like an optional one. A node of the wrong kind
// (a label where a button belongs) counts as missing.
//
// Every label of the layout shows plain text: server texts land in some of them and must never
// be read as markup.
class ArenaHud {
public:
    struct Nodes {
        QPointer<QWidget> hud;
        QPointer<QLabel> score_a;
        QPointer<QLabel> score_b;
        QPointer<QLabel> team_a_name;
        QPointer<QLabel> team_b_name;
        QPointer<QLabel> match_timer;
        QPointer<QProgressBar> health_bar;  // 0 to 100
        QPointer<QLabel> health_label;
        QPointer<QAbstractButton> leave_button;
        QPointer<QAbstractButton> touch_toggle;  // optional
        QPointer<QAbstractButton> lang_toggle;  // optional
        QPointer<QAbstractButton> audio_toggle;  // optional
        QPointer<QWidget> event_feed;
        QPointer<QWidget> controls;
        QPointer<QWidget> move_joystick;
        QPointer<QAbstractButton> fire_button;
        QPointer<QAbstractButton> jump_button;
        QPointer<QAbstractButton> fire_button_left;  // optional
        QPointer<QLabel> aim_hint;  // optional
        QPointer<QLabel> network_status;  // optional
        QPointer<QWidget> death_overlay;
        QPointer<QLabel> respawn_timer_label;
        QPointer<QLabel> eliminated_label;  // optional
        QPointer<QWidget> crosshair_dot;
        QPointer<QWidget> hitmarker;
        QList<QPointer<QWidget>> hitmarker_strokes;

        // The match-end overlay's tree; every node below the overlay is optional, and its
        // buttons are found by their names anywhere below it.
        QPointer<QWidget> match_end_overlay;
        QPointer<QLabel> match_end_header;
        QPointer<QLabel> match_end_subtitle;
        QPointer<QLabel> match_end_penguins_title;
        QPointer<QLabel> match_end_seals_title;
        QPointer<QAbstractButton> rejoin_penguin_button;
        QPointer<QAbstractButton> rejoin_seal_button;
        QPointer<QAbstractButton> match_end_lobby_button;

        // The score board window, and its tree below it (every node there optional).
        QPointer<QWidget> scoreboard_overlay;
        ScoreboardNodes board;
    };

    static constexpr const char* LAYOUT_PATH = "scenes/ArenaGame";

    // Looks every node up below layout_root (which may be nullptr: then every node is missing).
    explicit ArenaHud(QWidget* layout_root);

    QWidget* root() const { return _root; }
    const Nodes& nodes() const { return _nodes; }
    // The names of required elements that the layout lacks ("ScoreA", "HealthBar", ...).
    const QStringList& missing_required() const { return _missing; }

    // Keys never act on buttons: nothing under "HUD" takes keyboard focus.
    void disable_keyboard_focus();

    // Every fixed text of the HUD, from its key.
    void apply_texts(const TextLookup& text) const;
    void set_touch_caption(const QString& caption) const;
    void set_lang_caption(const QString& caption) const;
    void set_sound_caption(bool muted) const;
    // Writes and tints the connection status; nothing when the label is missing.
    void set_connection_status(const QString& text, const QColor& color) const;
    // Shows or hides "HUD/Controls".
    void set_controls_visible(bool visible) const;

    static const QString SOUND_ON_CAPTION;
    static const QString SOUND_MUTED_CAPTION;

private:
    void find_nodes();
    void find_overlay_nodes();

    QPointer<QWidget> _root;
    Nodes _nodes;
    QStringList _missing;
};
