#pragma once
// The peer server's player profiles: statistics, level and coins per account, answering the
// profile, balance and ad-coin calls. A test sets what a player holds before the client asks.

#include "peer/PeerHttpReply.h"
#include "peer/PeerHttpRequest.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

class PeerServer;

class PeerProfiles : public QObject {
    Q_OBJECT

public:
    static constexpr int MAX_PROFILES = 10000;
    static constexpr int MAX_USER_ID_CHARS = 128;
    // The most coins one ad claim may ask for.
    static constexpr int MAX_CLAIM = 10;
    static constexpr int STARTING_COINS = 100;

    struct Profile {
        int matches_played = 0;
        int matches_won = 0;
        int coins = STARTING_COINS;
        // Sent as the server's own level when set; otherwise left to the client's rule.
        std::optional<int> level;
    };

    // Answers GET "/api/auth/profile", GET "/api/cosmetics/balance" and POST
    // "/api/cosmetics/claim-ad-coins" on this server from now on (once per server; a second call
    // forgets every profile). Owned by the server.
    static PeerProfiles& install(PeerServer& server);
    // The profiles installed on this server, nullptr when none are.
    static PeerProfiles* of(const PeerServer& server);

    // The profile of an account, made on first use.
    Profile& profile(const QString& user_id);
    bool has_profile(const QString& user_id) const { return _profiles.contains(user_id); }
    int claims() const { return _claims; }

private:
    explicit PeerProfiles(PeerServer& server);
    PeerHttpReply profile_reply(const PeerHttpRequest& request);
    PeerHttpReply balance_reply(const PeerHttpRequest& request);
    PeerHttpReply claim_reply(const PeerHttpRequest& request);
    // nullptr for a missing or oversized id, or once MAX_PROFILES exist.
    Profile* find_or_make(const QString& user_id);

    QHash<QString, Profile> _profiles;
    int _claims = 0;
};
