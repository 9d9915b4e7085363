/*
 * Runs the store tab: the category bar, the grid of cards, the preview of the character in its
 * equipped items, and the buy, ad, put-on and take-off requests. Entering the tab draws what the
 * catalogue holds, then fetches; the reply updates the catalogue and the equipped set, and redraws
 * either the card states or the whole grid. Successful actions change the shared state first and
 * redraw from it afterwards. Replies and timers may come after their card or button is gone, so
 * they carry ids and QPointers and look the records up again.
 */
#include "lobby/store/StorePage.h"

#include "ads/AdManager.h"
#include "analytics/AnalyticsManager.h"
#include "cosmetics/CosmeticAttacher.h"
#include "cosmetics/CosmeticItemReader.h"
#include "engine/SceneTree.h"
#include "engine/TransformEffect.h"
#include "engine/Tween.h"
#include "engine/render3d/Camera3D.h"
#include "engine/render3d/DirectionalLight3D.h"
#include "engine/render3d/Node3D.h"
#include "engine/render3d/OffscreenViewport.h"
#include "engine/render3d/Scene3D.h"
#include "lobby/LobbyModal.h"
#include "lobby/LobbyPlayerState.h"
#include "lobby/MatchPrepModal.h"
#include "lobby/RefreshLoadingOverlay.h"
#include "lobby/store/CosmeticIconCache.h"
#include "lobby/store/StoreButtons.h"
#include "lobby/store/StoreCatalogue.h"
#include "lobby/store/StoreItemCard.h"
#include "network/NetworkManager.h"
#include "ui/ButtonCaption.h"
#include "ui/LocaleManager.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>

#include <cmath>

using Json::JsonValue;

namespace {

// For pictures that had to be downloaded or drawn in 3D; icons already at hand use the shorter
// fade below.
constexpr double PICTURE_FADE_SECONDS = 0.15;
constexpr double CACHED_FADE_SECONDS = 0.12;
constexpr double MODEL_CHECK_SECONDS = 0.25;
constexpr int MODEL_CHECKS = 80;
const QColor EQUIPPED_BORDER = QColor::fromRgbF(0.3f, 0.95f, 0.55f, 0.95f);
const QColor UNLOCKED_BORDER = QColor::fromRgbF(1.0f, 0.82f, 0.25f, 0.9f);
const QColor LOCKED_BORDER = QColor::fromRgbF(0.2f, 0.5f, 0.8f, 0.8f);
// The same red, green and blue as the card background in StoreItemCard::set_border, so the
// backdrop of a 3D picture does not stand out as a square.
const QColor CARD_BACKGROUND(20, 41, 71);

// Without a LocaleManager the key itself becomes the text.
QString t(const char* key)
{
    const LocaleManager* locale = LocaleManager::get();
    return locale ? locale->t(QString::fromLatin1(key)) : QString::fromLatin1(key);
}

// Gives the button its parent, look and object name, by which StoreItemCard::button finds it. The
// caption, the click handler and the place in the layout are left to the caller.
QPushButton* action_button(const char* name, const QString& style, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumHeight(36);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setStyleSheet(style);
    return button;
}

// Takes the direct child widgets out of the holder at once but deletes them later. Detaching makes
// cards() and the lookups by name miss the old widgets straight away, while new ones with the same
// names are added.
void clear_layout_widgets(QWidget* holder)
{
    for (QWidget* child : holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A widget without a parent counts as a window, so it is hidden before it is detached.
        child->hide();
        child->setParent(nullptr);
        // The caller may be running inside the clicked signal of one of these widgets, as when a
        // category button rebuilds its own bar; deleting it on the spot would destroy the sender
        // in the middle of its signal.
        child->deleteLater();
    }
}

// Sets the starting opacity at once, so the widget does not flash at its old one before the first
// step. Without a scene tree it jumps to the end value and runs the follow-up immediately, so
// callers must not count on the follow-up coming later.
void fade(QWidget* widget, double from, double to, double seconds, std::function<void()> then = {})
{
    TransformEffect* look = TransformEffect::of(widget);
    look->set_opacity(from);
    SceneTree* tree = SceneTree::get();
    if (!tree) {
        look->set_opacity(to);
        if (then) {
            then();
        }
        return;
    }
    Tween* tween = tree->create_tween(widget);
    tween->tween_property(look, "opacity", to, seconds);
    if (then) {
        tween->tween_callback(std::move(then));
    }
}

// The lobby's ad service answered no to a reward, or there is none.
bool show_ad(QObject* context, std::function<void(bool)> done)
{
    AdManager* ads = AdManager::get();
    if (!ads) {
        // The answer comes before show_ad returns, so a caller has to set its waiting marks before
        // the call.
        done(false);
        return false;
    }
    ads->show_rewarded_ad(std::move(done), context);
    return true;
}

}  // namespace

// The catalogue is borrowed and not deleted by this page. The character is left out here; it is
// made when the tab is entered.
StorePage::StorePage(StoreCatalogue* catalogue, const Nodes& nodes, Lobby lobby, QObject* parent)
    : QObject(parent), _catalogue(catalogue), _n(nodes), _lobby(std::move(lobby))
{
    build_preview();
    // The busy and ad marks live in the catalogue, so a request begun from the wardrobe reaches
    // the cards here too.
    connect(_catalogue, &StoreCatalogue::busy_changed, this, &StorePage::on_busy_changed);
}

// A card drawn while its item's request was in flight is drawn anew once it has ended; the ad
// buttons of the other cards wait while an ad shows.
void StorePage::on_busy_changed()
{
    // "waiting" is set on a card drawn while its request was already running. The card whose own
    // button was pressed lacks it, so its reply callback can still show a failure on that button.
    for (StoreItemCard* shown : cards()) {
        if (shown->property("waiting").toBool() && !_catalogue->is_busy(shown->item_id())) {
            // This redraws the whole set of cards, ad buttons included, so nothing is left for the
            // second loop.
            _refresh_store_card_states_only();
            return;
        }
    }
    for (StoreItemCard* shown : cards()) {
        // A busy item's ad button is passed over, because it has to stay disabled after the ad has
        // closed, until the server has replied.
        if (QAbstractButton* ad = shown->button(QStringLiteral("AdButton")); ad && !_catalogue->is_busy(shown->item_id())) {
            ad->setEnabled(!_catalogue->ad_showing());
        }
    }
}

StorePage::~StorePage()
{
    // The viewports and their GL contexts go before the scenes that they draw.
    delete _viewport;
    // It holds no scene at this point, since render_fallback takes the scene away after each
    // picture.
    delete _picture_viewport;
    // Created without a parent, so it is deleted here; the fallback scenes belong to their cards
    // instead.
    delete _scene;
}

// --- Preview -----------------------------------------------------------------------------------

void StorePage::build_preview()
{
    // Without a box layout to hold it, the preview is not built, and _scene, _char_root and
    // _viewport stay null. The later methods test for that, so the rest of the page still works.
    if (!_n.preview_box || !qobject_cast<QBoxLayout*>(_n.preview_box->layout())) {
        return;
    }
    _preview_area = new QLabel(_n.preview_box);
    _preview_area->setObjectName(QStringLiteral("StoreCharacterPreview"));
    _preview_area->setMinimumSize(PREVIEW_SIZE);
    _preview_area->setAlignment(Qt::AlignCenter);
    _preview_area->setAttribute(Qt::WA_AcceptTouchEvents);
    static_cast<QBoxLayout*>(_n.preview_box->layout())->insertWidget(0, _preview_area, 1, Qt::AlignHCenter);

    _scene = new Scene3D();
    _scene->environment().background = QColor(10, 30, 56);
    auto* camera = new Camera3D(_scene->root());
    camera->set_position(QVector3D(0.0f, 0.62f, 2.9f));
    // From height 0.62 to 0.5 over a distance of 2.9, the camera looks down by about 2.4 degrees.
    camera->look_at(QVector3D(0.0f, 0.5f, 0.0f));
    camera->set_fov(36.0f);
    _scene->set_camera(camera);
    // A node of its own between the world and the character: the character below it is made anew
    // at each setup, while this one stays and carries the rotation.
    _char_root = new Node3D(_scene->root());
    _char_root->set_name(QStringLiteral("CharRoot"));

    _viewport = new OffscreenViewport();
    _viewport->set_scene(_scene);
    _viewport->set_size(PREVIEW_SIZE);
    // With the label as context, the connection ends when the label is destroyed, so the lambda
    // does not write to a deleted widget.
    connect(_viewport, &OffscreenViewport::image_rendered, _preview_area,
            [this](const QImage& image) { _preview_area->setPixmap(QPixmap::fromImage(image)); });
}

// Rebuilds the character from nothing instead of changing the worn items one by one, so an item
// taken off leaves no trace. It reads the equipped set from LobbyPlayerState, which must therefore
// be up to date before the call.
void StorePage::_setup_store_character_preview()
{
    if (!_char_root) {
        return;
    }
    // The loop goes over a copy of the list, because remove_child changes the original.
    const std::vector<Node3D*> old_children = _char_root->child_nodes();
    for (Node3D* child : old_children) {
        _char_root->remove_child(child);
        delete child;
    }
    // Without a team callback team 1 is assumed, and a value other than 1 is drawn as team 2.
    const int team = _lobby.team ? _lobby.team() : 1;
    _store_char_node = MatchPrepModal::make_character(_char_root, team == 1 ? 1 : 2, LobbyPlayerState::nickname());
    if (_store_char_node) {
        _store_char_node->set_position(QVector3D(0.0f, -0.28f, 0.0f));
        _store_char_node->set_scale(QVector3D(1.18f, 1.18f, 1.18f));
        _store_char_node->set_rotation_degrees(QVector3D());
    }
    // The player's dragging is undone.
    _char_root->set_rotation_degrees(QVector3D());

    // Lights, once per lobby screen.
    Node3D* world = _char_root->parent_node();
    // The lights hang beside _char_root, not below it, so the clearing above leaves them in place
    // and the name shows whether they were made before.
    if (world && !world->find_child(QStringLiteral("StoreStudioLight"))) {
        auto* key = new DirectionalLight3D(world);
        key->set_name(QStringLiteral("StoreStudioLight"));
        key->set_rotation_degrees(QVector3D(-25.0f, 25.0f, 0.0f));
        // This is the -Z axis turned by the rotation above: with pitch -25 and yaw 25, x = -sin 25
        // x cos 25 = -0.383, y = -sin 25 = -0.423 and z = -cos 25 x cos 25 = -0.821. Change both
        // together; the fill light below follows the same sum.
        key->set_direction(QVector3D(-0.383f, -0.423f, -0.821f));
        key->set_energy(1.45f);
        key->set_color(QColor::fromRgbF(1.0f, 0.99f, 0.98f));
        _scene->set_light(key);
        auto* fill = new DirectionalLight3D(world);
        fill->set_name(QStringLiteral("StoreStudioFillLight"));
        fill->set_rotation_degrees(QVector3D(-15.0f, -145.0f, 0.0f));
        fill->set_direction(QVector3D(0.554f, -0.259f, 0.791f));
        fill->set_energy(0.95f);
        fill->set_color(QColor::fromRgbF(0.88f, 0.95f, 1.0f));
    }
    if (_store_char_node) {
        // The bar is taken off before the picture is drawn, so the store shows the character
        // without it.
        if (Node3D* bar = _store_char_node->find_child(QStringLiteral("HealthBar3D"))) {
            _store_char_node->remove_child(bar);
            delete bar;
        }
        const JsonValue equipped = LobbyPlayerState::equipped_cosmetics();
        for (const JsonValue& item : equipped) {
            if (item.is_object()) {
                CosmeticAttacher::attach_cosmetic(_store_char_node, item);
            }
        }
    }
    if (_viewport && _preview_area) {
        // Draws once right away, so the label shows the new character without waiting for the
        // viewport's next update.
        _preview_area->setPixmap(QPixmap::fromImage(_viewport->render_image()));
    }
}

// Draws from the held catalogue first, so there is something to see while the request runs. The
// quiet fetch at the end then usually needs to touch no more than the card states, if the list
// comes back with the same ids.
void StorePage::on_tab_entered()
{
    _setup_store_character_preview();
    _render_store_category_bar();
    _render_store_items();
    if (_viewport) {
        _viewport->set_update_mode(OffscreenViewport::UpdateMode::Always);
    }
    _fetch_cosmetics(false);
}

// Ends the continuous drawing that on_tab_entered switched on, as the preview is out of sight.
void StorePage::on_tab_left()
{
    if (_viewport) {
        _viewport->set_update_mode(OffscreenViewport::UpdateMode::Once);
    }
}

// --- Fetch -------------------------------------------------------------------------------------

void StorePage::_fetch_cosmetics(bool show_loading)
{
    // Without a network manager, or with the lobby off screen, no request is sent and no overlay
    // appears. A missing on_screen callback counts as being on screen.
    NetworkManager* nm = NetworkManager::get();
    if (!nm || (_lobby.on_screen && !_lobby.on_screen())) {
        return;
    }
    if (!show_loading) {
        nm->fetch_cosmetics_http([this](bool ok, const JsonValue& items) { apply_fetch_result(ok, items, false); },
                                 this);
        return;
    }
    // Both callbacks below hold the join, since the overlay may end before or after the reply
    // arrives.
    auto join = RefreshJoin<JsonValue>::create(
        [this](bool ok, const JsonValue& items) { apply_fetch_result(ok, items, true); });
    if (_lobby.show_refresh_loading) {
        _lobby.show_refresh_loading(lobby_pick(QStringLiteral("❄\uFE0F MARKET YENİLENİYOR..."),
                                               QStringLiteral("❄\uFE0F REFRESHING STORE...")),
                                    lobby_pick(QStringLiteral("Ekipmanlar ve envanter bilgileri güncelleniyor..."),
                                               QStringLiteral("Updating equipment catalog and inventory...")),
                                    [join] { join->overlay_finished(); });
    } else {
        // With no overlay to wait for, its half is reported as finished at once.
        join->overlay_finished();
    }
    nm->fetch_cosmetics_http([join](bool ok, const JsonValue& items) { join->reply_arrived(ok, items); }, this);
}

// Lets the catalogue reconcile the new list with the equipped set and stores that set back before
// drawing, because the cards and the preview read it from LobbyPlayerState.
void StorePage::apply_fetch_result(bool ok, const JsonValue& items, bool with_overlay)
{
    JsonValue equipped = LobbyPlayerState::equipped_cosmetics();
    const bool same_items = _catalogue->apply_fetch(ok, items, equipped);
    LobbyPlayerState::set_equipped_cosmetics(equipped);
    // On another tab the data is updated without drawing; on_tab_entered draws it later.
    if (_lobby.store_tab_current && _lobby.store_tab_current()) {
        // With the same ids in the same order the cards stay and keep their pictures, and only the
        // action areas are redrawn. A new, missing or moved item needs the whole grid, as does a
        // refresh with the overlay. Without cards, as in an empty category, the grid is drawn anew
        // too.
        if (!with_overlay && same_items && !cards().isEmpty()) {
            _refresh_store_card_states_only();
        } else {
            _render_store_category_bar();
            _render_store_items();
        }
        _setup_store_character_preview();
    }
    if (with_overlay && _n.items_grid) {
        fade(_n.items_grid, 0.0, 1.0, GRID_FADE_SECONDS);
    }
}

// --- Category bar ------------------------------------------------------------------------------

bool StorePage::drag_guard() const
{
    // True when the lobby says that a press is not to count. The category buttons and the four
    // card actions ask this before they change or send something.
    return _lobby.press_guarded && _lobby.press_guarded();
}

// Rebuilds the whole bar at each choice, since the look of the chosen button is written into its
// style sheet when it is made.
void StorePage::_render_store_category_bar()
{
    if (!_n.category_bar || !_n.category_bar->layout()) {
        return;
    }
    clear_layout_widgets(_n.category_bar);
    for (const StoreCatalogue::Category& category : StoreCatalogue::CATEGORIES) {
        const QString id = QString::fromLatin1(category.id);
        auto* button = new QPushButton(_n.category_bar);
        button->setObjectName(QStringLiteral("CategoryBtn_") + id);
        ButtonCaption::set(button, QString::fromUtf8(category.icon) + u' ' + t(category.text_key));
        button->setMinimumSize(90, 36);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        const bool chosen = id == _selected_store_category;
        const QString normal =
            chosen ? QStringLiteral("background: rgb(31,122,217); color: white; border: 2px solid rgb(140,235,255);")
                   : QStringLiteral("background: rgba(20,46,82,0.85); color: rgb(190,215,240);"
                                    " border: 1px solid rgba(120,180,230,0.6);");
        button->setStyleSheet(QStringLiteral("QPushButton { %1 border-radius: 10px; font-size: 13pt; font-weight: bold;"
                                             " padding: 0 12px; } QPushButton:hover { background: rgba(36,77,133,0.95);"
                                             " border: 1px solid rgb(140,235,255); }")
                                  .arg(normal));
        connect(button, &QPushButton::clicked, this, [this, id] {
            if (drag_guard()) {
                return;
            }
            // Set before the two redraws, which both read it: the bar for the highlight and the
            // grid for its filter.
            _selected_store_category = id;
            _render_store_category_bar();
            _render_store_items();
        });
        _n.category_bar->layout()->addWidget(button);
    }
    if (auto* row = qobject_cast<QBoxLayout*>(_n.category_bar->layout())) {
        row->addStretch(1);
    }
}

// Returns nullptr without a bar or for an id that has no button.
QAbstractButton* StorePage::category_button(const QString& id) const
{
    return _n.category_bar ? _n.category_bar->findChild<QAbstractButton*>(QStringLiteral("CategoryBtn_") + id) : nullptr;
}

// --- Grid --------------------------------------------------------------------------------------

QList<StoreItemCard*> StorePage::cards() const
{
    // Looks at direct children of the grid, so cards already detached by clear_layout_widgets and
    // waiting for deletion do not appear. The list is empty while the empty-category panel is
    // shown.
    QList<StoreItemCard*> shown;
    if (!_n.items_grid) {
        return shown;
    }
    for (StoreItemCard* card : _n.items_grid->findChildren<StoreItemCard*>(Qt::FindDirectChildrenOnly)) {
        if (card->parent() == _n.items_grid) {
            shown << card;
        }
    }
    return shown;
}

// Returns nullptr for an item that the chosen category does not show, even if the catalogue holds
// it.
StoreItemCard* StorePage::card(const QString& item_id) const
{
    for (StoreItemCard* shown : cards()) {
        if (shown->item_id() == item_id) {
            return shown;
        }
    }
    return nullptr;
}

// Replaces all cards with those of the chosen category. They appear at once with names and
// buttons, and the pictures follow through the task list.
void StorePage::_render_store_items()
{
    if (!_n.items_grid) {
        return;
    }
    auto* grid = qobject_cast<QGridLayout*>(_n.items_grid->layout());
    clear_layout_widgets(_n.items_grid);
    // Raised before the empty case returns, so the picture loading of the former grid stops in
    // that case too.
    ++_store_render_gen;
    const JsonValue shown = _catalogue->items_in(_selected_store_category);
    if (shown.empty()) {
        auto* panel = new QLabel(t("store_empty_category"), _n.items_grid);
        panel->setObjectName(QStringLiteral("StoreEmptyPanel"));
        panel->setTextFormat(Qt::PlainText);
        panel->setAlignment(Qt::AlignCenter);
        panel->setMinimumSize(400, 160);
        panel->setStyleSheet(QStringLiteral("QLabel { color: rgb(190,215,240); font-size: 14pt;"
                                            " background: rgba(20,41,71,0.8); border-radius: 14px; }"));
        if (grid) {
            grid->addWidget(panel, 0, 0, 1, GRID_COLUMNS);
        }
        _empty_panel = panel;
        return;
    }
    QList<Task> tasks;
    int index = 0;
    for (const JsonValue& item : shown) {
        StoreItemCard* card = _create_store_item_card_skeleton(item);
        if (grid) {
            // Fills row by row: with three columns, say, index 4 lands in row 1, column 1.
            grid->addWidget(card, index / GRID_COLUMNS, index % GRID_COLUMNS);
        }
        ++index;
        tasks << Task{card};
    }
    if (grid) {
        grid->setRowStretch(index / GRID_COLUMNS + 1, 1);
    }
    _async_load_store_previews(tasks, _store_render_gen);
}

StoreItemCard* StorePage::_create_store_item_card_skeleton(const JsonValue& item)
{
    auto* card = new StoreItemCard(item, _n.items_grid);
    _update_card_equip_visual(card);
    return card;
}

// Returns a copy, so a caller can keep it for a reply that comes after the list has been replaced.
// An item that a fetch has dropped from the catalogue is taken from the card itself.
JsonValue StorePage::record_of(StoreItemCard* card)
{
    if (const JsonValue* held = _catalogue->find(card->item_id())) {
        return *held;
    }
    return card->item();
}

// Redraws the border and the action area from the card's own record, leaving the name and picture
// alone. Callers that changed the catalogue must first copy the new record into the card, as
// _refresh_store_card_states_only does.
void StorePage::_update_card_equip_visual(StoreItemCard* card)
{
    QWidget* box = card->action_box();
    clear_layout_widgets(box);
    // Cleared for each redraw; of the three states, Locked alone may set it again below.
    card->setProperty("waiting", false);
    const bool is_tr = lobby_is_turkish();
    JsonValue& item = card->item();
    // Must come before the write-back below, which passes on what the record says after the expiry
    // rule has been applied to it.
    const StoreRules::CardState state = StoreRules::card_state(item, LobbyPlayerState::equipped_cosmetics(),
                                                               StoreRules::now_seconds());
    // The expiry rule also tells the shared record.
    if (JsonValue* held = _catalogue->find(card->item_id()); held && !Json::get_bool(item, "isUnlocked")) {
        (*held)["isUnlocked"] = false;
        // Copied when the card's record has the key, so the shared record does not gain a flag
        // that was not there.
        if (Json::has(item, "isEquipped")) {
            (*held)["isEquipped"] = Json::get_bool(item, "isEquipped");
        }
    }
    // The click handlers hold this pointer, which reads null once the card is deleted.
    const QPointer<StoreItemCard> guard(card);
    const QString expires = Json::get_text(item, "expiresAt").trimmed();
    // The put-on and take-off buttons differ only in look, text and what a press does.
    const auto add_equip_button = [this, box, guard, &expires, is_tr](const char* name, const QString& style,
                                                                       const QString& text,
                                                                       void (StorePage::*press)(StoreItemCard*,
                                                                                                QAbstractButton*)) {
        // The button is the sender of the signal that uses it, so the handler may hold it as a
        // plain pointer, unlike the card.
        auto* button = action_button(name, style, box);
        StoreButtons::_setup_equip_button_ui(button, text, expires, is_tr);
        connect(button, &QPushButton::clicked, this, [this, guard, button, press] {
            if (guard) {
                (this->*press)(guard, button);
            }
        });
        box->layout()->addWidget(button);
    };
    switch (state) {
    case StoreRules::CardState::Equipped: {
        card->set_border(EQUIPPED_BORDER);
        add_equip_button("TakeOffButton",
                         QStringLiteral("QPushButton { background: rgb(128,34,44); border: 1px solid"
                                        " rgb(230,120,130); border-radius: 10px; } QPushButton:hover"
                                        " { background: rgb(150,44,56); }"),
                         is_tr ? QStringLiteral("✖ ÇIKAR") : QStringLiteral("✖ UNEQUIP"), &StorePage::take_off);
        break;
    }
    case StoreRules::CardState::Unlocked: {
        card->set_border(UNLOCKED_BORDER);
        add_equip_button("PutOnButton",
                         QStringLiteral("QPushButton { background: rgb(31,122,217); border: 1px solid"
                                        " rgb(140,200,255); border-radius: 10px; } QPushButton:hover"
                                        " { background: rgb(46,140,235); }"),
                         is_tr ? QStringLiteral("KULLAN") : QStringLiteral("USE"), &StorePage::put_on);
        break;
    }
    case StoreRules::CardState::Locked: {
        card->set_border(LOCKED_BORDER);
        auto* coin = action_button("CoinButton",
                                   QStringLiteral("QPushButton { background: rgb(74,44,16); border: 1px solid"
                                                  " rgb(245,197,66); border-radius: 10px; } QPushButton:hover"
                                                  " { background: rgb(96,60,24); } QPushButton:disabled"
                                                  " { background: rgb(60,44,30); }"),
                                   box);
        coin->setMinimumWidth(78);
        StoreButtons::_setup_coin_button_ui(coin, StoreRules::price_coins(item));
        auto* ad = action_button("AdButton",
                                 QStringLiteral("QPushButton { background: rgb(25,90,170); border: 1px solid"
                                                " rgb(140,200,255); border-radius: 10px; } QPushButton:hover"
                                                " { background: rgb(36,110,200); } QPushButton:disabled"
                                                " { background: rgb(30,60,100); }"),
                                 box);
        ad->setMinimumWidth(78);
        StoreButtons::_setup_ad_button_ui(ad, StoreRules::ads_watched(item), StoreRules::required_ads(item), is_tr);
        // A request in flight for this item, drawn anew: its buttons keep waiting.
        card->setProperty("waiting", _catalogue->is_busy(card->item_id()));
        if (_catalogue->is_busy(card->item_id())) {
            coin->setEnabled(false);
            ad->setEnabled(false);
            for (QAbstractButton* waiting : {static_cast<QAbstractButton*>(coin), static_cast<QAbstractButton*>(ad)}) {
                if (QLabel* label = StoreButtons::label_of(waiting)) {
                    label->setText(QStringLiteral("..."));
                }
            }
        } else if (_catalogue->ad_showing()) {
            ad->setEnabled(false);
        }
        connect(coin, &QPushButton::clicked, this, [this, guard, coin] {
            if (guard) {
                buy(guard, coin);
            }
        });
        connect(ad, &QPushButton::clicked, this, [this, guard, ad] {
            if (guard) {
                watch_ad(guard, ad);
            }
        });
        box->layout()->addWidget(coin);
        box->layout()->addWidget(ad);
        break;
    }
    }
}

// Brings the cards in line with the catalogue without making them anew, so the loaded pictures
// stay.
void StorePage::_refresh_store_card_states_only()
{
    for (StoreItemCard* card : cards()) {
        // The copy has to come before the redraw. _update_card_equip_visual writes a false
        // isUnlocked back to the catalogue, so a card still holding its old record would undo a
        // purchase just marked there. An item no longer in the catalogue keeps the card's record.
        if (const JsonValue* held = _catalogue->find(card->item_id())) {
            card->set_item(*held);
        }
        _update_card_equip_visual(card);
    }
}

// --- Pictures ----------------------------------------------------------------------------------

void StorePage::_async_load_store_previews(QList<Task> tasks, int gen_id)
{
    // Ends a chain whose grid has been replaced: one started with generation 4 stops at its next
    // step once a redraw has made it 5.
    if (gen_id != _store_render_gen || (_lobby.on_screen && !_lobby.on_screen())) {
        return;
    }
    // Cards deleted in the meantime are skipped without costing a frame; the loop ends after the
    // first living card.
    while (!tasks.isEmpty()) {
        const Task task = tasks.takeFirst();
        if (!task.card) {
            continue;
        }
        load_picture(task.card);
        break;
    }
    if (tasks.isEmpty()) {
        return;
    }
    // One card per frame, so a drawing of the grid never stalls.
    if (SceneTree* tree = SceneTree::get()) {
        // The shortened list goes into the timer by value, so each step owns what is left of the
        // work.
        tree->create_timer(0.0, this, [this, tasks, gen_id] { _async_load_store_previews(tasks, gen_id); });
    }
}

// Tries the sources from nearest to farthest: the packaged icon, the cached one, a download, and
// last a 3D picture of the item. The pulse is stopped first, because it would go on changing the
// opacity that the fade needs.
void StorePage::load_picture(StoreItemCard* card)
{
    if (card->loading_pulse()) {
        card->loading_pulse()->kill();
    }
    // The pulse may have been stopped anywhere between 0.35 and 1.0, so the layer is brought back
    // to full before it waits or fades.
    TransformEffect::of(card->loading_box())->set_opacity(1.0);
    const QString id = card->item_id();
    QImage image = CosmeticIconCache::packaged_icon(id);
    // A packaged icon settles the matter; no request is sent for it.
    if (!image.isNull()) {
        show_picture(card, image, CACHED_FADE_SECONDS);
        return;
    }
    image = CosmeticIconCache::cached_icon(id);
    if (!image.isNull()) {
        show_picture(card, image, CACHED_FADE_SECONDS);
        const QPointer<StoreItemCard> guard(card);
        // The cached icon is already on show while a newer one is asked for. If that fails, the
        // cached one stays; if it arrives, it replaces it without a fade, so the card does not
        // blink.
        CosmeticIconCache::fetch(id, true, card, [this, guard](const QImage& fresh) {
            if (guard && !fresh.isNull()) {
                show_picture(guard, fresh, 0.0);
            }
        });
        return;
    }
    const QPointer<StoreItemCard> guard(card);
    CosmeticIconCache::fetch(id, false, card, [this, guard](const QImage& downloaded) {
        if (!guard) {
            return;
        }
        if (!downloaded.isNull()) {
            show_picture(guard, downloaded, PICTURE_FADE_SECONDS);
        } else {
            _spawn_store_3d_fallback(guard);
        }
    });
}

// Scales the icon to fit the square with its proportions kept: 330 x 220 becomes 165 x 110. Once
// the loading layer has been hidden, a later picture simply takes the place of the former one.
void StorePage::show_picture(StoreItemCard* card, const QImage& image, double fade_seconds)
{
    const int side = StoreItemCard::PICTURE_SIDE;
    card->picture()->setPixmap(
        QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    card->picture()->setProperty("has_icon", true);
    if (QWidget* box = card->loading_box(); box && box->isVisible()) {
        if (fade_seconds > 0.0) {
            fade(card->picture(), 0.0, 1.0, fade_seconds);
            // The layer may be deleted with its card before the fade ends, so the follow-up tests
            // the pointer.
            const QPointer<QWidget> loading(box);
            fade(box, 1.0, 0.0, fade_seconds, [loading] {
                if (loading) {
                    loading->hide();
                }
            });
        } else {
            // Without a fade the layer goes at once, even if an earlier fade is still running.
            box->hide();
        }
    }
}

// Builds a small world for an item without an icon and shows a still picture of it. The scene has
// the card as its parent and so is deleted with it.
void StorePage::_spawn_store_3d_fallback(StoreItemCard* card)
{
    if (!card->picture_area()) {
        return;
    }
    auto* scene = new Scene3D(card);
    scene->environment().background = CARD_BACKGROUND;
    auto* camera = new Camera3D(scene->root());
    camera->set_position(QVector3D(0.0f, 0.1f, 1.15f));
    // The target lies 1.15 x tan 6 degrees = 0.121 below the camera's height, at about -0.021, so
    // the camera looks down by 6 degrees.
    camera->look_at(QVector3D(0.0f, 0.1f - 1.15f * std::tan(6.0f * 3.14159265f / 180.0f), 0.0f));
    camera->set_fov(38.0f);
    scene->set_camera(camera);
    auto* light = new DirectionalLight3D(scene->root());
    light->set_position(QVector3D(0.5f, 1.0f, 1.0f));
    light->set_direction(QVector3D(-0.383f, -0.5f, -0.777f));
    scene->set_light(light);
    auto* holder = new Node3D(scene->root());
    // watch_for_model finds the holder again by this name.
    holder->set_name(QStringLiteral("Holder"));
    holder->set_rotation_degrees(QVector3D(0.0f, 25.0f, 0.0f));
    CosmeticAttacher::attach_cosmetic(holder, card->item(), true);
    card->set_fallback_scene(scene);
    card->picture()->setProperty("has_icon", false);
    // Draws what is there already, and the watch that follows draws again if the model arrives
    // later. The scene must be set on the card first, as both read it from there.
    render_fallback(card);
    watch_for_model(card, MODEL_CHECKS);
    fade(card->picture(), 0.0, 1.0, PICTURE_FADE_SECONDS);
    const QPointer<QWidget> loading(card->loading_box());
    fade(card->loading_box(), 1.0, 0.0, PICTURE_FADE_SECONDS, [loading] {
        if (loading) {
            loading->hide();
        }
    });
}

// Renders the card's 3D picture once.
void StorePage::render_fallback(StoreItemCard* card)
{
    Scene3D* scene = card->fallback_scene();
    if (!scene) {
        return;
    }
    // One viewport, made at first need, serves the cards in turn, so a card has no drawing surface
    // of its own.
    if (!_picture_viewport) {
        _picture_viewport = new OffscreenViewport();
    }
    _picture_viewport->set_scene(scene);
    const int side = StoreItemCard::PICTURE_SIDE;
    const QImage image = _picture_viewport->render_image(QSize(side, side));
    // The scene belongs to the card and may be deleted with it while the viewport lives on, so the
    // viewport must not keep it.
    _picture_viewport->set_scene(nullptr);
    // A failed drawing leaves the former picture in place.
    if (!image.isNull()) {
        card->picture()->setPixmap(QPixmap::fromImage(image));
    }
}

// A model still on its way is looked for a while, and the picture drawn again when it arrives.
void StorePage::watch_for_model(StoreItemCard* card, int checks_left)
{
    Scene3D* scene = card->fallback_scene();
    Node3D* holder = scene ? scene->root()->find_child(QStringLiteral("Holder")) : nullptr;
    Node3D* item_node =
        holder ? holder->find_child(QStringLiteral("Cosmetic_") + CosmeticItemReader::slot(card->item())) : nullptr;
    // Ends the watch when nothing was attached for the slot, when the item names no model to wait
    // for, or when the looks are used up.
    if (!item_node || CosmeticItemReader::model_url(card->item()).isEmpty() || checks_left <= 0) {
        return;
    }
    // The model has arrived under the item's node, so one more drawing finishes the work.
    if (item_node->find_child(QStringLiteral("Model"))) {
        render_fallback(card);
        return;
    }
    const QPointer<StoreItemCard> guard(card);
    if (SceneTree* tree = SceneTree::get()) {
        // Each look plans the next with one fewer left, and the card as context together with the
        // guard ends the chain if the card is deleted.
        tree->create_timer(MODEL_CHECK_SECONDS, card, [this, guard, checks_left] {
            if (guard) {
                watch_for_model(guard, checks_left - 1);
            }
        });
    }
}

// --- Actions -----------------------------------------------------------------------------------

namespace {

// Blocks further presses and puts "..." in place of the caption. With hide_icon_part the coin or
// ad badge goes as well; a part that the button does not have is skipped.
void show_busy(QAbstractButton* button, bool hide_icon_part)
{
    button->setEnabled(false);
    if (hide_icon_part) {
        for (const char* part : {"CoinIcon", "AdBadge"}) {
            if (QLabel* icon = StoreButtons::part(button, part)) {
                icon->hide();
            }
        }
    }
    if (QLabel* label = StoreButtons::label_of(button)) {
        label->setText(QStringLiteral("..."));
    }
}

// Enables the button again so the player can retry. The caption stays until the next press or
// redraw.
void show_failed(QAbstractButton* button)
{
    button->setEnabled(true);
    if (QLabel* label = StoreButtons::label_of(button)) {
        label->setText(QStringLiteral("HATA"));
    }
}

}  // namespace

// Call this after the shared records have been changed, since the redraw reads them. The preview
// is rebuilt for put-on and take-off; a purchase or an ad changes what is owned, not what is worn.
void StorePage::after_success(bool with_preview)
{
    _refresh_store_card_states_only();
    if (with_preview) {
        _setup_store_character_preview();
    }
}

// Sends the same equip request as put_on, with the id of the worn item. The local set changes
// after the server has agreed, so a failure leaves the character as it was.
void StorePage::take_off(StoreItemCard* card, QAbstractButton* button)
{
    NetworkManager* nm = NetworkManager::get();
    if (drag_guard() || !nm) {
        return;
    }
    const JsonValue item = record_of(card);
    // Worked out before the request, as the card and its record may be gone when the reply comes.
    const QString slot = StoreCatalogue::slot_of(item);
    show_busy(button, false);
    const QPointer<QAbstractButton> pressed(button);
    nm->equip_cosmetic_http(
        Json::get_text(item, "itemId"),
        [this, pressed, slot](bool ok) {
            if (!ok) {
                // If the button was redrawn meanwhile, its successor already shows the right state
                // and there is nothing to restore.
                if (pressed) {
                    show_failed(pressed);
                }
                return;
            }
            LobbyPlayerState::take_off(slot);
            after_success(true);
        },
        this);
}

// Marks the item as worn after the server has agreed. The id and a copy of the record go along
// with the request, because the grid may be redrawn before the reply.
void StorePage::put_on(StoreItemCard* card, QAbstractButton* button)
{
    NetworkManager* nm = NetworkManager::get();
    if (drag_guard() || !nm) {
        return;
    }
    const QString id = card->item_id();
    show_busy(button, false);
    const QPointer<QAbstractButton> pressed(button);
    const JsonValue drawn = record_of(card);
    nm->equip_cosmetic_http(
        id,
        [this, pressed, id, drawn](bool ok) {
            if (!ok) {
                if (pressed) {
                    show_failed(pressed);
                }
                return;
            }
            // The list may have been replaced during the request, so the present record is
            // preferred, and the copy from the press serves if the item is gone.
            const JsonValue* held = _catalogue->find(id);
            const JsonValue item = held ? *held : drawn;
            LobbyPlayerState::wear(StoreCatalogue::slot_of(item), item);
            if (AnalyticsManager* analytics = AnalyticsManager::get()) {
                analytics->log_equip_cosmetic(id, LobbyPlayerState::current_team() == 1 ? QStringLiteral("penguin")
                                                                                         : QStringLiteral("seal"));
            }
            after_success(true);
        },
        this);
}

// Checks the drag guard, a running request and the coins, in that order, before it marks the item
// busy. Each early return therefore leaves no mark behind that would block the item.
void StorePage::buy(StoreItemCard* card, QAbstractButton* button)
{
    NetworkManager* nm = NetworkManager::get();
    if (drag_guard() || !nm) {
        return;
    }
    const QString id = card->item_id();
    // The mark covers purchases and ad unlocks alike, so a coin press during an ad unlock of the
    // same item sends nothing.
    if (_catalogue->is_busy(id)) {
        return;
    }
    const int price = StoreRules::price_coins(record_of(card));
    // Held against the coins known locally, so a purchase that cannot be paid for is turned down
    // without a request. With 50 coins and a price of 50 it goes ahead.
    if (LobbyPlayerState::user_coins() < price) {
        if (QLabel* icon = StoreButtons::part(button, "CoinIcon")) {
            icon->hide();
        }
        if (QLabel* label = StoreButtons::label_of(button)) {
            label->setText(lobby_pick(QStringLiteral("Yetersiz!"), QStringLiteral("Not enough")));
        }
        const QPointer<QAbstractButton> shown(button);
        if (SceneTree* tree = SceneTree::get()) {
            // Puts the icon and price back after the message. The button may be redrawn before
            // then, hence the test of the pointer.
            tree->create_timer(NOT_ENOUGH_SECONDS, button, [shown, price] {
                if (!shown) {
                    return;
                }
                if (QLabel* icon = StoreButtons::part(shown, "CoinIcon")) {
                    icon->show();
                }
                if (QLabel* label = StoreButtons::label_of(shown)) {
                    label->setText(QString::number(price));
                }
            });
        }
        return;
    }
    show_busy(button, true);
    // From here on watch_ad refuses this item too, although the ad button on this card is not
    // disabled.
    _catalogue->set_busy(id, true);
    const QPointer<QAbstractButton> pressed(button);
    nm->buy_cosmetic_with_coins_http(
        id,
        [this, pressed, id](bool ok, const JsonValue&) {
            // Cleared for success and failure alike, and before the redraws below, which would
            // otherwise draw the item as still waiting.
            _catalogue->set_busy(id, false);
            if (!ok) {
                if (pressed) {
                    show_failed(pressed);
                } else {
                    // The pressed button was replaced by a waiting one, so the cards are redrawn
                    // to make it usable again.
                    _refresh_store_card_states_only();
                }
                return;
            }
            // Marked in the catalogue, because after_success copies the records from there into
            // the cards.
            if (JsonValue* held = _catalogue->find(id)) {
                (*held)["isUnlocked"] = true;
            }
            if (_lobby.pulse_coin_badge) {
                _lobby.pulse_coin_badge();
            }
            after_success(false);
        },
        this);
}

// Runs in two stages: the ad itself, then a request that reports it. One ad runs at a time across
// the cards, and the item stays busy through both stages.
void StorePage::watch_ad(StoreItemCard* card, QAbstractButton* button)
{
    if (drag_guard() || _catalogue->ad_showing()) {
        return;
    }
    const QString id = card->item_id();
    if (_catalogue->is_busy(id)) {
        return;
    }
    // Copied before the ad starts; the progress shown on refusal and the count after success are
    // both worked out from it.
    const JsonValue drawn = record_of(card);
    button->setEnabled(false);
    if (QLabel* badge = StoreButtons::part(button, "AdBadge")) {
        badge->hide();
    }
    if (QLabel* label = StoreButtons::label_of(button)) {
        label->setText(lobby_pick(QStringLiteral("İzleniyor..."), QStringLiteral("Watching...")));
    }
    // Both marks are set before show_ad, which answers at once when there is no ad service; set
    // afterwards, they would stay on.
    _catalogue->set_busy(id, true);
    _catalogue->set_ad_showing(true);
    const QPointer<QAbstractButton> pressed(button);
    show_ad(this, [this, pressed, id, drawn](bool granted) {
        // The ad is over whatever the answer, so the other cards' ad buttons are released here,
        // while this item stays busy until the request ends.
        _catalogue->set_ad_showing(false);
        NetworkManager* nm = NetworkManager::get();
        // Without a reward or a network manager no request follows, so the busy mark must go here
        // and the button gets its progress text back.
        if (!granted || !nm) {
            _catalogue->set_busy(id, false);
            if (pressed) {
                pressed->setEnabled(true);
                if (QLabel* badge = StoreButtons::part(pressed, "AdBadge")) {
                    badge->show();
                }
                if (QLabel* label = StoreButtons::label_of(pressed)) {
                    label->setText(StoreRules::ad_progress_text(StoreRules::ads_watched(drawn),
                                                                StoreRules::required_ads(drawn), lobby_is_turkish()));
                }
            }
            _refresh_store_card_states_only();
            return;
        }
        nm->watch_ad_cosmetic_http(
            id,
            [this, pressed, id, drawn](bool ok, const JsonValue& reply_item) {
                // Cleared on both outcomes and before the redraw, as in buy.
                _catalogue->set_busy(id, false);
                if (!ok) {
                    if (pressed) {
                        show_failed(pressed);
                    } else {
                        _refresh_store_card_states_only();
                    }
                    return;
                }
                const int required = StoreRules::required_ads(drawn);
                // Counts this ad on top of the count from the press, for a reply without an item.
                // With 2 of 3 watched it gives 3, and 3 >= 3 unlocks the item. If a reply says 1,
                // that number replaces the sum and the item stays locked unless a flag says
                // otherwise.
                int count = StoreRules::ads_watched(drawn) + 1;
                bool unlocked = Json::get_bool(drawn, "isUnlocked");
                if (reply_item.is_object()) {
                    count = Json::get_int32(reply_item, "adsWatched", count, 0, 1000000);
                    unlocked = Json::get_bool(reply_item, "isUnlocked", unlocked);
                }
                // The last required ad unlocks the item, whatever the reply's flag says.
                unlocked = unlocked || (required > 0 && count >= required);
                // Count and flag go into the shared record first, so the redraw shows the new
                // progress or the unlocked button.
                if (JsonValue* held = _catalogue->find(id)) {
                    (*held)["adsWatched"] = count;
                    (*held)["isUnlocked"] = unlocked;
                }
                if (AnalyticsManager* analytics = AnalyticsManager::get()) {
                    // Logged after the server has accepted the ad; the unlock is a second event,
                    // sent when this reply leaves the item unlocked.
                    analytics->log_ad_impression(QStringLiteral("rewarded_cosmetic"), true, id, count, required);
                    if (unlocked) {
                        analytics->log_cosmetic_ad_unlocked(id, count);
                    }
                }
                after_success(false);
            },
            this);
    });
}
