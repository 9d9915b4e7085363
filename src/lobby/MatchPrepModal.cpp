/*
 * Builds the window between choosing a map and starting the match: a header with the coins, a
 * turnable 3D character with the team choice, and a launch bar. Team, coins, nickname and hat are
 * read through the Player's callables each time a part is refreshed, so the window keeps no copy
 * of them. A team press changes the player first and then refreshes buttons, character and status
 * line. The 3D scene is drawn by an offscreen viewport whose images land in a label, and
 * eventFilter turns drags on that label into rotation.
 */
#include "lobby/MatchPrepModal.h"

#include "cosmetics/CosmeticAttacher.h"
#include "engine/render3d/Camera3D.h"
#include "engine/render3d/DirectionalLight3D.h"
#include "engine/render3d/Node3D.h"
#include "engine/render3d/OffscreenViewport.h"
#include "engine/render3d/Scene3D.h"
#include "lobby/LobbyPlayerState.h"
#include "ui/ButtonCaption.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTouchEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QSize CARD_MIN_SIZE(1120, 620);
const QColor PENGUIN_BLUE = QColor::fromRgbF(0.12f, 0.48f, 0.85f);
const QColor SEAL_TEAL = QColor::fromRgbF(0.15f, 0.58f, 0.65f);
const QColor PRIVATE_BLUE = QColor::fromRgbF(0.12f, 0.42f, 0.85f);
const QColor PUBLIC_ORANGE = QColor::fromRgbF(0.96f, 0.6f, 0.1f);
constexpr int COIN_BADGE_BORDER = 2;

// One maker is shared by the whole program. As a local static it is constructed at first use, so
// it can be set before a window exists; until then it is empty and its users have to test it.
MatchPrepModal::CharacterMaker& character_maker()
{
    static MatchPrepModal::CharacterMaker maker;
    return maker;
}

QString rgba(const QColor& c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

QPushButton* make_button(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    ButtonCaption::set(button, text);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

void MatchPrepModal::set_character_maker(CharacterMaker maker)
{
    // Windows that are already open use the new maker the next time their preview is rebuilt.
    character_maker() = std::move(maker);
}

Node3D* MatchPrepModal::make_character(Node3D* root, int team, const QString& nickname)
{
    const CharacterMaker& maker = character_maker();
    // Gives null when no maker is set or root is null, so callers must test the result.
    return maker && root ? maker(root, team, nickname) : nullptr;
}

// The player's team and coins callables are used without a test while the window is being built,
// so they must be set beforehand; hat_name may be left empty.
MatchPrepModal::MatchPrepModal(const QString& map, const QString& invite_code, Player player, QWidget* parent)
    : LobbyModal(QStringLiteral("MatchPrepModal"), QColor::fromRgbF(0.01f, 0.04f, 0.09f, 0.88f), DRAW_ORDER, parent),
      _map(map), _invite_code(invite_code), _player(std::move(player))
{
    QWidget* main_card = card();
    main_card->setMinimumSize(CARD_MIN_SIZE);
    main_card->setStyleSheet(QStringLiteral("#MainCard { background: rgba(8,20,40,0.97); border: 3px solid #7fd4ff;"
                                            " border-radius: 22px; }"));
    auto* column = new QVBoxLayout(main_card);
    column->setContentsMargins(20, 14, 20, 14);
    column->setSpacing(10);
    // Each of the three builders appends to the column made above, so the order of the calls is
    // the order on screen from top to bottom.
    build_header(main_card);
    build_body(main_card);
    build_bottom(main_card);
}

MatchPrepModal::~MatchPrepModal()
{
    // The viewport and its GL context go before the scene that it draws.
    delete _viewport;
    delete _scene;
}

void MatchPrepModal::build_header(QWidget* main_card)
{
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    auto* titles = new QVBoxLayout();
    QLabel* title = make_label(lobby_pick(QStringLiteral("⚔\uFE0F SAVAŞ HAZIRLIĞI & KARAKTER SEÇİMİ"),
                                          QStringLiteral("⚔\uFE0F BATTLE PREPARATION & LOADOUT")),
                               20, QColor::fromRgbF(1.0f, 0.85f, 0.25f), main_card);
    titles->addWidget(title);
    auto* tags = new QHBoxLayout();
    _map_tag = make_label(QStringLiteral("🗺\uFE0F ") + _map, 13, QColor(150, 220, 255), main_card);
    _map_tag->setObjectName(QStringLiteral("MapTag"));
    tags->addWidget(_map_tag);
    // A public match has an empty code and gets no tag.
    if (!_invite_code.isEmpty()) {
        _code_tag = make_label(QStringLiteral("•  🔒 Özel Oda Kodu: ") + _invite_code, 13,
                               QColor::fromRgbF(1.0f, 0.82f, 0.3f), main_card);
        _code_tag->setObjectName(QStringLiteral("CodeTag"));
        tags->addWidget(_code_tag);
    }
    tags->addStretch(1);
    titles->addLayout(tags);
    row->addLayout(titles, 1);
    row->addWidget(build_coin_badge(main_card));
    auto* back = make_button(lobby_pick(QStringLiteral("◀ Harita Seç"), QStringLiteral("◀ Change Map")), main_card);
    back->setObjectName(QStringLiteral("BackButton"));
    back->setMinimumSize(120, 36);
    back->setStyleSheet(QStringLiteral("QPushButton { background: #1a3558; color: white; border: 1px solid #7fd4ff;"
                                       " border-radius: 10px; padding: 0 10px; }"));
    _back_button = back;
    // Does not hide the window, unlike the buttons of MapSelectModal; that is left to the receiver
    // of back_pressed.
    connect(back, &QPushButton::clicked, this, [this] {
        lobby_play_click();
        emit back_pressed();
    });
    row->addWidget(back);
    static_cast<QVBoxLayout*>(main_card->layout())->addLayout(row);
}

QWidget* MatchPrepModal::build_coin_badge(QWidget* parent)
{
    auto* badge = new QWidget(parent);
    badge->setObjectName(QStringLiteral("CoinBadge"));
    badge->setAttribute(Qt::WA_StyledBackground);
    badge->setMinimumSize(90, 36);
    // The border width comes from the constant because place_coin_plus_tag keeps the tag clear of
    // the same border.
    badge->setStyleSheet(QStringLiteral("#CoinBadge { background: #10244a; border: %1px solid #f5c542;"
                                        " border-radius: 18px; }")
                             .arg(COIN_BADGE_BORDER));
    auto* row = new QHBoxLayout(badge);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    QPixmap coin(QStringLiteral(":/assets/ui/coin_icon.png"));
    // If the picture cannot be loaded, the badge shows the number without an icon.
    if (!coin.isNull()) {
        auto* icon = new QLabel(badge);
        icon->setPixmap(coin.scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        row->addWidget(icon);
    }
    _prep_coin_label = make_label({}, 14, QColor::fromRgbF(1.0f, 0.85f, 0.3f), badge);
    _prep_coin_label->setObjectName(QStringLiteral("CoinLabel"));
    row->addWidget(_prep_coin_label);
    auto* plus = make_button(QStringLiteral("+"), badge);
    plus->setObjectName(QStringLiteral("CoinPlusBtn"));
    plus->setFixedSize(24, 24);
    plus->setStyleSheet(QStringLiteral("QPushButton { background: #f39a1a; color: white; font-size: 16pt;"
                                       " border-radius: 12px; padding: 0; } QPushButton:disabled { background: #6b5a40; }"));
    // The tag belongs to the badge, not to the button, so that the button's edge does not clip it;
    // it follows the button (place_coin_plus_tag).
    auto* ad_tag = make_label(QStringLiteral("AD"), 8, QColor::fromRgbF(1.0f, 0.85f, 0.3f), badge);
    // The tag is not added to the row layout, which would otherwise move it back to a place of its
    // own.
    ad_tag->setObjectName(QStringLiteral("CoinPlusAdTag"));
    ad_tag->setStyleSheet(ad_tag->styleSheet() + QStringLiteral("background: #10182a; border: 1px solid #f5c542;"));
    // The tag overlaps the button, and without this a press on the overlap would miss the button.
    ad_tag->setAttribute(Qt::WA_TransparentForMouseEvents);
    _coin_plus_tag = ad_tag;
    _coin_plus_button = plus;
    connect(plus, &QPushButton::clicked, this, &MatchPrepModal::coin_plus_pressed);
    // Both members are set before the filter is installed, since place_coin_plus_tag needs them as
    // soon as the layout first moves the button.
    plus->installEventFilter(this);
    row->addWidget(plus);
    _prep_coin_badge = badge;
    // The label was created empty; this fills in the first amount.
    update_coin_label();
    return badge;
}

void MatchPrepModal::build_body(QWidget* main_card)
{
    auto* row = new QHBoxLayout();
    row->setSpacing(14);
    auto* left = new QWidget(main_card);
    left->setObjectName(QStringLiteral("LeftPanel"));
    left->setMinimumWidth(330);
    auto* left_column = new QVBoxLayout(left);
    left_column->setSpacing(8);
    _preview_area = new QLabel(left);
    _preview_area->setObjectName(QStringLiteral("CharacterPreview"));
    // The viewport renders at this same size, so its image fits the label.
    _preview_area->setFixedSize(PREVIEW_SIZE);
    _preview_area->setAlignment(Qt::AlignCenter);
    // A widget does not receive touch events unless it asks for them, and the touch cases of
    // eventFilter depend on them.
    _preview_area->setAttribute(Qt::WA_AcceptTouchEvents);
    _preview_area->installEventFilter(this);
    left_column->addWidget(_preview_area, 0, Qt::AlignHCenter);
    QLabel* hint = make_label(lobby_pick(QStringLiteral("🔄 Çevirmek için kaydırın"),
                                         QStringLiteral("🔄 Drag to rotate character")),
                              11, QColor(180, 210, 235), left);
    hint->setAlignment(Qt::AlignCenter);
    left_column->addWidget(hint);
    auto* team_row = new QHBoxLayout();
    team_row->setSpacing(8);
    // The team buttons start without captions or style; _update_prep_team_ui supplies both.
    _prep_penguin_btn = make_button({}, left);
    _prep_penguin_btn->setObjectName(QStringLiteral("PenguinButton"));
    _prep_seal_btn = make_button({}, left);
    _prep_seal_btn->setObjectName(QStringLiteral("SealButton"));
    for (QAbstractButton* button : {_prep_penguin_btn, _prep_seal_btn}) {
        button->setFixedHeight(42);
        team_row->addWidget(button, 1);
    }
    // Team 1 is the penguin and team 2 the seal, the numbers that select_team receives and team()
    // is compared with.
    connect(_prep_penguin_btn, &QAbstractButton::clicked, this, [this] { on_team_pressed(1); });
    connect(_prep_seal_btn, &QAbstractButton::clicked, this, [this] { on_team_pressed(2); });
    left_column->addLayout(team_row);
    _prep_equipped_label = make_label({}, 12, Qt::white, left);
    _prep_equipped_label->setObjectName(QStringLiteral("EquippedLabel"));
    _prep_equipped_label->setAlignment(Qt::AlignCenter);
    left_column->addWidget(_prep_equipped_label);
    left_column->addStretch(1);
    row->addWidget(left);

    // The order matters: the world needs the preview label for its connection, and the character
    // needs the root node that the world creates.
    build_preview_world();
    _update_prep_team_ui();
    _update_prep_character_preview();

    // The wardrobe takes this panel once it exists.
    _wardrobe_panel = new QWidget(main_card);
    _wardrobe_panel->setObjectName(QStringLiteral("WardrobePanel"));
    _wardrobe_panel->setAttribute(Qt::WA_StyledBackground);
    _wardrobe_panel->setStyleSheet(QStringLiteral("#WardrobePanel { background: rgba(12,30,58,0.8);"
                                                  " border: 1px solid rgba(127,212,255,0.4); border-radius: 14px; }"));
    // The stretch of 1 gives this panel the width that the left one does not use.
    row->addWidget(_wardrobe_panel, 1);
    static_cast<QVBoxLayout*>(main_card->layout())->addLayout(row, 1);
}

void MatchPrepModal::build_bottom(QWidget* main_card)
{
    auto* bar = new QWidget(main_card);
    bar->setObjectName(QStringLiteral("BottomBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#BottomBar { background: #0a1626; border: 2px solid #f5c542; border-radius: 14px; }"));
    auto* row = new QHBoxLayout(bar);
    row->setSpacing(16);
    auto* texts = new QVBoxLayout();
    texts->addWidget(make_label(lobby_pick(QStringLiteral("Buz Arenasına Giriş Yapılıyor..."),
                                           QStringLiteral("Entering Ice Arena...")),
                                14, QColor::fromRgbF(1.0f, 0.85f, 0.25f), bar));
    _status_line = make_label({}, 12, QColor(210, 230, 245), bar);
    _status_line->setObjectName(QStringLiteral("StatusLine"));
    texts->addWidget(_status_line);
    row->addLayout(texts, 1);
    // The code is fixed when the window is built, so the caption and colours chosen from it need
    // no later update.
    const bool is_private = !_invite_code.isEmpty();
    auto* launch = make_button(is_private ? lobby_pick(QStringLiteral("🔒 ÖZEL ODAYI BAŞLAT!"),
                                                       QStringLiteral("🔒 START PRIVATE ROOM!"))
                                          : lobby_pick(QStringLiteral("🚀 OYUNU BAŞLAT!"), QStringLiteral("🚀 START GAME!")),
                               bar);
    launch->setObjectName(QStringLiteral("LaunchButton"));
    launch->setMinimumSize(280, 50);
    const QColor colour = is_private ? PRIVATE_BLUE : PUBLIC_ORANGE;
    const QColor border = is_private ? QColor(140, 200, 255) : QColor(255, 220, 140);
    launch->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-size: 17pt; font-weight: bold;"
                                         " border: 2px solid %2; border-radius: 12px; padding: 0 14px; }"
                                         " QPushButton:hover { background: %3; }")
                              .arg(rgba(colour), rgba(border), rgba(lighter_by(colour, 0.14))));
    _launch_button = launch;
    // Hands on the map and code as they were given to the constructor; the window does not hide
    // itself here.
    connect(launch, &QPushButton::clicked, this, [this] { emit launch_pressed(_map, _invite_code); });
    row->addWidget(launch);
    static_cast<QVBoxLayout*>(main_card->layout())->addWidget(bar);
    write_status_line();
}

void MatchPrepModal::build_preview_world()
{
    _scene = new Scene3D();
    // The card's own colour stands in for a transparent background.
    _scene->environment().background = QColor(12, 30, 58);
    auto* camera = new Camera3D(_scene->root());
    // Looking 5° down over a distance of 2.42 lowers the view by 2.42 × tan 5°, about 0.21. The
    // target below is therefore at a height of about 0.11, on the character's vertical axis.
    camera->set_position(QVector3D(0.0f, 0.32f, 2.42f));
    // Nodes look along their +Z: the camera turns round to face the character, 5° down.
    camera->look_at(QVector3D(0.0f, 0.32f - 2.42f * std::tan(5.0f * 3.14159265f / 180.0f), 0.0f));
    camera->set_fov(35.0f);
    _scene->set_camera(camera);
    auto* key = new DirectionalLight3D(_scene->root());
    key->set_direction(QVector3D(-0.38f, -0.42f, -0.82f));
    key->set_energy(1.45f);
    key->set_color(QColor::fromRgbF(1.0f, 0.99f, 0.98f));
    _scene->set_light(key);
    auto* fill = new DirectionalLight3D(_scene->root());
    // Its X and Z run against those of the key light, so it reaches the sides that light leaves
    // dark, with less energy: 0.95 against 1.45.
    fill->set_direction(QVector3D(0.55f, -0.26f, 0.8f));
    fill->set_energy(0.95f);
    fill->set_color(QColor::fromRgbF(0.88f, 0.95f, 1.0f));
    // This node is the pivot: dragging turns it, and the character below it is replaced without
    // touching the camera or the lights.
    _prep_char_root = new Node3D(_scene->root());
    _prep_char_root->set_name(QStringLiteral("PrepCharRoot"));

    _viewport = new OffscreenViewport();
    _viewport->set_scene(_scene);
    _viewport->set_size(PREVIEW_SIZE);
    // Each finished image replaces the one in the label. The label is the connection's context, so
    // no image is delivered after it is gone.
    connect(_viewport, &OffscreenViewport::image_rendered, _preview_area,
            [this](const QImage& image) { _preview_area->setPixmap(QPixmap::fromImage(image)); });
}

void MatchPrepModal::showEvent(QShowEvent* event)
{
    LobbyModal::showEvent(event);
    // The viewport is made late in construction, so both event handlers test for it.
    if (_viewport) {
        _viewport->set_update_mode(OffscreenViewport::UpdateMode::Always);
    }
}

void MatchPrepModal::hideEvent(QHideEvent* event)
{
    if (_viewport) {
        // Takes the viewport out of continuous rendering while nobody can see the result;
        // showEvent turns that on again.
        _viewport->set_update_mode(OffscreenViewport::UpdateMode::Once);
    }
    LobbyModal::hideEvent(event);
}

void MatchPrepModal::_update_prep_character_preview()
{
    if (!_prep_char_root) {
        return;
    }
    // Works on a copy of the child list, because remove_child changes the list that the loop would
    // otherwise be walking.
    const std::vector<Node3D*> old_children = _prep_char_root->child_nodes();
    for (Node3D* child : old_children) {
        _prep_char_root->remove_child(child);
        delete child;
    }
    const int team = _player.team();
    if (const CharacterMaker& maker = character_maker()) {
        // A team value other than 1 is built as team 2.
        _prep_char_node = maker(_prep_char_root, team == 1 ? 1 : 2, _player.nickname());
    }
    if (_prep_char_node) {
        // The offset is vertical and belongs to the character, not the pivot, so it stays on the
        // turning axis and spins on the spot when dragged.
        _prep_char_node->set_position(QVector3D(0.0f, -0.44f, 0.0f));
        _prep_char_node->set_scale(QVector3D(1.02f, 1.02f, 1.02f));
        _prep_char_node->set_rotation_degrees(QVector3D());
        // The node is a new one after each rebuild, so the equipped cosmetics have to be attached
        // again.
        CosmeticAttacher::attach_all(_prep_char_node, LobbyPlayerState::equipped_cosmetics());
    }
    // Undoes earlier dragging, so a newly built character faces the camera's way again.
    _prep_char_root->set_rotation_degrees(QVector3D());

    const QString hat = _player.hat_name ? _player.hat_name() : QString();
    if (_prep_equipped_label) {
        // Null means no hat. An empty but non-null name would count as a hat and show the caption
        // with nothing after it.
        const bool has_hat = !hat.isNull();
        _prep_equipped_label->setText(has_hat ? lobby_pick(QStringLiteral("👑 Şapka: "), QStringLiteral("👑 Hat: ")) + hat
                                              : lobby_pick(QStringLiteral("👑 Şapka Yok (Varsayılan)"),
                                                           QStringLiteral("👑 No Hat (Default)")));
        const QColor tint = has_hat ? QColor::fromRgbF(1.0f, 0.88f, 0.35f) : QColor::fromRgbF(0.7f, 0.85f, 1.0f, 0.8f);
        // This replaces the label's whole sheet, so the font size and background are stated again
        // along with the colour.
        _prep_equipped_label->setStyleSheet(
            QStringLiteral("font-size: 12pt; color: %1; background: transparent;").arg(rgba(tint)));
    }
}

void MatchPrepModal::_update_prep_team_ui()
{
    const int team = _player.team();
    // Gives one button its caption and colours. It runs for both buttons on each update, because
    // the one that loses the choice has to drop its highlight as well.
    const auto style = [](QAbstractButton* button, bool chosen, const QColor& colour, const QString& text) {
        ButtonCaption::set(button, text);
        const QColor background = chosen ? colour : QColor::fromRgbF(0.1f, 0.2f, 0.34f, 0.85f);
        const QString border = chosen ? QStringLiteral("2px solid #e8f6ff") : QStringLiteral("1px solid #3d5a7a");
        const QColor text_colour = chosen ? Qt::white : QColor::fromRgbF(0.75f, 0.82f, 0.92f, 0.8f);
        // Filling the three markers in one call means that text inserted for one is not searched
        // for the next.
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: %3; border-radius: 10px;"
                                             " font-weight: bold; }")
                                  .arg(rgba(background), rgba(text_colour), border));
    };
    if (_prep_penguin_btn) {
        style(_prep_penguin_btn, team == 1, PENGUIN_BLUE,
              team == 1 ? lobby_pick(QStringLiteral("🐧 PENGUEN (SEÇİLİ)"), QStringLiteral("🐧 PENGUIN (SELECTED)"))
                        : lobby_pick(QStringLiteral("🐧 PENGUEN"), QStringLiteral("🐧 PENGUIN")));
    }
    if (_prep_seal_btn) {
        style(_prep_seal_btn, team == 2, SEAL_TEAL,
              team == 2 ? lobby_pick(QStringLiteral("🦭 KUTUP FOKU (SEÇİLİ)"), QStringLiteral("🦭 POLAR SEAL (SELECTED)"))
                        : lobby_pick(QStringLiteral("🦭 KUTUP FOKU"), QStringLiteral("🦭 POLAR SEAL")));
    }
}

void MatchPrepModal::update_coin_label()
{
    if (_prep_coin_label) {
        // Shows the amount at the time of the call. Nothing here watches the balance, so this has
        // to be called again after the coins change.
        _prep_coin_label->setText(QString::number(_player.coins()));
    }
}

void MatchPrepModal::write_status_line()
{
    const QString hero = _player.team() == 1 ? QStringLiteral("Penguen") : QStringLiteral("Kutup Foku");
    // Both values go in with one arg() call, so a map name that happens to contain "%1" or "%2" is
    // shown as it is.
    _status_line->setText(lobby_pick(QStringLiteral("Seçilen: %1 • Harita: %2 • 5v5 Kapışma"),
                                     QStringLiteral("Selected: %1 • Map: %2 • 5v5 Showdown"))
                              .arg(hero, _map));
}

void MatchPrepModal::on_team_pressed(int team)
{
    lobby_play_click();
    // Has to come first: the three updates ask the player for the team instead of using the
    // argument, so they show what the player really holds.
    _player.select_team(team);
    _update_prep_team_ui();
    _update_prep_character_preview();
    write_status_line();
}

void MatchPrepModal::place_coin_plus_tag()
{
    // isHidden() tells whether the button itself was hidden. isVisible() would also be false while
    // the window is not on screen yet, and the tag would be hidden along with it.
    _coin_plus_tag->setVisible(!_coin_plus_button->isHidden());
    // No layout sizes the tag, and the lines below need its final width and height.
    _coin_plus_tag->adjustSize();
    // Centred on the corner where the badge leaves room, else as far right as its border allows.
    const QRect button = _coin_plus_button->geometry();
    const QWidget* badge = _coin_plus_tag->parentWidget();
    // right() is the last pixel inside, hence the + 1 to get the edge. In a badge 90 wide with the
    // button's edge at 82, a tag 10 wide is centred at 77, below the limit of 78; one 16 wide
    // would want 74 but stops at 72.
    const int x = std::min(button.right() + 1 - _coin_plus_tag->width() / 2,
                           badge->width() - COIN_BADGE_BORDER - _coin_plus_tag->width());
    // Puts two thirds of the tag above the button's top edge: a tag 12 high starts 8 pixels above
    // it and overlaps it by 4.
    _coin_plus_tag->move(x, button.top() - _coin_plus_tag->height() * 2 / 3);
    // Keeps the tag in front of the button, which is its sibling.
    _coin_plus_tag->raise();
}

bool MatchPrepModal::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _coin_plus_button) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        // The ToParent events report the button's own hiding and showing even while the window is
        // hidden, which matches the isHidden() test in place_coin_plus_tag.
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            place_coin_plus_tag();
            break;
        default:
            break;
        }
        // The tag just follows along; the button still has to handle the event itself.
        return LobbyModal::eventFilter(watched, event);
    }
    if (watched != _preview_area) {
        return LobbyModal::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Other mouse buttons neither start nor end a drag, but their events are consumed as well.
        if (mouse->button() == Qt::LeftButton) {
            _is_dragging_prep_char = event->type() == QEvent::MouseButtonPress;
            // Remembering the position at the press makes the first move count from there and not
            // from where the last drag ended.
            _prep_drag_prev_x = mouse->position().x();
        }
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (_is_dragging_prep_char && _prep_char_root) {
            const double dx = mouse->position().x() - _prep_drag_prev_x;
            _prep_drag_prev_x = mouse->position().x();
            QVector3D turn = _prep_char_root->rotation_degrees();
            // Each move adds its distance from the previous one: moves of 4 and then 6 pixels turn
            // the character by 10 times DRAG_DEGREES_PER_PIXEL. Going left gives a negative
            // distance and turns it back.
            turn.setY(turn.y() + static_cast<float>(dx * DRAG_DEGREES_PER_PIXEL));
            _prep_char_root->set_rotation_degrees(turn);
        }
        return true;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto* touch = static_cast<QTouchEvent*>(event);
        // Without a point there is no position to read, and first() needs a list that is not
        // empty.
        if (touch->points().isEmpty()) {
            return true;
        }
        // The first point alone steers; further fingers have no effect.
        const double x = touch->points().first().position().x();
        if (event->type() == QEvent::TouchUpdate && _is_dragging_prep_char && _prep_char_root) {
            QVector3D turn = _prep_char_root->rotation_degrees();
            turn.setY(turn.y() + static_cast<float>((x - _prep_drag_prev_x) * DRAG_DEGREES_PER_PIXEL));
            _prep_char_root->set_rotation_degrees(turn);
        } else {
            // A beginning touch sets the flag and an ending one clears it. An update that arrives
            // without a drag also comes here and leaves it false.
            _is_dragging_prep_char = event->type() == QEvent::TouchBegin;
        }
        // Stored for the begin as well as for updates, so the first update measures from where the
        // finger came down.
        _prep_drag_prev_x = x;
        // The beginning of a touch has to be taken for its updates to follow.
        return true;
    }
    default:
        return LobbyModal::eventFilter(watched, event);
    }
}
