/*
 * Shows match events as short-lived text lines, hit feedback and a fading banner.
 * add_event_notification sends hits to the arena's flashes and hit marker; other events are
 * localised and added as a line, and a team balance also raises a banner. Lines and banners sit in
 * deques with the oldest first, held by guarded pointers because timers, tweens or the parent
 * widget may free them at any time. Timing runs on the SceneTree when there is one, else on plain
 * QTimers.
 */
#include "arena/ArenaEventFeed.h"

#include "arena/ArenaMatchState.h"
#include "engine/SceneTimer.h"
#include "engine/SceneTree.h"
#include "engine/TransformEffect.h"
#include "engine/Tween.h"
#include "ui/LocaleManager.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

const QColor ArenaEventFeed::LINE_COLOR = QColor::fromRgbF(1.0f, 0.9f, 0.4f);
const QColor ArenaEventFeed::BANNER_COLOR = QColor::fromRgbF(1.0f, 0.85f, 0.3f);

namespace {

// Given to each banner and searched for by eventFilter, which would not find a banner under
// another name.
const char* const BANNER_NAME = "TeamBalanceBanner";
// Room around the banner's panel for its drop shadow, which a widget draws only inside itself.
constexpr int BANNER_SHADOW_ROOM = 12;

// Frees the widget after the delay on the frame clock; the timer dies with the widget.
void free_after(QWidget* widget, double seconds)
{
    // The widget may be gone before the delay is over; the guard then reads null and nothing is
    // freed twice.
    QPointer<QWidget> guard(widget);
    if (SceneTree* tree = SceneTree::get()) {
        tree->create_timer(seconds, widget, [guard, tree] {
            if (guard) {
                tree->queue_free(guard);
            }
        });
        return;
    }
    QTimer::singleShot(int(seconds * 1000.0), widget, [guard] { delete guard.data(); });
}

}  // namespace

ArenaEventFeed::ArenaEventFeed(QWidget* hud, QWidget* event_vbox, const ArenaMatchState& state, Arena& arena,
                               QObject* parent)
    : QObject(parent), _hud(hud), _event_vbox(event_vbox), _state(state), _arena(arena)
{
    if (_hud) {
        _hud->installEventFilter(this);
    }
}

// A hit never makes a line, and an event whose text comes out empty shows nothing at all.
void ArenaEventFeed::add_event_notification(const MatchEvent& event)
{
    if (event.type == QLatin1String("hit")) {
        handle_hit(event);
        return;
    }
    const QString text = localize(event);
    if (text.isEmpty()) {
        return;
    }
    if (event.type == QLatin1String("team_balance")) {
        show_team_balance_banner(text);
    }
    add_line(text);
}

// One hit can do both: if the own player hits itself, the marker shows and the own figure flashes.
// If the own figure cannot flash, the target's id is still tried as a remote one.
void ArenaEventFeed::handle_hit(const MatchEvent& event)
{
    const QString& own_id = _state.local_player_id();
    // An empty id is nobody: an event without a source or target never counts as the own player.
    const bool own_source = !own_id.isEmpty() && event.source == own_id;
    const bool own_target = !own_id.isEmpty() && event.target == own_id;
    if (own_source) {
        _arena.show_hitmarker();
    }
    if (own_target && _arena.flash_local_player()) {
        return;
    }
    if (!event.target.isEmpty()) {
        _arena.flash_remote_player(event.target);
    }
}

QString ArenaEventFeed::localize(const MatchEvent& event) const
{
    if (LocaleManager* locale = LocaleManager::get()) {
        return locale->localize_event_message(event.type, event.msg);
    }
    return event.msg;
}

// Works in three steps: drop expired lines from the front, take a label (the oldest if eight are
// still showing, else a new one), then put it at the bottom with a new timer. Checking only the
// front is enough to find the next line to reuse, since all lines live equally long.
void ArenaEventFeed::add_line(const QString& text)
{
    if (!_event_vbox) {
        return;
    }
    if (!_event_vbox->layout()) {
        new QVBoxLayout(_event_vbox);
    }
    // A line whose time is up is hidden at once and freed at the end of the frame: never reused.
    while (!_lines.empty() && (!_lines.front().label || _lines.front().label->isHidden())) {
        _lines.pop_front();
    }
    Line line;
    if (static_cast<int>(_lines.size()) >= MAX_LINES) {
        // The oldest line makes room: its label is moved to the bottom with the new text.
        line = _lines.front();
        _lines.pop_front();
        if (line.timer) {
            // The old timer would cut the new text short: a label reused after 3 s would vanish 1
            // s later.
            delete line.timer.data();
        }
        _event_vbox->layout()->removeWidget(line.label);
    } else {
        line.label = make_line_label();
    }
    line.label->setText(QStringLiteral("⚡ ") + text);
    _event_vbox->layout()->addWidget(line.label);
    // Shown at once because the loop above treats a hidden label as expired, and another event may
    // follow in the same tick.
    line.label->show();
    // Must come before push_back, which stores a copy; a timer set afterwards would be missing
    // from the stored line.
    free_line_later(line);
    _lines.push_back(line);
}

QLabel* ArenaEventFeed::make_line_label()
{
    auto* label = new QLabel(_event_vbox);
    label->setObjectName(QStringLiteral("EventLine"));
    // Keeps markup in a server text from being interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px;").arg(LINE_COLOR.name(QColor::HexRgb)).arg(LINE_FONT_PX));
    return label;
}

// The timer belongs to the label, so a line freed early takes its timer with it.
void ArenaEventFeed::free_line_later(Line& line)
{
    QPointer<QLabel> guard(line.label);
    if (SceneTree* tree = SceneTree::get()) {
        line.timer = tree->create_timer(LINE_SECONDS, line.label, [guard, tree] {
            if (guard) {
                // queue_free acts later, so hiding marks the line as expired for add_line until
                // the label is really gone.
                guard->hide();
                tree->queue_free(guard);
            }
        });
        return;
    }
    auto* timer = new QTimer(line.label);
    timer->setSingleShot(true);
    // Here the label is deleted directly, and add_line recognises the expired line by its null
    // pointer.
    connect(timer, &QTimer::timeout, line.label, [guard] { delete guard.data(); });
    timer->start(int(LINE_SECONDS * 1000.0));
    line.timer = timer;
}

void ArenaEventFeed::show_team_balance_banner(const QString& text)
{
    if (!_hud) {
        return;
    }
    SceneTree* tree = SceneTree::get();
    // Frames are counted by the tree, so without one each call makes a banner of its own.
    if (tree && !_banners.empty() && _banners.back() && _newest_banner_frame == tree->process_frames()) {
        if (auto* label = _banners.back()->findChild<QLabel*>(QStringLiteral("Text"))) {
            label->setText(QStringLiteral("⚖\uFE0F ") + text);
            // The new text may have another width, so the banner is resized first and then centred
            // again.
            _banners.back()->adjustSize();
            place_banner(_banners.back());
            return;
        }
    }
    // Makes room before the new banner is added: with two showing, the oldest is deleted and one
    // stays. Null entries at the front are dropped as well, and deleting a null pointer does
    // nothing.
    while (!_banners.empty() && (!_banners.front() || static_cast<int>(_banners.size()) >= MAX_BANNERS)) {
        delete _banners.front().data();
        _banners.pop_front();
    }
    // The outer box carries the fade, the inner panel the shadow: a widget has one effect only.
    auto* banner = new QWidget(_hud);
    _banners.push_back(banner);
    banner->setObjectName(QString::fromLatin1(BANNER_NAME));
    // The banner lies over the HUD, and clicks must reach what is beneath it.
    banner->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* outer = new QVBoxLayout(banner);
    outer->setContentsMargins(BANNER_SHADOW_ROOM, BANNER_SHADOW_ROOM, BANNER_SHADOW_ROOM, BANNER_SHADOW_ROOM);

    auto* panel = new QFrame(banner);
    panel->setObjectName(QStringLiteral("Panel"));
    panel->setStyleSheet(QStringLiteral("#Panel { background-color: rgba(20, 33, 66, 235); border: 2px solid %1;"
                                        " border-radius: 12px; }")
                             .arg(BANNER_COLOR.name(QColor::HexRgb)));
    auto* shadow = new QGraphicsDropShadowEffect(panel);
    shadow->setBlurRadius(16.0);
    shadow->setOffset(0.0, 3.0);
    shadow->setColor(QColor(0, 0, 0, 140));
    panel->setGraphicsEffect(shadow);
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(20, 10, 20, 10);

    auto* label = new QLabel(panel);
    label->setObjectName(QStringLiteral("Text"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setText(QStringLiteral("⚖\uFE0F ") + text);
    label->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px;").arg(BANNER_COLOR.name(QColor::HexRgb)).arg(BANNER_FONT_PX));
    inner->addWidget(label);
    outer->addWidget(panel);

    // The size has to be settled first, because place_banner centres by the banner's width.
    banner->adjustSize();
    place_banner(banner);
    banner->show();
    banner->raise();

    TransformEffect* fade = TransformEffect::of(banner);
    fade->set_opacity(0.0);
    // No tree means no tween, so the banner appears at full opacity and goes after about 5.3 s,
    // the same total time as with the fades.
    if (!tree) {
        fade->set_opacity(1.0);
        free_after(banner, BANNER_FADE_IN + BANNER_HOLD + BANNER_FADE_OUT);
        return;
    }
    _newest_banner_frame = tree->process_frames();
    QPointer<QWidget> guard(banner);
    // The steps run one after another: fade in until 0.3 s, hold until 4.8 s, fade out until 5.3
    // s, then free.
    Tween* tween = tree->create_tween(banner);
    tween->tween_property(fade, "opacity", 1.0, BANNER_FADE_IN);
    tween->tween_interval(BANNER_HOLD);
    tween->tween_property(fade, "opacity", 0.0, BANNER_FADE_OUT);
    tween->tween_callback([guard, tree] {
        if (guard) {
            tree->queue_free(guard);
        }
    });
}

// In a HUD 1280 wide, a banner 400 wide goes to x = 440. Its y is 80 - 12 = 68, which puts the
// visible panel at 80.
void ArenaEventFeed::place_banner(QWidget* banner) const
{
    if (_hud) {
        // The panel, not the room left around it for its shadow, stands BANNER_TOP from the top.
        banner->move((_hud->width() - banner->width()) / 2, BANNER_TOP - BANNER_SHADOW_ROOM);
    }
}

// Keeps every banner at the top centre when the HUD changes size.
bool ArenaEventFeed::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _hud && event->type() == QEvent::Resize) {
        // Searches the HUD's children instead of the deque, so no null entries need skipping.
        const QList<QWidget*> banners =
            _hud->findChildren<QWidget*>(QString::fromLatin1(BANNER_NAME), Qt::FindDirectChildrenOnly);
        for (QWidget* banner : banners) {
            place_banner(banner);
        }
    }
    // The resize is only observed, not consumed, so the HUD still handles it itself.
    return QObject::eventFilter(watched, event);
}
