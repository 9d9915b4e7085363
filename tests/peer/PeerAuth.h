#pragma once
// The peer server's sign-in calls: one-time codes by phone (printed to its console, since no SMS
// is sent), the Google identity check against the accounts a test declares, and nickname changes.

#include "peer/PeerHttpReply.h"
#include "peer/PeerHttpRequest.h"

#include <QHash>
#include <QString>

#include <optional>

class PeerAuth {
public:
    // Bounds on what callers can make the server hold.
    static constexpr int MAX_PENDING_CODES = 1000;
    static constexpr int MAX_ACCOUNTS = 10000;
    static constexpr int MAX_NICKNAME_CHARS = 64;
    static constexpr int CODE_DIGITS = 6;

    PeerAuth();

    // Answers POST "/api/auth/request-otp", "/api/auth/verify-otp", "/api/auth/firebase-login"
    // and "/api/auth/set-nickname"; none for anything else.
    std::optional<PeerHttpReply> http_reply(const PeerHttpRequest& request);

    // The code last sent to a full number ("+905551234567"), "" when none is waiting.
    QString code_for(const QString& phone) const;
    // An identity token the Google check accepts, and the account it stands for.
    void add_google_account(const QString& id_token, const QString& email);
    // The name an account holds ("" when unknown or unnamed).
    QString nickname_of(const QString& user_id) const;

private:
    struct Account {
        QString user_id;
        QString nickname;
        int matches_played = 0;
        int matches_won = 0;
    };

    PeerHttpReply request_otp(const PeerHttpRequest& request);
    PeerHttpReply verify_otp(const PeerHttpRequest& request);
    PeerHttpReply google_login(const PeerHttpRequest& request);
    PeerHttpReply set_nickname(const PeerHttpRequest& request);
    // The account known by this key (a phone number or a Google address), made on first use;
    // nullptr once MAX_ACCOUNTS exist.
    Account* account_for(const QString& key);
    nlohmann::ordered_json signed_in(const Account& account);

    QHash<QString, QString> _codes;          // full number -> waiting code
    QHash<QString, QString> _google_tokens;  // identity token -> address
    QHash<QString, Account> _accounts;       // phone or address -> account
    QHash<QString, QString> _key_of_user;    // user id -> phone or address
    int _next_user = 1;
};
