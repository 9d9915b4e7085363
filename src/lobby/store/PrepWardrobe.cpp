/*
 * Shows the store's items as a grid of cards under a row of category buttons, and lets the player
 * wear, take off, buy or unlock them by ads. The items, the chosen category and the marks for
 * running requests belong to StoreCatalogue, worn items and coins to LobbyPlayerState; cards are
 * drawn from these and drawn again after a change. A press disables its button, waits for the
 * server or the ad, changes the shared state in the reply and then calls refresh. The wardrobe may
 * be gone by then, so replies reach it and the pressed button through QPointer.
 */
#include "lobby/store/PrepWardrobe.h"

#include "ads/AdManager.h"
#include "engine/SceneTree.h"
#include "lobby/LobbyModal.h"
#include "lobby/LobbyPlayerState.h"
#include "lobby/store/CosmeticIconCache.h"
#include "lobby/store/StoreButtons.h"
#include "lobby/store/StoreCatalogue.h"
#include "lobby/store/StoreRules.h"
#include "network/NetworkManager.h"
#include "ui/ButtonCaption.h"
#include "ui/ElidedLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using Json::JsonValue;

namespace {

// How long "Yetersiz!" stands on the coin button before the price returns.
constexpr double NOT_ENOUGH_SECONDS = 1.2;
constexpr int ICON_SIDE = 100;
const QColor EQUIPPED_BORDER = QColor::fromRgbF(0.35f, 0.95f, 0.55f, 0.95f);
const QColor OTHER_BORDER = QColor::fromRgbF(0.25f, 0.55f, 0.85f, 0.65f);

// Red, green and blue run from 0 to 255 but alpha is a fraction from 0 to 1, the form these style
// sheets use throughout.
QString rgba(const QColor& c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

// The hover and disabled colours are derived from the fill, so a caller chooses only one.
// darker(140) divides the brightness by 1.4.
QString button_style(const QColor& fill, const QColor& border, double lighten)
{
    return QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 8px; }"
                          " QPushButton:hover { background: %3; } QPushButton:disabled { background: %4; }")
        .arg(rgba(fill), rgba(border), rgba(LobbyModal::lighter_by(fill, lighten)), rgba(fill.darker(140)));
}

// Expanding sideways at a fixed height lets one button fill the card and lets the coin and ad
// buttons share a row.
QPushButton* action_button(const char* name, const QString& style, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumHeight(32);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setStyleSheet(style);
    return button;
}

// The caption is a label inside the button, not the button's own text; a button without such a
// label is left as it is.
void set_label(QAbstractButton* button, const QString& text)
{
    if (QLabel* label = StoreButtons::label_of(button)) {
        label->setText(text);
    }
}

// Used to take the icon away while "..." or a message stands in its place, and to bring it back
// afterwards.
void show_part(QAbstractButton* button, const char* part, bool shown)
{
    if (QLabel* icon = StoreButtons::part(button, part)) {
        icon->setVisible(shown);
    }
}

}  // namespace

// Puts itself into the panel's layout, or into a new vertical one if the panel has none. An
// existing layout must be a QBoxLayout, because the cast does not check it. The catalogue pointer
// is used at once and without a null test, so it has to be valid here.
PrepWardrobe::PrepWardrobe(StoreCatalogue* catalogue, Lobby lobby, QWidget* panel)
    : QWidget(panel), _catalogue(catalogue), _lobby(std::move(lobby))
{
    setObjectName(QStringLiteral("Wardrobe"));
    if (panel) {
        auto* fill = panel->layout() ? static_cast<QBoxLayout*>(panel->layout()) : new QVBoxLayout(panel);
        fill->setContentsMargins(12, 10, 12, 10);
        fill->addWidget(this);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    QLabel* title = LobbyModal::make_label(lobby_pick(QStringLiteral("🛒 SAVAŞ DOLABI & MARKET"),
                                                      QStringLiteral("🛒 WARDROBE & STORE")),
                                           14, QColor(150, 220, 255), this);
    title->setObjectName(QStringLiteral("WardrobeTitle"));
    header->addWidget(title);
    header->addStretch(1);
    // The first text is the fixed id that goes to the catalogue and into the object name; only the
    // second depends on the language.
    const std::array<std::pair<const char*, QString>, 3> categories{{
        {"all", lobby_pick(QStringLiteral("✨ Tümü"), QStringLiteral("✨ All"))},
        {"head", lobby_pick(QStringLiteral("👑 Şapkalar"), QStringLiteral("👑 Hats"))},
        {"glasses", lobby_pick(QStringLiteral("🕶\uFE0F Gözlükler"), QStringLiteral("🕶\uFE0F Glasses"))},
    }};
    for (const auto& [id, text] : categories) {
        auto* button = new QPushButton(this);
        const QString category = QString::fromLatin1(id);
        button->setObjectName(QStringLiteral("PrepCategoryBtn_") + category);
        button->setProperty("category", category);
        ButtonCaption::set(button, text);
        button->setMinimumSize(85, 32);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, [this, category] {
            // The choice is stored first, because both the grid and the button colours read it
            // back from the catalogue.
            _catalogue->set_prep_selected_category(category);
            _render_prep_items();
            style_category_buttons();
        });
        _category_buttons << button;
        header->addWidget(button);
    }
    column->addLayout(header);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("WardrobeScroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    _prep_items_grid = new QWidget(scroll);
    _prep_items_grid->setObjectName(QStringLiteral("WardrobeGrid"));
    _prep_items_grid->setStyleSheet(QStringLiteral("#WardrobeGrid { background: transparent; }"));
    _grid_layout = new QGridLayout(_prep_items_grid);
    _grid_layout->setContentsMargins(0, 0, 0, 0);
    _grid_layout->setSpacing(10);
    _grid_layout->setAlignment(Qt::AlignTop);
    scroll->setWidget(_prep_items_grid);
    column->addWidget(scroll, 1);
    style_category_buttons();
    // Needs the grid widget and its layout from above, since the cards are children of the one and
    // are placed by the other.
    _render_prep_items();
    // A request that ends elsewhere (the store) lets this window's waiting buttons go.
    connect(_catalogue, &StoreCatalogue::busy_changed, this, &PrepWardrobe::on_busy_changed);
}

// A card drawn while its item's request was in flight is drawn anew once it has ended; the ad
// buttons of the other cards wait while an ad shows.
void PrepWardrobe::on_busy_changed()
{
    // One ended request is enough to redraw the whole grid. The loop has to stop there, as the
    // cards it walks over have just been discarded; the new ones already took the ad state into
    // account in make_card.
    for (QWidget* shown : cards()) {
        if (shown->property("waiting").toBool() && !_catalogue->is_busy(shown->property("item_id").toString())) {
            _render_prep_items();
            return;
        }
    }
    // Items with a request of their own are passed over, so the end of an ad does not enable a
    // button that still waits for its reply.
    for (QWidget* shown : cards()) {
        if (auto* ad = shown->findChild<QAbstractButton*>(QStringLiteral("AdButton"));
            ad && !_catalogue->is_busy(shown->property("item_id").toString())) {
            ad->setEnabled(!_catalogue->ad_showing());
        }
    }
}

void PrepWardrobe::style_category_buttons()
{
    for (QPushButton* button : std::as_const(_category_buttons)) {
        const bool active = button->property("category").toString() == _catalogue->prep_selected_category();
        const QColor fill = active ? QColor::fromRgbF(0.12f, 0.45f, 0.82f) : QColor::fromRgbF(0.08f, 0.18f, 0.32f, 0.85f);
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid"
                                             " rgb(120,190,255); border-radius: 8px; padding: 0 8px; font-weight: bold; }")
                                  .arg(rgba(fill)));
    }
}

// Takes the plain category id, such as "head".
QAbstractButton* PrepWardrobe::category_button(const QString& id) const
{
    return findChild<QAbstractButton*>(QStringLiteral("PrepCategoryBtn_") + id);
}

// Looks at the grid's direct children by object name, so labels and buttons inside the cards are
// not collected.
QList<QWidget*> PrepWardrobe::cards() const
{
    QList<QWidget*> shown;
    for (QWidget* child : _prep_items_grid->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->objectName() == QLatin1String("WardrobeCard")) {
            shown << child;
        }
    }
    return shown;
}

// Null when the item has no card in the category now shown.
QWidget* PrepWardrobe::card(const QString& item_id) const
{
    for (QWidget* shown : cards()) {
        if (shown->property("item_id").toString() == item_id) {
            return shown;
        }
    }
    return nullptr;
}

void PrepWardrobe::_render_prep_items()
{
    if (!_prep_items_grid) {
        return;
    }
    for (QWidget* old : cards()) {
        old->hide();
        // Taken out of the grid at once because cards() and card() search its children and would
        // otherwise find old cards next to new ones. Deletion itself waits for the event loop, so
        // a card still handling an event is not destroyed under it.
        old->setParent(nullptr);
        old->deleteLater();
    }
    const JsonValue shown = _catalogue->items_in(_catalogue->prep_selected_category());
    int index = 0;
    for (const JsonValue& item : shown) {
        // Four cards to a row: index 5 lands in row 1, column 1, both counted from 0.
        _grid_layout->addWidget(make_card(item), index / 4, index % 4);
        ++index;
    }
}

// Draws one item as it stands now. Nothing in the card follows later changes of the item by
// itself, so whoever changes the item has to have the grid rendered again.
QWidget* PrepWardrobe::make_card(const JsonValue& item)
{
    const QString id = Json::get_text(item, "itemId");
    const bool is_tr = lobby_is_turkish();
    const bool equipped = StoreRules::is_equipped(item, LobbyPlayerState::equipped_cosmetics());
    auto* card = new QFrame(_prep_items_grid);
    card->setObjectName(QStringLiteral("WardrobeCard"));
    card->setProperty("item_id", id);
    card->setMinimumSize(150, 190);
    card->setStyleSheet(QStringLiteral("#WardrobeCard { background: rgba(15,36,66,0.95); border-radius: 12px;"
                                       " border: 2px solid %1; }")
                            .arg(rgba(equipped ? EQUIPPED_BORDER : OTHER_BORDER)));
    // The same colour as a property, which can be read without parsing the style sheet.
    card->setProperty("border_colour", equipped ? EQUIPPED_BORDER : OTHER_BORDER);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    const QString name = Json::get_text(item, "name", QStringLiteral("Ürün"));
    auto* title = new ElidedLabel(card);
    title->setObjectName(QStringLiteral("WardrobeName"));
    title->setStyleSheet(QStringLiteral("font-size: 12pt; color: white; background: transparent;"));
    title->setAlignment(Qt::AlignCenter);
    title->set_full_text(name);
    column->addWidget(title);
    auto* icon = new QLabel(card);
    icon->setObjectName(QStringLiteral("WardrobeIcon"));
    icon->setFixedSize(ICON_SIDE, ICON_SIDE);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: rgb(8,18,34); border-radius: 8px;"));
    // The wardrobe never downloads: the store's icon cache fills the per-user file.
    QImage picture = CosmeticIconCache::packaged_icon(id);
    if (picture.isNull()) {
        picture = CosmeticIconCache::cached_icon(id);
    }
    if (!picture.isNull()) {
        // The aspect ratio is kept: a picture of 200 by 100 becomes 100 by 50 and is centred in
        // the square. Without any picture the dark square stays empty.
        icon->setPixmap(QPixmap::fromImage(picture.scaled(ICON_SIDE, ICON_SIDE, Qt::KeepAspectRatio,
                                                          Qt::SmoothTransformation)));
    }
    column->addWidget(icon, 0, Qt::AlignHCenter);

    const QString expires = Json::get_text(item, "expiresAt").trimmed();
    const bool busy = _catalogue->is_busy(id);
    // Records whether a request was already running when the card was drawn. on_busy_changed
    // redraws only for such cards, so a card drawn before the press is not replaced by it and can
    // keep showing "HATA" after a failure.
    card->setProperty("waiting", busy);
    // Worn is tested before unlocked, so a worn item offers taking off even if its isUnlocked flag
    // is missing. Only an item that is neither gets the coin and ad buttons.
    if (equipped) {
        auto* button = action_button("TakeOffButton",
                                     button_style(QColor::fromRgbF(0.55f, 0.18f, 0.22f, 0.95f), QColor(230, 120, 130), 0.15),
                                     card);
        StoreButtons::_setup_equip_button_ui(button, is_tr ? QStringLiteral("✖ ÇIKAR") : QStringLiteral("✖ UNEQUIP"),
                                             expires, is_tr);
        // The button is the sender of this connection, so the captured pointer is valid whenever
        // the click arrives.
        connect(button, &QPushButton::clicked, this, [this, id, button] { take_off(id, button); });
        column->addWidget(button);
    } else if (Json::get_bool(item, "isUnlocked")) {
        auto* button = action_button("PutOnButton",
                                     button_style(QColor::fromRgbF(0.12f, 0.48f, 0.85f, 0.95f), QColor(140, 200, 255), 0.15),
                                     card);
        StoreButtons::_setup_equip_button_ui(button, is_tr ? QStringLiteral("KULLAN") : QStringLiteral("USE"), expires,
                                             is_tr);
        connect(button, &QPushButton::clicked, this, [this, id, button] { put_on(id, button); });
        column->addWidget(button);
    } else {
        auto* row = new QHBoxLayout();
        row->setSpacing(4);
        auto* coin = action_button("CoinButton", button_style(QColor(74, 44, 16), QColor(245, 197, 66), 0.12), card);
        coin->setMinimumWidth(64);
        StoreButtons::_setup_coin_button_ui(coin, StoreRules::price_coins(item));
        auto* ad = action_button("AdButton", button_style(QColor(25, 90, 170), QColor(140, 200, 255), 0.12), card);
        ad->setMinimumWidth(64);
        StoreButtons::_setup_ad_button_ui(ad, StoreRules::ads_watched(item), StoreRules::required_ads(item), is_tr);
        // The request may have been started from the store, or here before the category was
        // changed. Both ways of getting the item wait, so it cannot be bought while its ad is
        // being counted.
        if (busy) {
            for (QPushButton* waiting : {coin, ad}) {
                waiting->setEnabled(false);
                set_label(waiting, QStringLiteral("..."));
            }
        } else if (_catalogue->ad_showing()) {
            // An ad for another item blocks only the ad button; buying with coins stays possible.
            ad->setEnabled(false);
        }
        connect(coin, &QPushButton::clicked, this, [this, id, coin] { buy(id, coin); });
        connect(ad, &QPushButton::clicked, this, [this, id, ad] { watch_ad(id, ad); });
        row->addWidget(coin, 1);
        row->addWidget(ad, 1);
        column->addLayout(row);
    }
    return card;
}

// Static and given a QPointer, so a reply can call it after the wardrobe is gone; it then does
// nothing, while the changes to the shared state remain. The preview callback is optional.
void PrepWardrobe::refresh(const QPointer<PrepWardrobe>& wardrobe)
{
    if (!wardrobe) {
        return;
    }
    if (wardrobe->_lobby.update_preview) {
        wardrobe->_lobby.update_preview();
    }
    wardrobe->_render_prep_items();
}

// Worn at once, and the server is told, so the next catalogue fetch keeps it on.
void PrepWardrobe::wear_and_tell_server(StoreCatalogue* catalogue, const JsonValue& item)
{
    // The item is worn locally without waiting for the server, and the empty callback means its
    // answer changes nothing here. The catalogue serves as the request's context because this
    // static method has no widget to offer.
    LobbyPlayerState::wear(StoreCatalogue::slot_of(item), item);
    if (NetworkManager* nm = NetworkManager::get()) {
        nm->equip_cosmetic_http(Json::get_text(item, "itemId"), [](bool) {}, catalogue);
    }
}

// Sends the same request as put_on; the two differ in what they do to the local state once the
// server agrees.
void PrepWardrobe::take_off(const QString& item_id, QAbstractButton* button)
{
    NetworkManager* nm = NetworkManager::get();
    const JsonValue* held = _catalogue->find(item_id);
    if (!nm || !held) {
        return;
    }
    // The slot is copied out now, so the reply does not depend on the item still being in the
    // catalogue.
    const QString slot = StoreCatalogue::slot_of(*held);
    button->setEnabled(false);
    const QPointer<PrepWardrobe> self(this);
    const QPointer<QAbstractButton> pressed(button);
    nm->equip_cosmetic_http(
        item_id,
        [self, pressed, slot](bool ok) {
            // After a refusal the worn items are untouched and the button can be pressed again.
            if (!ok) {
                if (pressed) {
                    pressed->setEnabled(true);
                }
                return;
            }
            // Runs even when the wardrobe is gone, so the player's state follows the server's
            // answer whether or not the window is still open.
            LobbyPlayerState::take_off(slot);
            refresh(self);
        },
        _catalogue);
}

void PrepWardrobe::put_on(const QString& item_id, QAbstractButton* button)
{
    NetworkManager* nm = NetworkManager::get();
    // Here the item only has to exist; its record is looked up again in the reply.
    if (!nm || !_catalogue->find(item_id)) {
        return;
    }
    button->setEnabled(false);
    const QPointer<PrepWardrobe> self(this);
    const QPointer<QAbstractButton> pressed(button);
    const QPointer<StoreCatalogue> catalogue(_catalogue);
    nm->equip_cosmetic_http(
        item_id,
        [self, pressed, catalogue, item_id](bool ok) {
            if (!ok) {
                if (pressed) {
                    pressed->setEnabled(true);
                }
                return;
            }
            // A fresh lookup, because a pointer taken before the request might no longer be valid
            // if the catalogue changed meanwhile. If the item has left the catalogue nothing is
            // put on, but the grid is still drawn again.
            if (const JsonValue* held = catalogue ? catalogue->find(item_id) : nullptr) {
                LobbyPlayerState::wear(StoreCatalogue::slot_of(*held), *held);
            }
            refresh(self);
        },
        _catalogue);
}

void PrepWardrobe::buy(const QString& item_id, QAbstractButton* button)
{
    NetworkManager* nm = NetworkManager::get();
    const JsonValue* held = _catalogue->find(item_id);
    // The busy mark belongs to the item, not to this button, so it also stops a purchase while a
    // request from elsewhere is running for it.
    if (!nm || !held || _catalogue->is_busy(item_id)) {
        return;
    }
    const int price = StoreRules::price_coins(*held);
    // Too few coins are caught without asking the server: at a price of 500, 499 coins show
    // "Yetersiz!" for 1.2 seconds and then "500" again, while exactly 500 go on to the purchase.
    if (LobbyPlayerState::user_coins() < price) {
        show_part(button, "CoinIcon", false);
        set_label(button, QStringLiteral("Yetersiz!"));
        // The grid may be redrawn during the pause and the button deleted, so the timer looks at
        // it through a QPointer.
        const QPointer<QAbstractButton> shown(button);
        if (SceneTree* tree = SceneTree::get()) {
            tree->create_timer(NOT_ENOUGH_SECONDS, button, [shown, price] {
                if (shown) {
                    show_part(shown, "CoinIcon", true);
                    set_label(shown, QString::number(price));
                }
            });
        }
        return;
    }
    button->setEnabled(false);
    show_part(button, "CoinIcon", false);
    set_label(button, QStringLiteral("..."));
    const QPointer<PrepWardrobe> self(this);
    const QPointer<QAbstractButton> pressed(button);
    StoreCatalogue* catalogue = _catalogue;
    // Copied, because the reply may come after the wardrobe and its _lobby are gone.
    const auto pulse = _lobby.pulse_coin_badge;
    // Marked before the request is sent. If the reply came at once, marking afterwards would set
    // the item busy again with nothing left to clear it.
    catalogue->set_busy(item_id, true);
    nm->buy_cosmetic_with_coins_http(
        item_id,
        [self, pressed, catalogue, item_id, pulse](bool ok, const JsonValue&) {
            // The catalogue is this call's context, so it is alive here.
            if (!ok) {
                // The button works again and "HATA" invites another try; the item's record has not
                // been changed.
                if (pressed) {
                    pressed->setEnabled(true);
                    set_label(pressed, QStringLiteral("HATA"));
                }
                catalogue->set_busy(item_id, false);
                return;
            }
            // The record is changed in place, so the redraw below already finds the item unlocked.
            // It is looked up anew because it may have been replaced or dropped since the press.
            if (JsonValue* record = catalogue->find(item_id)) {
                (*record)["isUnlocked"] = true;
                wear_and_tell_server(catalogue, *record);
            }
            if (self && pulse) {
                pulse();
            }
            // Cleared before refresh, since make_card reads the mark and would otherwise draw the
            // new card as waiting.
            catalogue->set_busy(item_id, false);
            refresh(self);
        },
        _catalogue);
}

// Waits twice, first for the ad and then for the server to count it. The item stays busy through
// both, but ad_showing is cleared after the first, so ads for other items become available while
// the server is still answering.
void PrepWardrobe::watch_ad(const QString& item_id, QAbstractButton* button)
{
    const JsonValue* held = _catalogue->find(item_id);
    AdManager* ads = AdManager::get();
    // is_busy concerns this item, ad_showing all of them: only one ad runs at a time.
    if (!held || !ads || _catalogue->is_busy(item_id) || _catalogue->ad_showing()) {
        return;
    }
    // The numbers on the button are kept as they were at the press, to restore its caption if no
    // reward is granted.
    const int drawn_count = StoreRules::ads_watched(*held);
    const int required = StoreRules::required_ads(*held);
    button->setEnabled(false);
    show_part(button, "AdBadge", false);
    set_label(button, QStringLiteral("..."));
    const QPointer<PrepWardrobe> self(this);
    const QPointer<QAbstractButton> pressed(button);
    StoreCatalogue* catalogue = _catalogue;
    // Both marks are set before the ad is asked for, so its callback always finds them set and can
    // clear them.
    catalogue->set_busy(item_id, true);
    catalogue->set_ad_showing(true);
    ads->show_rewarded_ad(
        [self, pressed, catalogue, item_id, drawn_count, required](bool granted) {
            // Cleared whatever the outcome, otherwise the ad buttons would stay disabled after an
            // ad that was broken off.
            catalogue->set_ad_showing(false);
            NetworkManager* nm = NetworkManager::get();
            // Without a reward, or without a network to report it to, the button returns to its
            // earlier look: badge shown and progress unchanged.
            if (!granted || !nm) {
                catalogue->set_busy(item_id, false);
                if (pressed) {
                    pressed->setEnabled(true);
                    show_part(pressed, "AdBadge", true);
                    set_label(pressed, StoreRules::ad_progress_text(drawn_count, required, lobby_is_turkish()));
                }
                return;
            }
            nm->watch_ad_cosmetic_http(
                item_id,
                [self, pressed, catalogue, item_id, drawn_count, required](bool ok, const JsonValue& reply_item) {
                    // The ad was watched but not counted, so the local count stays as it was and
                    // the button can be pressed again.
                    if (!ok) {
                        if (pressed) {
                            pressed->setEnabled(true);
                            set_label(pressed, QStringLiteral("HATA"));
                        }
                        catalogue->set_busy(item_id, false);
                        return;
                    }
                    JsonValue* record = catalogue->find(item_id);
                    // A successful reply without an item object changes nothing in the record; the
                    // card is still drawn again, which replaces the "..." caption.
                    if (record && reply_item.is_object()) {
                        // A reply without a count is taken as one more ad than at the press: 2
                        // becomes 3, and with 3 required the item unlocks. If required is 0, the
                        // count plays no part and only the reply's flag unlocks.
                        const int count = Json::get_int32(reply_item, "adsWatched", drawn_count + 1, 0, 1000000);
                        // The last required ad unlocks the item, whatever the reply's flag says.
                        const bool unlocked = Json::get_bool(reply_item, "isUnlocked", false) ||
                                              (required > 0 && count >= required);
                        (*record)["adsWatched"] = count;
                        (*record)["isUnlocked"] = unlocked;
                        // An item unlocked by ads is put on at once, as after a purchase; before
                        // that the redrawn card just shows the new count.
                        if (unlocked) {
                            wear_and_tell_server(catalogue, *record);
                        }
                    }
                    catalogue->set_busy(item_id, false);
                    refresh(self);
                },
                catalogue);
        },
        _catalogue);
}
