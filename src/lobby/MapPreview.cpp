/*
 * Fills a window taken from the lobby's layout with one map's texts and renders a turning model of
 * that map into one of its labels. Opening stores a copy of the record, shows the window and
 * refreshes it; the map kind worked out from the name then picks the fact table, the model and the
 * camera distance. The pyramid and canyon models are built on their first showing and afterwards
 * only hidden or shown. A per-frame call turns the shared root and matches the render size to the
 * label, and rendered images come back through a signal.
 */
#include "lobby/MapPreview.h"

#include "arena/sim/MapFlags.h"
#include "engine/layout/NodePath.h"
#include "engine/render3d/Camera3D.h"
#include "engine/render3d/DirectionalLight3D.h"
#include "engine/render3d/Node3D.h"
#include "engine/render3d/OffscreenViewport.h"
#include "engine/render3d/Scene3D.h"
#include "lobby/LobbyModal.h"
#include "ui/ButtonCaption.h"
#include "ui/LocaleManager.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QPixmap>

#include <cmath>

namespace {

// STATS is built from CARD, so CARD has to stay above it: constants at file level are initialised
// in the order they are written.
const QString CARD = QStringLiteral("CenterContainer/Card/Margin/VBox/");
const QString STATS = CARD + QStringLiteral("BodyHBox/StatsPanel/MarginContainer/VBoxContainer/");
// The order is shared by _facts, Facts::lines and DEFAULT_FACT_KEYS, which are all read with the
// same index. A name added or moved here needs the same change in each of them.
const QStringList FACT_NAMES{"GridStat", "LayoutStat", "CoverStat", "RampsStat", "PlayersStat", "PhysicsStat",
                             "WeaponStat"};
const QColor PLAYABLE_TINT = QColor::fromRgbF(0.4f, 1.0f, 0.65f);
const QColor COMING_SOON_TINT = QColor::fromRgbF(1.0f, 0.82f, 0.35f);
// The same colour as #PreviewPanel in the style sheet, so the rendered background blends into the
// panel around it.
const QColor VIEW_BACKGROUND(150, 196, 232);
constexpr double RADIANS_TO_DEGREES = 180.0 / 3.14159265358979323846;

// One set of builders serves all previews. As a static inside a function it is made on first use,
// so it exists however early set_builders is called.
MapPreview::Builders& builders()
{
    static MapPreview::Builders made;
    return made;
}

// Without a LocaleManager the key itself becomes the visible text.
QString t(const char* key)
{
    const LocaleManager* locale = LocaleManager::get();
    return locale ? locale->t(QString::fromLatin1(key)) : QString::fromLatin1(key);
}

// Fixed texts for a map that has its own table; other maps take theirs from the translation keys.
// lines needs one pair for each entry of FACT_NAMES, because update_texts indexes it without
// checking its length.
struct Facts {
    QString description_tr;
    QString description_en;
    // Turkish and English, in the order of FACT_NAMES.
    QList<QPair<QString, QString>> lines;
};

const Facts& pyramid_facts()
{
    static const Facts facts{
        QStringLiteral("Yedi katmanlı antik buz piramidi, çevresinden akan nehir ve zirvede seni bekleyen bazuka: "
                       "ağır kar toplarını ilk kapan sen ol!"),
        QStringLiteral("A seven-tier ancient ice pyramid ringed by its river, with the bazooka waiting on the summit: "
                       "be the first to claim its heavy snowballs!"),
        {
            {QStringLiteral("Arena: 44m x 34m 7 Katmanlı Antik Buz Piramidi"),
             QStringLiteral("Arena: 44m x 34m 7-Tier Ancient Ice Pyramid")},
            {QStringLiteral("4 Yönlü Zirve Merdiveni & 2 Ahşap Savaş Köprüsü"),
             QStringLiteral("4-Way Summit Stairways & 2 River Battle Bridges")},
            {QStringLiteral("Siperler: 4 Köşe Buz Dikitleri (Obelisk) & Kar Blokları"),
             QStringLiteral("Cover: 4 Corner Ice Obelisks & Snow Blocks")},
            {QStringLiteral("Piramit: 4.2m Zirve Yüksekliği (Tırmanılabilir Basamaklar)"),
             QStringLiteral("Pyramid: 4.2m Summit Elevation (Climbable Steps)")},
            {QStringLiteral("Maç Kapasitesi: 5v5 (Toplam 10 Oyuncu / Bot)"),
             QStringLiteral("Capacity: 5v5 (Total 10 Players / Bots)")},
            {QStringLiteral("Fizik: Standart Kaygan Buz Dinamiği & Basamak Fiziği"),
             QStringLiteral("Physics: Standard Ice Physics & Stepped Slope Dynamics")},
            {QStringLiteral("Özel Güç: Zirvede 10x Mor Kar Topu (2 Kat Hasar!)"),
             QStringLiteral("Special Power: 10x Purple Snowballs at Peak (2x Damage!)")},
        }};
    return facts;
}

// A line's place decides its label, whatever the label is called: the boats stand at index 3 and
// so appear in RampsStat, and the weapon at index 6 appears in WeaponStat.
const Facts& canyon_facts()
{
    static const Facts facts{
        QStringLiteral("Kanyonun ortasından buzlu bir dere akıyor: iki köprü ve dere üzerinde süzülen sandallar "
                       "arasında karşı kıyıya geç."),
        QStringLiteral("An icy stream runs through the canyon: cross to the far bank over two bridges and the boats "
                       "drifting on the water."),
        {
            {QStringLiteral("Arena: 48m x 32m Derin Kanyon & Dere"), QStringLiteral("Arena: 48m x 32m Deep Canyon & River")},
            {QStringLiteral("Kuzey Üssü (Penguenler) vs Güney Üssü (Foklar)"),
             QStringLiteral("North Base (Penguins) vs South Base (Seals)")},
            {QStringLiteral("Köprüler: 2 Taktik Ahşap Asma Köprü"), QStringLiteral("Bridges: 2 Tactical Wooden Bridges")},
            {QStringLiteral("Sandallar: Dere Üzerinde 3 Hareketli Sandal"), QStringLiteral("Boats: 3 Moving River Boats")},
            {QStringLiteral("Maç Kapasitesi: 5v5 (Toplam 10 Oyuncu)"), QStringLiteral("Capacity: 5v5 (Total 10 Players)")},
            {QStringLiteral("Dere Akıntısı: Sürüklenme & Ölümcül Şelale"),
             QStringLiteral("Current: River Drift & Fatal Waterfall")},
            {QStringLiteral("Ekipman: DizuVodazez (Nehir Aşırı Atış)"),
             QStringLiteral("Weapon: DizuVodazez (Cross-River Firing)")},
        }};
    return facts;
}

// Used when the map kind has no table of its own; entry i fills the label named by FACT_NAMES
// entry i.
const char* const DEFAULT_FACT_KEYS[] = {"map_stat_grid",    "map_stat_layout",  "map_stat_cover",  "map_stat_ramps",
                                         "map_stat_players", "map_stat_physics", "map_stat_weapon"};

}  // namespace

// Has to come before a preview is constructed for the default map to appear, because build_scene
// reads that builder just once. The pyramid and canyon builders are looked up later, when their
// map is first shown.
void MapPreview::set_builders(Builders made)
{
    builders() = std::move(made);
}

// A null window leaves the object inert: nothing is connected, and open, close, update_ui and
// process find nothing to work on. A layout without the view label still gets its texts and
// buttons, but no scene is made.
MapPreview::MapPreview(QWidget* window, std::function<bool()> map_select_visible, QObject* parent)
    : QObject(parent), _window(window), _map_select_visible(std::move(map_select_visible))
{
    if (!_window) {
        return;
    }
    find_nodes();
    style_nodes();
    _window->installEventFilter(this);
    if (_close_top) {
        connect(_close_top, &QAbstractButton::clicked, this, [this] {
            lobby_play_click();
            close();
        });
    }
    if (_close_bottom) {
        connect(_close_bottom, &QAbstractButton::clicked, this, [this] {
            lobby_play_click();
            close();
        });
    }
    if (_host) {
        // Closes before emitting, so the receiver finds the preview hidden and can put another
        // window in its place. Closing leaves _current_preview_map alone, so the name is still
        // there to send.
        connect(_host, &QAbstractButton::clicked, this, [this] {
            lobby_play_click();
            close();
            emit host_pressed(_current_preview_map.display_name());
        });
    }
    if (_view) {
        build_scene();
    }
}

MapPreview::~MapPreview()
{
    // The nodes (and with them the bodies' boxes) go before the physics world.
    _viewport.reset();
    // The viewport was handed this scene as a bare pointer, so it has to be gone first. _physics
    // is a member and is destroyed only after this body has finished.
    _scene.reset();
}

// A node missing from the layout is left null, and the code that uses it checks for that, so a
// reduced layout loses single controls rather than the whole window.
void MapPreview::find_nodes()
{
    _title = NodePath::find<QLabel>(_window, CARD + QStringLiteral("TopRow/ModalMapTitle"));
    _badge = NodePath::find<QLabel>(_window, CARD + QStringLiteral("TopRow/BadgePanel/BadgeLabel"));
    _close_top = NodePath::find<QAbstractButton>(_window, CARD + QStringLiteral("TopRow/CloseModalBtn"));
    _view = NodePath::find_by_name<QLabel>(_window, QStringLiteral("PreviewArenaRoot"));
    _description = NodePath::find<QLabel>(_window, STATS + QStringLiteral("MapDesc"));
    for (const QString& name : FACT_NAMES) {
        // Appended even when null, so that an index into _facts always means the same fact as in
        // FACT_NAMES.
        _facts.append(NodePath::find<QLabel>(_window, STATS + name));
    }
    _coming_soon = NodePath::find<QLabel>(_window, STATS + QStringLiteral("ComingSoonNotice"));
    _host = NodePath::find<QAbstractButton>(_window, CARD + QStringLiteral("BottomRow/HostOnMapBtn"));
    _close_bottom = NodePath::find<QAbstractButton>(_window, CARD + QStringLiteral("BottomRow/CloseBottomBtn"));
}

// The window stands outside the lobby's layout root once the lobby has lifted it into its layers,
// so it carries its own style.
void MapPreview::style_nodes()
{
    _window->setAttribute(Qt::WA_StyledBackground);
    _window->setStyleSheet(QStringLiteral(
        "#MapPreviewModal { background-color: rgba(2, 10, 22, 220); }"
        " QWidget { font-family: \"DejaVu Sans\"; }"
        " QLabel { color: #e6f3ff; background: transparent; font-size: 13px; }"
        " #Card { background-color: rgba(8, 22, 44, 248); border: 3px solid #7fd4ff; border-radius: 22px; }"
        " #ModalMapTitle { font-size: 24px; font-weight: 900; color: white; }"
        " #BadgePanel { background-color: rgba(5, 12, 26, 220); border-radius: 12px; }"
        " #BadgeLabel { font-size: 14px; font-weight: 800; padding: 4px 12px; }"
        " #PreviewPanel { background-color: rgba(150, 196, 232, 255); border-radius: 14px; }"
        " #StatsPanel { background-color: rgba(4, 12, 28, 200); border-radius: 14px; }"
        " #MapDesc { font-size: 14px; color: white; }"
        " #ComingSoonNotice { color: #ffd159; font-weight: 700; }"
        " QPushButton { border-radius: 10px; padding: 9px 18px; font-size: 15px; font-weight: bold; color: white;"
        " background-color: rgba(56, 140, 230, 230); }"
        " #HostOnMapBtn { background-color: rgb(38, 176, 110); font-size: 16px; }"
        " #CloseBottomBtn { background-color: #6a1a22; border: 1px solid #d86a70; }"
        " #CloseModalBtn { background-color: rgba(255, 255, 255, 40); padding: 4px 10px; }"));
    if (QWidget* card = NodePath::find<QWidget>(_window, QStringLiteral("CenterContainer/Card"))) {
        card->setAttribute(Qt::WA_StyledBackground);
        card->setMinimumWidth(1080);
    }
    for (const char* panel : {"BadgePanel", "PreviewPanel", "StatsPanel"}) {
        if (QWidget* w = NodePath::find_by_name<QWidget>(_window, QString::fromLatin1(panel))) {
            w->setAttribute(Qt::WA_StyledBackground);
        }
    }
    // QLabel guesses the format by default and could take a map name with tags in it for rich
    // text. Plain text shows such a name letter for letter.
    for (QLabel* text : QList<QLabel*>{_title, _badge, _description, _coming_soon} + _facts) {
        if (text) {
            text->setTextFormat(Qt::PlainText);
        }
    }
    if (_view) {
        _view->setAlignment(Qt::AlignCenter);
        // The picture follows the label's size, never the other way round.
        _view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    }
}

// Called once, from the constructor, and only when there is a view label. _arena_root, _camera and
// _viewport are all made here, so a non-null _arena_root tells later code that the other two exist
// as well.
void MapPreview::build_scene()
{
    _scene = std::make_unique<Scene3D>();
    Environment3D& environment = _scene->environment();
    environment.background = VIEW_BACKGROUND;
    environment.ambient_color = QColor(226, 238, 255);
    environment.ambient_energy = 0.7f;
    auto* sun = new DirectionalLight3D(_scene->root());
    sun->set_name(QStringLiteral("Sun"));
    // From above and behind the camera, so the faces turned to the player are lit.
    sun->set_direction(QVector3D(-0.3f, -1.0f, -0.55f).normalized());
    sun->set_color(QColor(255, 250, 240));
    sun->set_energy(0.6f);
    _scene->set_light(sun);

    // Every map model hangs below this node, so process turns them all with one rotation and
    // show_only finds them among its children. The sun and the camera hang from the scene's root
    // instead and stay still.
    _arena_root = new Node3D(_scene->root());
    _arena_root->set_name(QStringLiteral("PreviewArenaRoot"));
    if (builders().default_map) {
        auto* default_map = new Node3D(_arena_root);
        default_map->set_name(QStringLiteral("DefaultMapModel"));
        builders().default_map(default_map, _physics);
    }
    _camera = new Camera3D(_scene->root());
    _camera->set_name(QStringLiteral("Camera3D"));
    _camera->set_fov(50.0f);
    _camera->set_far_plane(200.0f);
    // Looks down at the map's centre at 45°; a map changes only the distance.
    _camera->set_position(DEFAULT_CAMERA);
    // Aimed only here; update_view moves the camera without aiming it again. That works because
    // each camera position has x at 0 and equal y and z, such as 24, 24 or 29, 29, so they all lie
    // on one line through the centre. A position off that line would need another look_at.
    _camera->look_at(QVector3D(0.0f, 0.0f, 0.0f));
    _scene->set_camera(_camera);

    _viewport = std::make_unique<OffscreenViewport>();
    _viewport->set_scene(_scene.get());
    // The label is the connection's context object, so the connection ends with the label and the
    // captured pointer is not used after that.
    connect(_viewport.get(), &OffscreenViewport::image_rendered, _view, [view = _view](const QImage& image) {
        view->setPixmap(QPixmap::fromImage(image));
    });
}

// isHidden reports the window's own state, so a window that was shown counts as open even while
// one of its parents is not on screen.
bool MapPreview::is_open() const
{
    return _window && !_window->isHidden();
}

QLabel* MapPreview::label(const QString& name) const
{
    if (name == QLatin1String("ModalMapTitle")) {
        return _title;
    }
    if (name == QLatin1String("BadgeLabel")) {
        return _badge;
    }
    if (name == QLatin1String("MapDesc")) {
        return _description;
    }
    if (name == QLatin1String("ComingSoonNotice")) {
        return _coming_soon;
    }
    // indexOf gives -1 for an unknown name, which becomes a null label.
    const qsizetype fact = FACT_NAMES.indexOf(name);
    return fact >= 0 ? _facts.at(fact) : nullptr;
}

void MapPreview::open(const MapRecord& map)
{
    if (!_window) {
        return;
    }
    _current_preview_map = map;
    _has_map = true;
    _window->setProperty(LobbyModal::DRAW_ORDER_PROPERTY, DRAW_ORDER);
    if (QWidget* parent = _window->parentWidget()) {
        // Taken anew at each opening, so the window covers its parent at the size the parent has
        // now.
        _window->setGeometry(parent->rect());
    }
    // Has to come before update_ui, which touches the 3D view only when is_open is already true.
    _window->show();
    _window->raise();
    update_ui();
}

void MapPreview::close()
{
    if (_window) {
        _window->hide();
    }
    if (_viewport) {
        // Ends the continuous drawing that update_view switched on. The scene and the models built
        // so far are kept, so the next opening does not build them again.
        _viewport->set_update_mode(OffscreenViewport::UpdateMode::Once);
    }
}

void MapPreview::update_ui()
{
    if (!_has_map || !_window) {
        return;
    }
    // The kind is worked out from the displayed name, so the name alone decides which facts, model
    // and camera distance are used.
    const MapKind kind = MapFlags::from_map_name(_current_preview_map.display_name()).kind();
    update_texts(kind);
    if (is_open()) {
        update_view(kind);
    }
}

void MapPreview::update_texts(MapKind kind)
{
    const bool playable = _current_preview_map.isInGame;
    if (_title) {
        _title->setText(_current_preview_map.display_name());
    }
    if (_badge) {
        _badge->setText(t(playable ? "map_badge_playable" : "map_badge_coming_soon"));
        // The label's own style sheet wins over the window's general QLabel colour. For a playable
        // map the rule comes out as "color: #66ffa6;".
        _badge->setStyleSheet(QStringLiteral("color: %1;").arg((playable ? PLAYABLE_TINT : COMING_SOON_TINT).name()));
    }
    if (_host) {
        _host->setVisible(playable);
        // Asked at each refresh, since the same window can be opened from the map selection or
        // from elsewhere. With no callback given, the caption is the one for creating a room.
        const bool quick_play = _map_select_visible && _map_select_visible();
        ButtonCaption::set(_host, quick_play ? lobby_pick(QStringLiteral("BU HARİTADA SAVAŞA GİR!"),
                                                          QStringLiteral("QUICK PLAY THIS MAP!"))
                                             : t("map_modal_create_room"));
    }
    if (_coming_soon) {
        _coming_soon->setVisible(!playable);
        if (!playable) {
            _coming_soon->setText(t("map_modal_coming_soon_desc"));
        }
    }
    if (_close_bottom) {
        ButtonCaption::set(_close_bottom, t("map_modal_close_btn"));
    }
    const Facts* facts = kind == MapKind::FrostPyramid    ? &pyramid_facts()
                         : kind == MapKind::GlacierCanyon ? &canyon_facts()
                                                          : nullptr;
    if (_description) {
        _description->setText(facts ? lobby_pick(facts->description_tr, facts->description_en) : t("map_desc"));
    }
    for (qsizetype i = 0; i < _facts.size(); ++i) {
        if (QLabel* line = _facts.at(i)) {
            line->setText(facts ? lobby_pick(facts->lines.at(i).first, facts->lines.at(i).second)
                                : t(DEFAULT_FACT_KEYS[i]));
        }
    }
}

void MapPreview::update_view(MapKind kind)
{
    // This check covers _viewport and _camera too, as build_scene makes all three together.
    if (!_arena_root) {
        return;
    }
    _viewport->set_update_mode(OffscreenViewport::UpdateMode::Always);
    _shown = kind;
    if (kind == MapKind::FrostPyramid) {
        // Builds only while there is no root, so reopening the same map reuses the model. The root
        // is a QPointer and turns null if the node is destroyed, in which case the next showing
        // builds it again. Without a builder it stays null and no pyramid is shown.
        if (!_preview_pyramid_data.root && builders().pyramid) {
            _preview_pyramid_data = builders().pyramid(_arena_root, _physics);
            ++_pyramid_builds;
        }
        show_only(QString::fromLatin1(PYRAMID_ROOT_NAME), _preview_pyramid_data.root);
        _camera->set_position(PYRAMID_CAMERA);
    } else if (kind == MapKind::GlacierCanyon) {
        if (!_preview_canyon_data.root && builders().canyon) {
            _preview_canyon_data = builders().canyon(_arena_root, _physics);
            ++_canyon_builds;
        }
        show_only(QString::fromLatin1(CANYON_ROOT_NAME), _preview_canyon_data.root);
        _camera->set_position(CANYON_CAMERA);
    } else {
        // Any other kind shares the default model, so the built maps are hidden here but kept for
        // later.
        show_only({}, nullptr);
        _camera->set_position(DEFAULT_CAMERA);
    }
}

// With a root name, only that map shows; without one, everything but the two built maps does.
// A map that does not show is also switched off, so the pyramid's pickup rests while hidden.
void MapPreview::show_only(const QString& root_name, Node3D* built_root)
{
    for (Node3D* child : _arena_root->child_nodes()) {
        bool shown = false;
        if (!root_name.isEmpty()) {
            // The name counts as well as the pointer, so a map root of that name is found even
            // when built_root is null.
            shown = child == built_root || child->name() == root_name;
        } else {
            // After the pyramid was shown and a default map is opened, DefaultMapModel matches
            // none of these and comes back, while the pyramid matches its pointer and is hidden.
            shown = child != _preview_pyramid_data.root && child != _preview_canyon_data.root
                    && child->name() != QLatin1String(PYRAMID_ROOT_NAME)
                    && child->name() != QLatin1String(CANYON_ROOT_NAME);
        }
        child->set_visible(shown);
        child->set_enabled(shown);
    }
}

void MapPreview::process(double delta)
{
    if (!is_open() || !_arena_root) {
        return;
    }
    QVector3D turn = _arena_root->rotation_degrees();
    // The speed is in radians and the node's rotation in degrees: 0.35 radians a second is about
    // 20 degrees, so a full turn takes about 18 seconds. fmod keeps the angle below 360, so the
    // float does not lose precision as time goes on. The angle carries over from one map to the
    // next.
    turn.setY(float(std::fmod(turn.y() + TURN_RADIANS_PER_SECOND * delta * RADIANS_TO_DEGREES, 360.0)));
    _arena_root->set_rotation_degrees(turn);
    Node3D* canyon = _preview_canyon_data.root;
    // The clock advances only while the canyon is on show, so its boats go on from where they
    // stopped instead of jumping ahead.
    if (canyon && canyon->is_visible_in_tree()) {
        _preview_time += delta;
        if (_preview_canyon_data.animate) {
            _preview_canyon_data.animate(_preview_time, delta);
        }
    }
    if (_view && _viewport) {
        const QSize size = _view->size();
        // Skips a label the layout has not given a real size yet. Otherwise the viewport follows
        // the label each frame, which covers resizing without a handler of its own.
        if (size.width() > 1 && size.height() > 1) {
            _viewport->set_size(size);
        }
    }
}

// The window is a full-screen layer: presses on it go no further.
bool MapPreview::eventFilter(QObject* watched, QEvent* event)
{
    // Buttons inside the window get their own events first; what arrives here hit the window
    // itself or was passed up by a child. Returning true keeps it from the window's handlers, and
    // accepting it stops Qt from offering it to the parent, where the lobby would react beneath
    // the preview. Other events, such as key presses, go on as usual.
    if (watched == _window) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            event->accept();
            return true;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
