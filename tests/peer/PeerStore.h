#pragma once
// The peer server's cosmetics store: a catalogue, item icons with validators, coins, buying,
// unlocking by ads and wearing, kept per user (the "X-User-Id" of each call).

#include "peer/PeerHttpReply.h"
#include "peer/PeerHttpRequest.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class PeerStore {
public:
    // Coins of a user without a profile on the server (see PeerProfiles, which holds them otherwise).
    static constexpr int STARTING_COINS = 300;
    static constexpr int MAX_USERS = 10000;
    static constexpr int MAX_USER_ID_CHARS = 64;
    static constexpr int MAX_CLAIMED_COINS = 10;
    // The item whose model the server makes itself (PeerHatModel).
    static constexpr const char* TOP_HAT_ID = "peer_top_hat";

    // Where a user's coins live when the server keeps profiles: a pointer to them, or nullptr
    // for the store's own count.
    using CoinsOf = std::function<int*(const QString& user_id)>;

    explicit PeerStore(CoinsOf coins_of = {});

    // Answers "/api/cosmetics", its "balance", "buy-with-coins", "watch-ad", "equip" and
    // "claim-ad-coins", the icons under "/cosmetics/icons/" and the top hat model; none for
    // anything else.
    std::optional<PeerHttpReply> http_reply(const PeerHttpRequest& request);

    // What a test may look at or set up.
    int coins_of(const QString& user_id);
    void set_coins(const QString& user_id, int coins);
    bool owns(const QString& user_id, const QString& item_id) const;
    QString equipped_in(const QString& user_id, const QString& slot) const;
    // The icon's bytes and its validator, as the server answers them.
    static QByteArray icon_png(const QString& item_id);
    static QByteArray icon_etag(const QString& item_id);

private:
    struct Item {
        nlohmann::ordered_json record;  // the catalogue fields, without the per-user ones
        QString id;
        QString slot;
        int price = 150;
        int required_ads = 0;
        bool free = false;
    };
    struct User {
        int coins = STARTING_COINS;
        QSet<QString> owned;
        QHash<QString, int> ads;
        QHash<QString, QString> equipped;  // slot -> item id
    };

    const Item* item(const QString& id) const;
    User* user_for(const PeerHttpRequest& request);
    int& coins(const QString& user_id, User& user);
    nlohmann::ordered_json record_for(const Item& item, const User& user) const;
    PeerHttpReply catalogue(User& user) const;
    PeerHttpReply buy(const QString& user_id, User& user, const Item& item);
    PeerHttpReply watch_ad(User& user, const Item& item);
    PeerHttpReply equip(User& user, const Item& item);
    static std::optional<PeerHttpReply> icon(const PeerHttpRequest& request);

    CoinsOf _coins_of;
    std::vector<Item> _items;
    QHash<QString, User> _users;
};
