#pragma once
// Shared pieces of the HTTP call tests: the per-test set-up against the peer server, what a
// callback received, waiting on real sockets, a port where nothing listens, and the player state
// as comparable text.

#include "network/NetworkManager.h"
#include "support/LogCapture.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class PeerServer;
struct PeerHttpRequest;
class TempUserData;

namespace HttpCallHarness {

// How long a test waits for the network before it gives up.
inline constexpr int WAIT_MS = 3000;
// A server that answers this late has, for the client, never answered.
inline constexpr int SILENT_MS = 10000;
// The time-outs of the calls that have one, shortened so that a test can see them fire.
inline constexpr int SHORT_TIME_OUT_MS = 150;

// The signed-in player of the tests. Characters that break a query string or a path unless they
// are percent-encoded.
inline const QString USER_ID = QStringLiteral("u1&x=2+%?#");
inline const QString PLAYER_ID = QStringLiteral("p_7");

// What one call's callback received: the value as text (compact JSON, the text, or the number).
struct Outcome {
    int calls = 0;
    bool ok = false;
    QString value;
    // The service's signals and this callback, in the order they happened.
    QStringList events;

    void record(bool result, const QString& text);
};

using Call = std::function<void(NetworkManager& nm, Outcome& outcome)>;

NetworkManager::JsonCallback json_into(Outcome& outcome);
NetworkManager::TextCallback text_into(Outcome& outcome);
NetworkManager::CountCallback count_into(Outcome& outcome);
NetworkManager::DoneCallback done_into(Outcome& outcome);

// Runs the event loop until the condition holds; false after WAIT_MS. Each reply wakes the loop,
// so a test waits only as long as the network takes.
bool wait_until(const std::function<bool()>& condition);

// A port on which nothing listens: connections are refused at once.
quint16 closed_port();

// Every call of the interface, with the arguments a screen would pass (the phone number, the
// code, the names with spaces and characters a path must encode).
namespace call {
inline void request_otp(NetworkManager& nm, Outcome& o) { nm.request_otp_http("+905551112233", json_into(o)); }
inline void verify_otp(NetworkManager& nm, Outcome& o) { nm.verify_otp_http("+905551112233", "0042", json_into(o)); }
inline void google_login(NetworkManager& nm, Outcome& o)
{
    nm.login_with_firebase_google("id.secret", "Tercih", json_into(o));
}
inline void google_login_no_name(NetworkManager& nm, Outcome& o)
{
    nm.login_with_firebase_google("id.secret", "", json_into(o));
}
inline void get_friends(NetworkManager& nm, Outcome& o) { nm.get_friends(json_into(o)); }
inline void send_friend_request(NetworkManager& nm, Outcome& o) { nm.send_friend_request("Buz Kral", text_into(o)); }
inline void accept_friend(NetworkManager& nm, Outcome& o) { nm.respond_friend_request("f9", true, text_into(o)); }
inline void decline_friend(NetworkManager& nm, Outcome& o) { nm.respond_friend_request("f9", false, text_into(o)); }
inline void remove_friend(NetworkManager& nm, Outcome& o) { nm.remove_friend("f/2?#%41 é", text_into(o)); }
inline void invite_friends(NetworkManager& nm, Outcome& o) { nm.invite_friends_to_game("room_1", "Buz Kalesi", text_into(o)); }
inline void profile(NetworkManager& nm, Outcome& o) { nm.fetch_user_profile(json_into(o)); }
inline void set_nickname(NetworkManager& nm, Outcome& o) { nm.set_nickname_http("Kar Tanesi ğ", done_into(o)); }
inline void register_token(NetworkManager& nm, Outcome&) { nm.register_fcm_token_http("secret-push-token"); }
inline void register_no_token(NetworkManager& nm, Outcome&) { nm.register_fcm_token_http(""); }
inline void rooms(NetworkManager& nm, Outcome& o) { nm.fetch_rooms_http(json_into(o)); }
inline void maps(NetworkManager& nm, Outcome& o) { nm.fetch_maps_http(json_into(o)); }
inline void notifications(NetworkManager& nm, Outcome& o) { nm.fetch_notifications_http(json_into(o)); }
inline void create_room(NetworkManager& nm, Outcome& o)
{
    nm.create_room_http("Oda 1", "Buz Kalesi", 8, 2, true, "AB12", json_into(o));
}
inline void room_by_code(NetworkManager& nm, Outcome& o) { nm.find_room_by_code_http("  AB#1  ", json_into(o)); }
inline void online_count(NetworkManager& nm, Outcome& o) { nm.fetch_online_count_http(count_into(o)); }
inline void cosmetics(NetworkManager& nm, Outcome& o) { nm.fetch_cosmetics_http(json_into(o)); }
inline void watch_ad(NetworkManager& nm, Outcome& o) { nm.watch_ad_cosmetic_http("hat_1", json_into(o)); }
inline void buy(NetworkManager& nm, Outcome& o) { nm.buy_cosmetic_with_coins_http("hat_2", json_into(o)); }
inline void claim_coins(NetworkManager& nm, Outcome& o) { nm.claim_ad_coins_http(3, count_into(o)); }
inline void balance(NetworkManager& nm, Outcome& o) { nm.fetch_user_balance_http(count_into(o)); }
inline void equip(NetworkManager& nm, Outcome& o) { nm.equip_cosmetic_http("hat_3", done_into(o)); }
}  // namespace call

QMap<QString, QString> state_of(const NetworkManager& nm);
// Checks the fields a row names ("user=u9 won=7"); values hold no spaces.
void compare_state(const NetworkManager& nm, const QString& expected);

bool session_is_active();

// A test class derives from it, calls set_up_http() in init() and tear_down_http() in cleanup():
// the stores, the console, the peer server and a NetworkManager pointed at it as USER_ID and
// PLAYER_ID, made anew for each test.
class Fixture {
public:
    Fixture();
    ~Fixture();
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

protected:
    // False when the folder or the server could not be had.
    [[nodiscard]] bool set_up_http();
    // Frees everything and checks that no console line held a secret: every secret in these tests
    // carries the word "secret".
    void tear_down_http();

    // Points the service at nothing (0) or at a host name that is not one (-1); else scripts the reply.
    void answer(const QString& method, const QString& path, int status, const QByteArray& body);
    // Waits until the server has a request on the path later than the sequence number, and returns it.
    const PeerHttpRequest* wait_for_request(const QString& path, int after_sequence = 0);
    int count_requests(const QString& path, int after_sequence = 0) const;

    std::unique_ptr<LogCapture> _console;
    std::unique_ptr<TempUserData> _user_data;
    std::unique_ptr<PeerServer> _server;
    std::unique_ptr<NetworkManager> _nm;
    Outcome _outcome;
};

}  // namespace HttpCallHarness

Q_DECLARE_METATYPE(HttpCallHarness::Call)
