/*
 * Shows one room in a card loaded from a layout and turns a press on either team button into a
 * single join_clicked signal. setup copies the record into the card and ends in reset_join_state,
 * the idle state. A press locks both buttons, and they stay locked until reset_join_state runs
 * again. The team being joined decides which button shows the joining caption and the spinner:
 * advance_spinner moves the angle and asks for a repaint, and eventFilter draws it. The layout or
 * single nodes may be missing, so every use of a node is checked for null.
 */
#include "lobby/RoomCard.h"

#include "engine/SceneTree.h"
#include "engine/TransformEffect.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/NodePath.h"
#include "ui/ButtonCaption.h"
#include "ui/LocaleManager.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

const QString BASE = QStringLiteral("MarginContainer/HBoxContainer/");
constexpr double SPINNER_RADIUS = 7.0;
constexpr double SPINNER_CENTRE_X = 16.0;

// Falls back to the key itself when there is no locale manager, so a caption is never left empty
// for that reason.
QString t(const char* key)
{
    const LocaleManager* locale = LocaleManager::get();
    return locale ? locale->t(QString::fromLatin1(key)) : QString::fromLatin1(key);
}

// The limits belong to the slower group: 49 ms is green, 50 and 99 ms are yellow, 100 ms is red.
QColor ping_color(int ping_ms)
{
    if (ping_ms < 50) {
        return QColor::fromRgbF(0.35f, 0.95f, 0.45f);
    }
    if (ping_ms < 100) {
        return QColor::fromRgbF(1.0f, 0.85f, 0.25f);
    }
    return QColor::fromRgbF(0.95f, 0.35f, 0.35f);
}

}  // namespace

RoomCard::RoomCard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RoomCard"));
    _root = LayoutLoader::load(QString::fromLatin1(LAYOUT_PATH), this);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    if (_root) {
        fill->addWidget(_root);
        _room_name = NodePath::find<QLabel>(_root, BASE + QStringLiteral("InfoVBox/RoomName"));
        _map_name = NodePath::find<QLabel>(_root, BASE + QStringLiteral("InfoVBox/SubInfo/MapName"));
        _players = NodePath::find<QLabel>(_root, BASE + QStringLiteral("InfoVBox/SubInfo/Players"));
        _ping = NodePath::find<QLabel>(_root, BASE + QStringLiteral("InfoVBox/SubInfo/PingBadge"));
        _penguin_button = NodePath::find<QAbstractButton>(_root, BASE + QStringLiteral("ActionsVBox/PenguinButton"));
        _seal_button = NodePath::find<QAbstractButton>(_root, BASE + QStringLiteral("ActionsVBox/SealButton"));
    }
    // Plain text makes the labels show names from the room data literally, so markup in a room
    // name is not interpreted.
    for (QLabel* label : {_room_name, _map_name, _players, _ping}) {
        if (label) {
            label->setTextFormat(Qt::PlainText);
        }
    }
    if (SceneTree* tree = SceneTree::get()) {
        // Runs for as long as the card exists; advance_spinner returns at once while no join is
        // under way.
        tree->add_process_callback(this, [this](double delta) { advance_spinner(delta); });
    }
}

void RoomCard::setup(const RoomRecord& data)
{
    _room_id = data.roomId;
    // Either sign is enough: the flag alone marks a room as needing a code even when the record
    // does not carry the code.
    _has_code = data.hasInviteCode || !data.inviteCode.isEmpty();
    // Kept untranslated, so that _apply_locale can localize it afresh after each language change.
    _raw_room_name = (_has_code ? QStringLiteral("🔑 ") : QString()) + data.roomName;
    if (_map_name) {
        _map_name->setText(data.mapName);
    }
    if (_players) {
        _players->setText(QStringLiteral("%1/%2").arg(data.currentPlayers).arg(data.maxPlayers));
    }
    _is_full = data.is_full();
    TransformEffect::of(this)->set_opacity(_is_full ? FULL_ROOM_OPACITY : 1.0);
    if (_ping) {
        _ping->setText(QStringLiteral("%1ms").arg(data.pingMs));
        QPalette palette = _ping->palette();
        palette.setColor(QPalette::WindowText, ping_color(data.pingMs));
        _ping->setPalette(palette);
        _ping->setStyleSheet(QStringLiteral("color: %1;").arg(ping_color(data.pingMs).name()));
    }
    // Has to come after _is_full and _raw_room_name are set, since it enables the buttons and
    // writes the room name from them.
    reset_join_state();
    if (_penguin_button) {
        connect(_penguin_button, &QAbstractButton::clicked, this, [this] { _on_join_pressed(1); });
        _penguin_button->installEventFilter(this);
    }
    if (_seal_button) {
        connect(_seal_button, &QAbstractButton::clicked, this, [this] { _on_join_pressed(2); });
        _seal_button->installEventFilter(this);
    }
    // The stored connection keeps a second setup from connecting to the language signal again.
    if (LocaleManager* locale = LocaleManager::get(); locale && !_language_connection) {
        _language_connection = connect(locale, &LocaleManager::language_changed, this, [this] { _apply_locale(); });
    }
}

// Ends a join attempt and makes the buttons usable again, except in a full room, where both stay
// disabled.
void RoomCard::reset_join_state()
{
    _is_joining = false;
    _joining_team = 0;
    for (QAbstractButton* button : {_penguin_button, _seal_button}) {
        if (button) {
            button->setEnabled(!_is_full);
            // Asks for a repaint even if the enabled state did not change, so the last drawn
            // spinner disappears.
            button->update();
        }
    }
    // Comes after _joining_team is cleared, otherwise the button would keep its joining caption.
    _apply_locale();
}

void RoomCard::_apply_locale()
{
    if (_room_name) {
        const LocaleManager* locale = LocaleManager::get();
        _room_name->setText(locale ? locale->localize_room_name(_raw_room_name) : _raw_room_name);
    }
    // The leading spaces push the words to the right, since the spinner is drawn at the button's
    // left edge, from x = 9 to 23.
    const QString joining = QStringLiteral("   ") + t("card_joining_btn");
    if (_penguin_button) {
        ButtonCaption::set(_penguin_button, _joining_team == 1 ? joining : t("card_penguin_btn"));
    }
    if (_seal_button) {
        ButtonCaption::set(_seal_button, _joining_team == 2 ? joining : t("card_seal_btn"));
    }
}

void RoomCard::_on_join_pressed(int team)
{
    // Lets one attempt through at a time; a press on the other team is dropped as well.
    if (_is_joining) {
        return;
    }
    _is_joining = true;
    _joining_team = team;
    for (QAbstractButton* button : {_penguin_button, _seal_button}) {
        if (button) {
            button->setEnabled(false);
        }
    }
    _apply_locale();
    // Emitted last, when the card is fully in its joining state, so a receiver may call
    // reset_join_state straight away without it being overwritten here.
    emit join_clicked(_room_id, team, _has_code);
}

QAbstractButton* RoomCard::joining_button() const
{
    // Null when no team is being joined (0), or when the layout lacks that team's button.
    return _joining_team == 1 ? _penguin_button : _joining_team == 2 ? _seal_button : nullptr;
}

void RoomCard::advance_spinner(double delta)
{
    if (!_is_joining) {
        return;
    }
    _spinner_angle += SPINNER_RADIANS_PER_SECOND * delta;
    if (QAbstractButton* button = joining_button()) {
        button->update();
    }
}

// The spinner is drawn over the joining button after the button has drawn itself.
bool RoomCard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && _is_joining && watched == joining_button()) {
        auto* button = static_cast<QAbstractButton*>(watched);
        // The filter is taken off while the button paints itself; otherwise sendEvent would come
        // straight back here and recurse without end. It is put back before the spinner is drawn,
        // ready for the next paint.
        button->removeEventFilter(this);
        QCoreApplication::sendEvent(button, event);
        button->installEventFilter(this);
        // Opened only now, after the button's own painting is over, so the spinner lands on top of
        // its background and caption.
        QPainter painter(button);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre(SPINNER_CENTRE_X, button->height() / 2.0);
        const QRectF box(centre.x() - SPINNER_RADIUS, centre.y() - SPINNER_RADIUS, 2 * SPINNER_RADIUS,
                         2 * SPINNER_RADIUS);
        painter.setPen(QPen(QColor(255, 255, 255, 64), 2.0));
        painter.drawEllipse(box);
        painter.setPen(QPen(QColor(255, 255, 255, 242), 2.2));
        // Qt's angles run counter-clockwise in 1/16 degree; the spinner turns clockwise on screen.
        const double start_deg = -_spinner_angle * 180.0 / std::numbers::pi;
        // The arc spans 1.2 * 180 = 216 degrees, passed as about -3456 sixteenths; the minus sign
        // makes it run clockwise.
        painter.drawArc(box, static_cast<int>(start_deg * 16), static_cast<int>(-1.2 * 180.0 * 16));
        // The button has already painted, so the event stops here; letting it through would paint
        // the button again over the spinner.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
