#pragma once
// The arena's running match display of server events: 4 s feed lines, hit feedback and the team-balance banner.

#include "arena/sim/MatchEvent.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QWidget;

// Every event of every tick makes its own line at the bottom of "HUD/EventLog/EventVBox"; there
// is no limit and no merging. Lines and banners are freed on the SceneTree clock, and a line
// freed in the meantime is simply skipped. Server texts are shown as plain text.
class ArenaEventFeed : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<QString()> local_player_id;
        // The ordinary white hit marker.
        std::function<void()> show_hitmarker;
        // Flashes the own figure; false when it has none that can flash.
        std::function<bool()> flash_local_player;
        // Flashes a remote player's figure when it is known.
        std::function<void(const QString& id)> flash_remote_player;
        // The feed text of one event; LocaleManager's localisation (or the raw text) when empty.
        std::function<QString(const MatchEvent& event)> localize;
    };

    static constexpr double LINE_SECONDS = 4.0;
    static constexpr int LINE_FONT_PX = 14;
    static const QColor LINE_COLOR;
    static constexpr double BANNER_FADE_IN = 0.3;
    static constexpr double BANNER_HOLD = 4.5;
    static constexpr double BANNER_FADE_OUT = 0.5;
    static constexpr int BANNER_TOP = 80;
    static constexpr int BANNER_FONT_PX = 16;
    static const QColor BANNER_COLOR;

    // hud and event_vbox may be nullptr: without the HUD there is no banner, without the box no line.
    ArenaEventFeed(QWidget* hud, QWidget* event_vbox, Hooks hooks, QObject* parent = nullptr);

    // One tick event, in the tick's order.
    void add_event_notification(const MatchEvent& event);
    void show_team_balance_banner(const QString& text);

    QWidget* event_vbox() const { return _event_vbox; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handle_hit(const MatchEvent& event);
    void add_line(const QString& text);
    QString localize(const MatchEvent& event) const;
    void place_banner(QWidget* banner) const;

    QPointer<QWidget> _hud;
    QPointer<QWidget> _event_vbox;
    Hooks _hooks;
};
