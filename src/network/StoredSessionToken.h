#pragma once
// The session token as the credential store keeps it, with the round that pairs it with the
// session saved in settings.cfg.

#include <QString>

// The store is asked once at start-up and written only when the token changes (a sign-in, a
// logout), so saving the session in a frame never waits for a key store.
//
// Every change of the token gets a new random round, kept in the store beside the token and in
// settings.cfg beside the session. The round is written to the store before the token and to the
// settings after it, so a kill at any point between the writes leaves rounds that differ: a
// session is never resumed with a token from another sign-in.
class StoredSessionToken {
public:
    // The names in the credential store.
    static inline const QString TOKEN_KEY = QStringLiteral("jwt_token");
    static inline const QString ROUND_KEY = QStringLiteral("jwt_token_round");

    // Reads the token and its round from the store (start-up, before the first frame).
    void read();

    // The token the store holds ("" when none) and its round ("" for none or one saved by an
    // older version, which wrote no round).
    const QString& token() const { return _token; }
    const QString& round() const { return _round; }

    // Makes the store hold this token ("" removes it). Nothing is written when it holds it
    // already. On failure the token is taken as unknown ("") and the round becomes one that
    // nothing on disk carries, so the session saved next is not resumed with whatever the store
    // still holds; false is returned.
    bool keep(const QString& token);

private:
    QString _token;
    QString _round;
    bool _known = false;
};
