/*
 * Passes the lobby's reads and writes of player state on to NetworkManager, keeping no copy of its
 * own. Each call fetches the manager afresh: without one, reads give a default and writes do
 * nothing. Changes to the equipped set are stored first and then saved, and take_off goes through
 * the same path as a full replacement.
 */
#include "lobby/LobbyPlayerState.h"

#include "network/NetworkManager.h"

QString LobbyPlayerState::nickname()
{
    const NetworkManager* nm = NetworkManager::get();
    return nm ? nm->nickname() : QString();
}

void LobbyPlayerState::set_nickname(const QString& name)
{
    if (NetworkManager* nm = NetworkManager::get()) {
        nm->set_nickname(name);
    }
}

int LobbyPlayerState::current_team()
{
    const NetworkManager* nm = NetworkManager::get();
    // Without a manager the team is 1, which MainMenu::_select_team treats as the penguin.
    return nm ? nm->current_team() : 1;
}

void LobbyPlayerState::set_current_team(int team)
{
    if (NetworkManager* nm = NetworkManager::get()) {
        nm->set_current_team(team);
    }
}

QString LobbyPlayerState::current_room_map()
{
    const NetworkManager* nm = NetworkManager::get();
    return nm ? nm->current_room_map() : QString();
}

void LobbyPlayerState::set_current_room_map(const QString& map_name)
{
    if (NetworkManager* nm = NetworkManager::get()) {
        nm->set_current_room_map(map_name);
    }
}

QString LobbyPlayerState::current_room_id()
{
    const NetworkManager* nm = NetworkManager::get();
    return nm ? nm->current_room_id() : QString();
}

void LobbyPlayerState::set_current_room_id(const QString& room_id)
{
    if (NetworkManager* nm = NetworkManager::get()) {
        nm->set_current_room_id(room_id);
    }
}

int LobbyPlayerState::user_coins()
{
    const NetworkManager* nm = NetworkManager::get();
    return nm ? nm->user_coins() : 0;
}

QString LobbyPlayerState::equipped_hat_name()
{
    const NetworkManager* nm = NetworkManager::get();
    // The equipped value may be something other than an object, so its type is checked before a
    // slot is looked up in it.
    if (!nm || !nm->equipped_cosmetics().is_object()) {
        return {};
    }
    const JsonValue& equipped = nm->equipped_cosmetics();
    const auto head = equipped.find("head");
    // An empty head slot may be missing or hold a value that is not an object; both count as no
    // hat.
    if (head == equipped.end() || !head->is_object()) {
        return {};
    }
    return Json::get_text(*head, "name", QStringLiteral(""));
}

Json::JsonValue LobbyPlayerState::equipped_cosmetics()
{
    const NetworkManager* nm = NetworkManager::get();
    // Callers can rely on getting an object, empty if need be, and may look up or erase slots
    // without checking the type.
    return nm && nm->equipped_cosmetics().is_object() ? nm->equipped_cosmetics() : Json::JsonValue::object();
}

void LobbyPlayerState::set_equipped_cosmetics(const Json::JsonValue& equipped)
{
    if (NetworkManager* nm = NetworkManager::get()) {
        // A value that is not an object is stored as an empty set, which takes everything off.
        // Storing comes before saving so that the file gets the new set.
        nm->set_equipped_cosmetics(equipped.is_object() ? equipped : Json::JsonValue::object());
        nm->save_equipped_cosmetics();
    }
}

void LobbyPlayerState::wear(const QString& slot, const Json::JsonValue& item)
{
    if (NetworkManager* nm = NetworkManager::get()) {
        // Changes this one slot in the manager's set, without the read and write-back of the whole
        // set that take_off makes.
        nm->set_equipped_cosmetic(slot, item);
        nm->save_equipped_cosmetics();
    }
}

void LobbyPlayerState::take_off(const QString& slot)
{
    // Works on a copy: the slot is erased there, and the manager changes only when the whole set
    // is written back.
    Json::JsonValue equipped = equipped_cosmetics();
    equipped.erase(Json::from_qstring(slot));
    set_equipped_cosmetics(equipped);
}
