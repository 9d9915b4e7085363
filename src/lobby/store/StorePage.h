#pragma once
// The lobby's store tab: the category bar, the grid of item cards with their pictures and
// actions, and the 3D character wearing what is equipped.

#include "engine/json/Json.h"
#include "lobby/store/StoreRules.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>

class Node3D;
class OffscreenViewport;
class QAbstractButton;
class QLabel;
class QScrollArea;
class QWidget;
class Scene3D;
class StoreCatalogue;
class StoreItemCard;

class StorePage : public QObject {
    Q_OBJECT

public:
    static constexpr int GRID_COLUMNS = 4;
    static constexpr double NOT_ENOUGH_SECONDS = 1.2;
    static constexpr double GRID_FADE_SECONDS = 0.22;
    static inline const QSize PREVIEW_SIZE{300, 340};

    // The layout's nodes below the store page; any may be missing.
    struct Nodes {
        QWidget* category_bar = nullptr;
        QScrollArea* items_scroll = nullptr;
        QWidget* items_grid = nullptr;
        QWidget* preview_box = nullptr;  // PreviewCard/Margin/VBox
    };
    // What the page asks of the lobby.
    struct Lobby {
        std::function<bool()> on_screen;
        std::function<bool()> store_tab_current;
        std::function<int()> team;
        // Whether a press now follows the end of a list drag too closely.
        std::function<bool()> press_guarded;
        std::function<void()> pulse_coin_badge;
        std::function<void(const QString& title, const QString& line, std::function<void()> on_finish)>
            show_refresh_loading;
    };

    StorePage(StoreCatalogue* catalogue, const Nodes& nodes, Lobby lobby, QObject* parent);
    ~StorePage() override;

    // Entry to the store tab: the preview, the bar and every card, then a fetch without the overlay.
    void on_tab_entered();
    // The preview renders every frame only while the tab is shown.
    void on_tab_left();

    void _fetch_cosmetics(bool show_loading = false);
    void _render_store_category_bar();
    void _render_store_items();
    void _refresh_store_card_states_only();
    void _setup_store_character_preview();

    QString selected_category() const { return _selected_store_category; }
    int render_gen() const { return _store_render_gen; }
    QList<StoreItemCard*> cards() const;
    StoreItemCard* card(const QString& item_id) const;
    QAbstractButton* category_button(const QString& id) const;
    QWidget* empty_panel() const { return _empty_panel; }
    QLabel* preview_area() const { return _preview_area; }
    Node3D* char_root() const { return _char_root; }
    Node3D* char_node() const { return _store_char_node; }
    OffscreenViewport* viewport() const { return _viewport; }

private:
    struct Task {
        QPointer<StoreItemCard> card;
    };

    void build_preview();
    void on_busy_changed();
    bool drag_guard() const;
    StoreItemCard* _create_store_item_card_skeleton(const Json::JsonValue& item);
    void _update_card_equip_visual(StoreItemCard* card);
    void _async_load_store_previews(QList<Task> tasks, int gen_id);
    void load_picture(StoreItemCard* card);
    void show_picture(StoreItemCard* card, const QImage& image, double fade_seconds);
    void _spawn_store_3d_fallback(StoreItemCard* card);
    void render_fallback(StoreItemCard* card);
    void watch_for_model(StoreItemCard* card, int checks_left);
    void after_success(bool with_preview);

    void take_off(StoreItemCard* card, QAbstractButton* button);
    void put_on(StoreItemCard* card, QAbstractButton* button);
    void buy(StoreItemCard* card, QAbstractButton* button);
    void watch_ad(StoreItemCard* card, QAbstractButton* button);
    void apply_fetch_result(bool ok, const Json::JsonValue& items, bool with_overlay);
    // The catalogue's record of the card's item (the card's own copy when the list no longer has it).
    Json::JsonValue record_of(StoreItemCard* card);

    StoreCatalogue* _catalogue;
    Nodes _n;
    Lobby _lobby;
    QString _selected_store_category = QStringLiteral("all");
    int _store_render_gen = 0;
    QPointer<QWidget> _empty_panel;

    QLabel* _preview_area = nullptr;
    Scene3D* _scene = nullptr;
    OffscreenViewport* _viewport = nullptr;
    Node3D* _char_root = nullptr;
    QPointer<Node3D> _store_char_node;
    // One context draws every card's 3D picture.
    OffscreenViewport* _picture_viewport = nullptr;
};
