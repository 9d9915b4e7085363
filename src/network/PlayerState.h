#pragma once
// The player's state for the whole run: identity, sign-in, statistics, the room being played,
// coins and cosmetics. NetworkManager owns the one instance; its helpers are handed a reference.

#include "engine/json/Json.h"

#include <QString>

struct PlayerState {
    QString player_id;
    QString nickname = QStringLiteral("Penguin_Ace");
    QString jwt_token;
    QString user_id;
    QString auth_provider = QStringLiteral("guest");
    QString user_email;
    int matches_played = 0;
    int matches_won = 0;
    int player_level = 1;
    int next_level_wins_needed = 5;
    QString current_room_id;
    QString current_invite_code;
    int current_team = 1;
    QString current_room_map = QStringLiteral("Dazudoziz Arena");
    int online_players_count = 1;
    int user_coins = 100;
    Json::JsonValue equipped_cosmetics = Json::JsonValue::object();  // slot name -> CosmeticItem record
    bool dnd_mode = false;
};
