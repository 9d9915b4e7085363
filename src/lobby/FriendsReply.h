#pragma once
// The friends lists as the server's reply to the friends call holds them, read once with their
// defaults and bounds.

#include "engine/json/Json.h"

#include <QList>
#include <QString>

struct FriendRecord {
    QString userId;
    QString nickname;
    bool isOnline = false;
};

struct FriendRequestRecord {
    QString userId;
    QString nickname;
};

struct FriendsReply {
    // Bounds on what one reply can make the window build.
    static constexpr int MAX_ENTRIES_PER_LIST = 200;
    static constexpr int MAX_ID_CHARS = 64;
    static constexpr int MAX_NICKNAME_CHARS = 40;
    static inline const QString DEFAULT_NICKNAME = QStringLiteral("Oyuncu");

    QList<FriendRecord> friends;
    QList<FriendRequestRecord> pendingIncoming;
    QList<FriendRequestRecord> pendingOutgoing;

    // Elements that are not records are left out; a missing or mistyped list is empty.
    static FriendsReply read(const Json::JsonValue& reply);
};
