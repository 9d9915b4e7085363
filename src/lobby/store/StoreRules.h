#pragma once
// The store's rules on one item: when ownership ends, which state its card shows, and the texts
// that follow from its counts.

#include "engine/json/Json.h"

#include <QDateTime>
#include <QString>

#include <optional>

class StoreRules {
public:
    StoreRules() = delete;

    enum class CardState { Equipped, Unlocked, Locked };

    // The moment an "expiresAt" text names, in UNIX seconds: "" and "null" (trimmed) name none,
    // a fraction of seconds is dropped, the zone the text carries ("Z", "+03:00", "-0500") is
    // honoured and a text without one is read as UTC. Anything unreadable, and a moment that is
    // not a positive UNIX time, names none.
    static std::optional<qint64> expiry_seconds(const QString& expires_at);
    static bool has_expired(const Json::JsonValue& item, qint64 now_seconds);

    // "dd.MM.yyyy hh:mm" in UTC, or "" when the text names no moment.
    static QString format_expiration_date(const QString& iso_str);

    // Equipped when the equipped set's entry for the item's slot has its itemId, else unlocked
    // when the record says so, else locked. An expired item is locked, and the record is told:
    // its isUnlocked and isEquipped become false.
    static CardState card_state(Json::JsonValue& item, const Json::JsonValue& equipped, qint64 now_seconds);
    static bool is_equipped(const Json::JsonValue& item, const Json::JsonValue& equipped);

    // "%d/%d" of watched and required ads when more than one is required, else "Aç" / "Open".
    static QString ad_progress_text(int watched, int required, bool is_tr);

    static int price_coins(const Json::JsonValue& item);
    static int required_ads(const Json::JsonValue& item);
    static int ads_watched(const Json::JsonValue& item);

    static qint64 now_seconds() { return QDateTime::currentSecsSinceEpoch(); }
};
