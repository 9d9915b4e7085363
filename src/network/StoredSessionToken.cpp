#include "network/StoredSessionToken.h"

#include "engine/os/Log.h"
#include "engine/storage/CredentialStore.h"

#include <QRandomGenerator>

#include <array>

namespace {

QString new_round()
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words.data()), 16).toHex());
}

}  // namespace

void StoredSessionToken::read()
{
    CredentialStore& store = CredentialStore::instance();
    _token = store.read(TOKEN_KEY).value_or(QString());
    _round = _token.isEmpty() ? QString() : store.read(ROUND_KEY).value_or(QString());
    _known = true;
}

bool StoredSessionToken::keep(const QString& token)
{
    if (_known && token == _token) {
        return true;
    }
    CredentialStore& store = CredentialStore::instance();
    const QString round = token.isEmpty() ? QString() : new_round();
    // The round first: until the token is written as well, the store's round matches no session.
    const bool round_kept = round.isEmpty() ? store.remove(ROUND_KEY) : store.write(ROUND_KEY, round);
    const bool token_kept = round_kept && (token.isEmpty() ? store.remove(TOKEN_KEY) : store.write(TOKEN_KEY, token));
    if (!token_kept) {
        Log::warning(token.isEmpty()
                         ? QStringLiteral("[NetworkManager] The session token could not be erased from the credential store.")
                         : QStringLiteral("[NetworkManager] The session token could not be kept in the credential store."));
        // What the store holds now is not known: no session is paired with it, in this run or
        // the next (its round is one that nothing else carries).
        _known = false;
        _token.clear();
        _round = new_round();
        return false;
    }
    _token = token;
    _round = round;
    _known = true;
    return true;
}
