#pragma once
// The arena's running match display of server events: 4 s feed lines, hit feedback and the team-balance banner.

#include "arena/sim/MatchEvent.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>

class ArenaMatchState;
class QLabel;
class QWidget;

// Every event of every tick makes its own line at the bottom of "HUD/EventLog/EventVBox", with no
// merging. The feed keeps only its last MAX_LINES lines: a new line beyond them takes over the
// oldest label (its text, its place at the bottom, a fresh 4 s), so a flood of events costs no
// widget, style or layout per line. Lines and banners are freed on the SceneTree clock, and a
// line freed in the meantime is simply skipped. Server texts are shown as plain text.
class ArenaEventFeed : public QObject {
    Q_OBJECT

public:
    // What a hit event asks of the arena around the feed.
    class Arena {
    public:
        virtual ~Arena() = default;
        // The ordinary white hit marker.
        virtual void show_hitmarker() = 0;
        // Flashes the own figure; false when it has none that can flash.
        virtual bool flash_local_player() = 0;
        // Flashes a remote player's figure when it is known.
        virtual void flash_remote_player(const QString& id) = 0;
    };

    static constexpr double LINE_SECONDS = 4.0;
    // Lines shown at once; the feed's box holds about this many.
    static constexpr int MAX_LINES = 8;
    // Team-balance banners shown at once (they lie on top of each other); a newer one ends the
    // oldest, and one of the same frame as the newest replaces its text.
    static constexpr int MAX_BANNERS = 2;
    static constexpr int LINE_FONT_PX = 14;
    static const QColor LINE_COLOR;
    static constexpr double BANNER_FADE_IN = 0.3;
    static constexpr double BANNER_HOLD = 4.5;
    static constexpr double BANNER_FADE_OUT = 0.5;
    static constexpr int BANNER_TOP = 80;
    static constexpr int BANNER_FONT_PX = 16;
    static const QColor BANNER_COLOR;

    // hud and event_vbox may be nullptr: without the HUD there is no banner, without the box no
    // line. The state tells the own player's id; it and the arena must outlive the feed. Lines are
    // localised by LocaleManager, or show the server's text without it.
    ArenaEventFeed(QWidget* hud, QWidget* event_vbox, const ArenaMatchState& state, Arena& arena,
                   QObject* parent = nullptr);

    // One tick event, in the tick's order.
    void add_event_notification(const MatchEvent& event);
    void show_team_balance_banner(const QString& text);

    QWidget* event_vbox() const { return _event_vbox; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Line {
        QPointer<QLabel> label;
        // The frame-clock timer that frees it; null without a SceneTree.
        QPointer<QObject> timer;
    };

    void handle_hit(const MatchEvent& event);
    void add_line(const QString& text);
    QLabel* make_line_label();
    void free_line_later(Line& line);
    QString localize(const MatchEvent& event) const;
    void place_banner(QWidget* banner) const;

    QPointer<QWidget> _hud;
    QPointer<QWidget> _event_vbox;
    const ArenaMatchState& _state;
    Arena& _arena;
    // The lines shown, oldest first.
    std::deque<Line> _lines;
    std::deque<QPointer<QWidget>> _banners;
    // The frame the newest banner was made in: banners of one tick would lie exactly on top of
    // each other, so a later one of the same frame only takes over the newest banner's text.
    qint64 _newest_banner_frame = -1;
};
