// The lobby's texts: every text of its layout set in the current language, once at start-up and
// again on every change of language.

#include "lobby/LobbyHeader.h"
#include "lobby/LobbyModal.h"
#include "lobby/MainMenu.h"
#include "lobby/RoomList.h"
#include "engine/layout/NodePath.h"
#include "ui/ButtonCaption.h"
#include "ui/LocaleManager.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString LOBBY = QStringLiteral("BodyContainer/MainVBox/TabContainer/LobbyBrowser/");
const QString MAPS_TITLES = QStringLiteral("BodyContainer/MainVBox/TabContainer/MapsShowcase/VBox/HeaderRow/TitleVBox/");
const QString STORE_TITLE =
    QStringLiteral("BodyContainer/MainVBox/TabContainer/StoreShowcase/VBox/HeaderRow/TitleVBox/StoreHeaderTitle");

QString t(const char* key)
{
    const LocaleManager* locale = LocaleManager::get();
    return locale ? locale->t(QString::fromLatin1(key)) : QString::fromLatin1(key);
}

void set_caption(QWidget* widget, const QString& text)
{
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        ButtonCaption::set(button, text);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(text);
    }
}

}  // namespace

void MainMenu::_on_language_changed(const QString&)
{
    if (!_is_ready) {
        return;
    }
    _apply_translations();
    // Room cards take their texts when they are made, so they are made again.
    if (_room_list && (!_room_list->last_rooms().isEmpty() || (_n.rooms_list && !_n.rooms_list->children().isEmpty()))) {
        _room_list->_apply_room_filtering(false);
    }
}

// In this order; a control the layout lacks is skipped. The refresh buttons show only their
// glyph, which is the same in both languages, so they get no text here.
void MainMenu::_apply_translations()
{
    _header->apply_nickname();
    _header->apply_avatar();
    _header->apply_lang_toggle();
    _header->apply_menu_texts();
    set_caption(node(LOBBY + QStringLiteral("TopBar/EditNickBtn")), t("menu_edit_nick_btn"));
    _header->apply_help_texts();
    _header->apply_badge_texts();
    ButtonCaption::set(_n.tab_lobby, t("menu_tab_lobby"));
    const QString store = lobby_pick(QStringLiteral("MARKET"), QStringLiteral("STORE"));
    set_caption(_n.tab_store, store);
    set_caption(node(STORE_TITLE), store);
    _render_store_category_bar();
    set_caption(_n.lobby_title, t("menu_active_arenas"));
    set_caption(_n.enter_code,
                QStringLiteral("🔑  ") + lobby_pick(QStringLiteral("KOD İLE GİR"), QStringLiteral("ENTER CODE")));
    set_caption(_n.quick_play, t("menu_quick_play_btn"));
    set_caption(_n.hero_caption, t("menu_choose_hero"));
    if (_n.search_input) {
        _n.search_input->setPlaceholderText(t("menu_search_placeholder"));
    }
    if (_room_list) {
        _room_list->_update_search_stats();
    }
    _select_team(_selected_team);
    set_caption(node(MAPS_TITLES + QStringLiteral("MapsHeaderTitle")), t("maps_tab_header"));
    set_caption(node(MAPS_TITLES + QStringLiteral("MapsHeaderSubtitle")), t("maps_tab_subtitle"));
    set_caption(NodePath::find_by_name<QAbstractButton>(_n.map_preview_modal, QStringLiteral("CloseBottomBtn")),
                t("map_modal_close_btn"));
    _update_preview_modal_ui();

    apply_code_and_nickname_texts();
}
