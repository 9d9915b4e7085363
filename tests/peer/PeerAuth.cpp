/*
 * Answers the sign-in calls of the peer server: a one-time code sent to a phone number, a Google
 * token, and the choice of a nickname. http_reply() picks the handler by path, and both ways of
 * signing in end in account_for() and signed_in(). Accounts are stored under a key, which is the
 * phone number, the e-mail address or a guest's own identifier, while _key_of_user leads from a
 * user identifier back to that key. The two maps have to grow together, or a nickname could not be
 * found or set.
 */
#include "peer/PeerAuth.h"

#include "engine/json/Json.h"
#include "engine/os/Log.h"

#include <QRandomGenerator>

namespace {

using JsonValue = nlohmann::ordered_json;

// Both limits count digits without the leading plus, so "+1234567" with its seven digits is
// refused.
constexpr int MIN_NUMBER_DIGITS = 8;   // calling code and national number together
constexpr int MAX_NUMBER_DIGITS = 18;

PeerHttpReply refused(int status, const char* message)
{
    return PeerHttpReply::json(status, JsonValue{{"success", false}, {"message", message}});
}

// "+" followed by digits only.
bool is_full_number(const QString& phone)
{
    if (!phone.startsWith(u'+') || phone.size() - 1 < MIN_NUMBER_DIGITS || phone.size() - 1 > MAX_NUMBER_DIGITS) {
        return false;
    }
    for (qsizetype i = 1; i < phone.size(); ++i) {
        // Compared with the plain digits, as QChar::isDigit() would also accept digits of other
        // scripts.
        if (phone[i] < u'0' || phone[i] > u'9') {
            return false;
        }
    }
    return true;
}

QString random_digits(int count)
{
    QString digits;
    for (int i = 0; i < count; ++i) {
        // bounded(10) gives 0 to 9. The code is built as text, so leading zeros are kept.
        digits += QChar(u'0' + QRandomGenerator::global()->bounded(10));
    }
    return digits;
}

}  // namespace

PeerAuth::PeerAuth() = default;

std::optional<PeerHttpReply> PeerAuth::http_reply(const PeerHttpRequest& request)
{
    if (request.method != QLatin1String("POST")) {
        // No value means that the request is not meant for this class. A refusal is different: it
        // is a full reply with its own status.
        return std::nullopt;
    }
    if (request.path == QLatin1String("/api/auth/request-otp")) {
        return request_otp(request);
    }
    if (request.path == QLatin1String("/api/auth/verify-otp")) {
        return verify_otp(request);
    }
    if (request.path == QLatin1String("/api/auth/firebase-login")) {
        return google_login(request);
    }
    if (request.path == QLatin1String("/api/auth/set-nickname")) {
        return set_nickname(request);
    }
    return std::nullopt;
}

QString PeerAuth::code_for(const QString& phone) const
{
    // Empty when no code is waiting for this number.
    return _codes.value(phone);
}

void PeerAuth::add_google_account(const QString& id_token, const QString& email)
{
    // Signing in only reads this map, so a token added once can be used repeatedly.
    _google_tokens.insert(id_token, email);
}

QString PeerAuth::nickname_of(const QString& user_id) const
{
    const auto key = _key_of_user.constFind(user_id);
    return key == _key_of_user.constEnd() ? QString() : _accounts.value(*key).nickname;
}

PeerHttpReply PeerAuth::request_otp(const PeerHttpRequest& request)
{
    const QString phone = Json::get_text(request.json(), "phoneNumber");
    if (!is_full_number(phone)) {
        return refused(400, "Geçersiz telefon numarası");
    }
    // The limit holds back new numbers only. A number already waiting may ask again even when the
    // map is full, since its entry is replaced and not added.
    if (!_codes.contains(phone) && _codes.size() >= MAX_PENDING_CODES) {
        return refused(429, "Çok fazla bekleyen kod");
    }
    const QString code = random_digits(CODE_DIGITS);
    // Replaces an earlier code for the same number, which stops working from here on.
    _codes.insert(phone, code);
    // No SMS leaves this server: whoever plays on this machine reads the code here.
    Log::print(QStringLiteral("[PeerAuth] one-time code for %1: %2").arg(phone, code));
    return PeerHttpReply::json(200, JsonValue{{"success", true}, {"message", "Kod gönderildi"}});
}

PeerHttpReply PeerAuth::verify_otp(const PeerHttpRequest& request)
{
    const JsonValue body = request.json();
    const QString phone = Json::get_text(body, "phoneNumber");
    const QString code = Json::get_text(body, "code");
    const auto waiting = _codes.constFind(phone);
    // The end check has to come first, because the iterator is read in the last comparison. An
    // unknown number and a wrong code get the same answer.
    if (waiting == _codes.constEnd() || code.isEmpty() || *waiting != code) {
        return refused(401, "Kod hatalı veya süresi dolmuş");
    }
    // The account is settled before the code is used up. When no more accounts fit, the code stays
    // valid for another try.
    Account* account = account_for(phone);
    if (!account) {
        return refused(503, "Hesap sınırına ulaşıldı");
    }
    // A code works once.
    _codes.remove(phone);
    return PeerHttpReply::json(200, signed_in(*account));
}

PeerHttpReply PeerAuth::google_login(const PeerHttpRequest& request)
{
    const JsonValue body = request.json();
    const auto email = _google_tokens.constFind(Json::get_text(body, "idToken"));
    if (email == _google_tokens.constEnd()) {
        return refused(401, "Google kimliği doğrulanamadı");
    }
    Account* account = account_for(*email);
    if (!account) {
        return refused(503, "Hesap sınırına ulaşıldı");
    }
    // The preferred name fills an empty nickname only, so a later sign-in does not undo a name the
    // player has chosen. A name that is too long is cut here, whereas set_nickname() refuses it.
    if (account->nickname.isEmpty()) {
        account->nickname = Json::get_text(body, "preferredNickname").left(MAX_NICKNAME_CHARS);
    }
    JsonValue reply = signed_in(*account);
    reply["email"] = Json::from_qstring(*email);
    return PeerHttpReply::json(200, reply);
}

PeerHttpReply PeerAuth::set_nickname(const PeerHttpRequest& request)
{
    const QString user_id = request.query.queryItemValue(QStringLiteral("userId"), QUrl::FullyDecoded);
    // Trimmed before the checks, so a name made of blanks counts as empty.
    const QString nickname = Json::get_text(request.json(), "nickname").trimmed();
    if (user_id.isEmpty() || nickname.isEmpty() || nickname.size() > MAX_NICKNAME_CHARS) {
        return refused(400, "Geçersiz kullanıcı adı");
    }
    // A device identifier the server has not seen yet names a guest's account.
    if (!_key_of_user.contains(user_id)) {
        if (_accounts.size() >= MAX_ACCOUNTS) {
            return refused(503, "Hesap sınırına ulaşıldı");
        }
        // A guest's identifier serves as the key as well, so it is entered in both maps and leads
        // to itself.
        _accounts.insert(user_id, Account{user_id, {}, 0, 0});
        _key_of_user.insert(user_id, user_id);
    }
    // Goes through the key, because an account opened by phone has an identifier such as "u_1" but
    // is stored under its number.
    _accounts[_key_of_user.value(user_id)].nickname = nickname;
    return PeerHttpReply::json(200, JsonValue{{"success", true}});
}

PeerAuth::Account* PeerAuth::account_for(const QString& key)
{
    auto found = _accounts.find(key);
    if (found != _accounts.end()) {
        return &*found;
    }
    // Checked after the lookup, so known players can still sign in when the limit is reached.
    // Callers have to expect null for a new key.
    if (_accounts.size() >= MAX_ACCOUNTS) {
        return nullptr;
    }
    const QString user_id = QStringLiteral("u_%1").arg(_next_user++);
    _key_of_user.insert(user_id, key);
    // The pointer leads into the container, so it is to be used before another account is
    // inserted.
    return &*_accounts.insert(key, Account{user_id, {}, 0, 0});
}

JsonValue PeerAuth::signed_in(const Account& account)
{
    // The level rises by one for every five wins, with the remainder dropped: 4 wins give level 1,
    // 5 give 2 and 12 give 3.
    return JsonValue{{"success", true},
                     {"token", Json::from_qstring(QStringLiteral("peer-token-") + random_digits(16))},
                     {"userId", Json::from_qstring(account.user_id)},
                     {"nickname", Json::from_qstring(account.nickname)},
                     {"matchesPlayed", account.matches_played},
                     {"matchesWon", account.matches_won},
                     {"level", 1 + account.matches_won / 5}};
}
