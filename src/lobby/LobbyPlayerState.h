#pragma once
// The lobby's one doorway to the player's state held by NetworkManager: every read and write of
// it from the lobby goes through here.

#include "engine/json/Json.h"

#include <QString>

class LobbyPlayerState {
public:
    LobbyPlayerState() = delete;

    static QString nickname();
    // Stores and saves the name and tells the server; nothing waits for its answer.
    static void set_nickname(const QString& name);
    static int current_team();
    static void set_current_team(int team);
    static QString current_room_map();
    static void set_current_room_map(const QString& map_name);
    static QString current_room_id();
    static void set_current_room_id(const QString& room_id);
    static int user_coins();
    // The equipped hat's name; a null text without a hat.
    static QString equipped_hat_name();

    // The equipped set: slot name to item record. Every change is saved to its file at once.
    static Json::JsonValue equipped_cosmetics();
    static void set_equipped_cosmetics(const Json::JsonValue& equipped);
    static void wear(const QString& slot, const Json::JsonValue& item);
    static void take_off(const QString& slot);
};
