/*
 * Gives the sign-in screen static access to the session held by NetworkManager, with no state of
 * its own. Without a NetworkManager the getters return empty values and the writers do nothing.
 * Each sign-in method changes the session first and saves it afterwards, so the saved copy
 * contains the new provider.
 */
#include "signin/AuthPlayerState.h"

#include "engine/storage/ConfigFile.h"
#include "engine/storage/UserData.h"
#include "network/NetworkManager.h"

#include <QRandomGenerator>

namespace {

constexpr int GUEST_NUMBER_MIN = 10000;
constexpr int GUEST_NUMBER_END = 100000;  // exclusive: guest numbers run 10000..99999

}  // namespace

bool AuthPlayerState::resume_saved_session()
{
    NetworkManager* network = NetworkManager::get();
    return network && network->load_session();
}

QString AuthPlayerState::saved_nickname()
{
    ConfigFile config;
    // Whatever the reason for a failed load, the caller sees "", the same as for no saved name.
    if (config.load(UserData::path(QStringLiteral("settings.cfg"))) != ConfigFile::LoadResult::Ok) {
        return {};
    }
    return config.get_text(QStringLiteral("user"), QStringLiteral("nickname"));
}

QString AuthPlayerState::nickname()
{
    const NetworkManager* network = NetworkManager::get();
    return network ? network->nickname() : QString();
}

QString AuthPlayerState::auth_provider()
{
    const NetworkManager* network = NetworkManager::get();
    return network ? network->auth_provider() : QString();
}

void AuthPlayerState::sign_in_as_guest(const QString& nick)
{
    NetworkManager* network = NetworkManager::get();
    if (!network) {
        return;
    }
    network->set_player_id(QStringLiteral("guest_%1").arg(QRandomGenerator::global()->bounded(GUEST_NUMBER_MIN, GUEST_NUMBER_END)));
    // An id that already exists is kept, so signing in as a guest again changes the guest number
    // but not the user id.
    if (network->user_id().isEmpty()) {
        network->_init_device_user_id();
    }
    network->set_nickname_locally(nick);
    network->set_auth_provider(GUEST);
    // An address left from an earlier Google attempt does not belong to the guest.
    network->set_user_email({});
    // Saved before the server is told, so the local session does not depend on that request.
    network->save_session();
    network->set_nickname_http(nick);
}

void AuthPlayerState::adopt_phone_sign_in()
{
    NetworkManager* network = NetworkManager::get();
    if (!network) {
        return;
    }
    network->set_auth_provider(PHONE);
    // The phone account carries no e-mail, so an address from an earlier sign-in is cleared before
    // saving.
    network->set_user_email({});
    network->save_session();
}

void AuthPlayerState::save_google_sign_in()
{
    if (NetworkManager* network = NetworkManager::get()) {
        network->save_session();
    }
}

void AuthPlayerState::change_scene_safely(const QString& scene_path)
{
    if (NetworkManager* network = NetworkManager::get()) {
        network->change_scene_safely(scene_path);
    }
}
