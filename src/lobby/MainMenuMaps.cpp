// The lobby's map list, fetched from the server with the built-in maps when it gives none, and
// the map preview window that shows one of them.

#include "lobby/MainMenu.h"

#include "engine/SceneTree.h"
#include "engine/TransformEffect.h"
#include "engine/Tween.h"
#include "lobby/LobbyModal.h"
#include "lobby/LobbyPlayerState.h"
#include "lobby/MapPreview.h"
#include "lobby/RefreshLoadingOverlay.h"
#include "network/NetworkManager.h"

void MainMenu::_fetch_maps(bool show_loading)
{
    NetworkManager* nm = NetworkManager::get();
    if (!nm || !_nodes_ok) {
        return;
    }
    // Runs when the reply is used, on either path below. The cache is replaced before the list is
    // drawn, and _on_map_inspect_requested later searches that same cache.
    const auto apply = [this, show_loading](bool ok, const Json::JsonValue& maps) {
        _cached_maps = MapRecord::from_fetch(ok, maps);
        _render_maps_list(_cached_maps);
        if (show_loading) {
            TransformEffect* look = TransformEffect::of(_n.maps_container);
            // Set to zero first, so the freshly drawn list starts invisible and the tween brings
            // it up to 1.0 over MAP_ROW_FADE_SECONDS.
            look->set_opacity(0.0);
            if (SceneTree* tree = SceneTree::get()) {
                tree->create_tween(_n.maps_container)->tween_property(look, "opacity", 1.0, MAP_ROW_FADE_SECONDS);
            }
        }
    };
    if (!show_loading) {
        nm->fetch_maps_http(apply, this);
        return;
    }
    // The overlay and the server's reply finish independently, so both report to one join, which
    // was given apply. Each lambda captures its own copy of join, so it can still be reached after
    // this method returns.
    auto join = RefreshJoin<Json::JsonValue>::create(apply);
    _show_refresh_loading(lobby_pick(QStringLiteral("❄\uFE0F HARİTALAR YENİLENİYOR..."),
                                     QStringLiteral("❄\uFE0F REFRESHING MAPS...")),
                          lobby_pick(QStringLiteral("Harita galerisi ve sunucu durumu güncelleniyor..."),
                                     QStringLiteral("Updating map gallery and server status...")),
                          [join] { join->overlay_finished(); });
    nm->fetch_maps_http([join](bool ok, const Json::JsonValue& maps) { join->reply_arrived(ok, maps); }, this);
}

// The layout's window joins the lobby's layers, so it draws above the windows built in code.
void MainMenu::setup_map_preview()
{
    QWidget* window = _n.map_preview_modal;
    window->setParent(this);
    window->setProperty(LobbyModal::DRAW_ORDER_PROPERTY, MapPreview::DRAW_ORDER);
    window->hide();
    // Visibility is asked through a callback at each use, because the map-selection window may be
    // made, shown or hidden long after this set-up.
    _map_preview = new MapPreview(
        window, [this] { return _map_select_modal && _map_select_modal->isVisible(); }, this);
    connect(_map_preview, &MapPreview::host_pressed, this, &MainMenu::_on_preview_host_pressed);
}

void MainMenu::_open_map_preview_modal(const MapRecord& map_data)
{
    if (!_map_preview) {
        return;
    }
    restack_windows();
    _map_preview->open(map_data);
}

void MainMenu::_update_preview_modal_ui()
{
    // _apply_translations calls this too, possibly before a map was ever opened; update_ui then
    // does nothing.
    if (_map_preview) {
        _map_preview->update_ui();
    }
}

void MainMenu::_on_map_inspect_requested(const QString& map_name)
{
    if (!_is_ready) {
        return;
    }
    _switch_tab(1);
    _open_map_preview_modal(MapRecord::find_for_inspection(_cached_maps, map_name));
}

// The window has closed itself by now.
void MainMenu::_on_preview_host_pressed(const QString& map_name)
{
    // The preview hid only itself, so this is the same test that chose the button's caption: with
    // the selection window up the press starts a quick match, otherwise it opens room creation for
    // this map.
    if (_map_select_modal && _map_select_modal->isVisible()) {
        _map_select_modal->hide();
        _start_quick_matchmaking(map_name);
        return;
    }
    LobbyPlayerState::set_current_room_map(map_name);
    _open_create_room_modal(map_name);
}
