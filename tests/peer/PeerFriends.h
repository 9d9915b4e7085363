#pragma once
// The peer server's friends calls: the lists, requests by nickname, answers to requests, removal
// and match invitations, over the players a test (or the local game) declares.

#include "peer/PeerHttpReply.h"
#include "peer/PeerHttpRequest.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

class PeerFriends {
public:
    // Bounds on what callers can make the server hold.
    static constexpr int MAX_PLAYERS = 10000;
    static constexpr int MAX_LINKS = 10000;
    static constexpr int MAX_INVITATIONS = 1000;
    static constexpr int MAX_ID_CHARS = 64;
    static constexpr int MAX_NICKNAME_CHARS = 64;

    struct Invitation {
        QString from_user_id;
        QString room_id;
        QString map_name;
    };

    // A player others can find by nickname; a known id is updated.
    void add_player(const QString& user_id, const QString& nickname, bool online = false);
    void set_online(const QString& user_id, bool online);
    // Declares what a test starts from, as if the server had it already.
    void make_friends(const QString& a, const QString& b);
    void add_request(const QString& from, const QString& to);

    bool are_friends(const QString& a, const QString& b) const;
    bool has_request(const QString& from, const QString& to) const;
    const QList<Invitation>& invitations() const { return _invitations; }

    // Answers GET "/api/friends", POST "/api/friends/request", "/api/friends/respond" and
    // "/api/friends/invite-all", and DELETE "/api/friends/ID"; none for anything else. The caller
    // is the X-User-Id header, else the userId of the query or body.
    std::optional<PeerHttpReply> http_reply(const PeerHttpRequest& request);

private:
    struct Player {
        QString nickname;
        bool online = false;
    };
    using Link = std::pair<QString, QString>;

    PeerHttpReply lists(const QString& caller) const;
    PeerHttpReply request(const QString& caller, const QString& target);
    PeerHttpReply respond(const QString& caller, const QString& other, bool accept);
    PeerHttpReply remove(const QString& caller, const QString& other);
    PeerHttpReply invite(const QString& caller, const QString& room_id, const QString& map_name);
    static Link friendship(const QString& a, const QString& b);
    int links() const { return static_cast<int>(_friendships.size() + _requests.size()); }

    QMap<QString, Player> _players;  // user id -> player
    QSet<Link> _friendships;         // pairs in order, smaller id first
    QSet<Link> _requests;            // (from, to)
    QList<Invitation> _invitations;
};
