#include "support/StoreFixture.h"

#include "ClientApp.h"
#include "ads/AdManager.h"
#include "analytics/AnalyticsManager.h"
#include "arena/ArenaGame.h"
#include "engine/SceneTree.h"
#include "engine/layout/NodePath.h"
#include "engine/os/Log.h"
#include "engine/os/OsServices.h"
#include "engine/storage/CredentialStore.h"
#include "engine/storage/MemoryCredentialStore.h"
#include "lobby/MainMenu.h"
#include "lobby/MapSelectModal.h"
#include "lobby/MatchPrepModal.h"
#include "lobby/RoomCard.h"
#include "lobby/RoomList.h"
#include "lobby/store/StoreButtons.h"
#include "lobby/store/StoreItemCard.h"
#include "lobby/store/StorePage.h"
#include "network/NetworkManager.h"
#include "peer/PeerGameOptions.h"
#include "peer/PeerServer.h"
#include "peer/PeerStore.h"
#include "signin/AuthScreen.h"
#include "support/ScreenDriver.h"
#include "support/TempUserData.h"
#include "ui/LocaleManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QNetworkProxy>
#include <QTest>

namespace {

const QString AUTH = QStringLiteral("scenes/AuthScreen");
const QString LOBBY = QStringLiteral("scenes/MainMenu");
const QString ARENA = QStringLiteral("scenes/ArenaGame");

void quiet_log(const QString&, bool) {}

}  // namespace

StoreFixture::StoreFixture() = default;
StoreFixture::~StoreFixture() = default;

QWidget* StoreFixture::window() const
{
    return _tree->window();
}

MainMenu* StoreFixture::lobby() const
{
    return qobject_cast<MainMenu*>(_tree->current_scene());
}

StorePage* StoreFixture::store() const
{
    return lobby()->store_page();
}

void StoreFixture::set_up_once()
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    Log::set_sink(quiet_log);
    ClientApp::register_component_makers();
}

void StoreFixture::set_up()
{
    CredentialStore::set_instance_for_tests(std::make_unique<MemoryCredentialStore>());
    _user_data = std::make_unique<TempUserData>();
    QVERIFY(_user_data->is_valid());
    OsServices::set_device_locale_for_tests(QStringLiteral("tr_TR"));
    _tree = std::make_unique<SceneTree>(SceneTree::ClockMode::Manual);
    _server = std::make_unique<PeerServer>();
    QVERIFY(_server->listen());
    PeerGameOptions options;
    options.matchmaking_seconds = 3.0;
    _server->enable_game(options);
    _server->enable_auth();
    _server->enable_store();

    _nm = std::make_unique<NetworkManager>();
    _nm->set_server_host(QStringLiteral("127.0.0.1"));
    _nm->set_server_ws_port(_server->port());
    _nm->set_server_http_port(_server->port());
    _nm->set_server_files_port(_server->port());
    LocaleManager::Settings settings;
    settings.country_lookup_base_url.clear();
    _locale = std::make_unique<LocaleManager>(settings);
    AnalyticsManager::Settings desktop;
    desktop.look_for_bridge = false;
    _analytics = std::make_unique<AnalyticsManager>(desktop);
    _ads = std::make_unique<AdManager>();

    _tree->register_scene(AUTH, [] { return new AuthScreen(); });
    _tree->register_scene(LOBBY, [] { return new MainMenu(); });
    _tree->register_scene(ARENA, [] { return new ArenaGame(); });
    window()->show();
    QApplication::setActiveWindow(window());
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void StoreFixture::tear_down()
{
    _tree.reset();
    _ads.reset();
    _analytics.reset();
    _locale.reset();
    _nm.reset();
    _server.reset();
    _user_data.reset();
    OsServices::set_device_locale_for_tests(std::nullopt);
    CredentialStore::set_instance_for_tests(nullptr);
}

bool StoreFixture::play_until(const std::function<bool()>& done, int max_ms)
{
    return ScreenDriver::play_until(*_tree, _server.get(), done, max_ms, FRAME);
}

void StoreFixture::play_seconds(double seconds)
{
    ScreenDriver::play_seconds(*_tree, _server.get(), seconds, FRAME);
}

bool StoreFixture::click(QWidget* widget)
{
    return ScreenDriver::click_scrolled_into_view(window(), widget);
}

void StoreFixture::sign_in_as_guest()
{
    QVERIFY(_tree->change_scene_to_file(AUTH));
    _tree->advance(FRAME);
    QWidget* screen = _tree->current_scene();
    QVERIFY(screen);
    QVERIFY(click(NodePath::find_by_name<QWidget>(screen, QStringLiteral("GuestLoginButton"))));
    QVERIFY(play_until([this] { return lobby() != nullptr; }));
    // The room list from the peer server is shown.
    QVERIFY(play_until([this] { return lobby()->room_list() && !lobby()->room_list()->cards().isEmpty(); }));
    // The scene change guard of the sign-in has run out.
    play_seconds(0.5);
}

void StoreFixture::open_store()
{
    QVERIFY(click(lobby()->node(QStringLiteral("BodyContainer/MainVBox/TabNavBar/TabStoreBtn"))));
    QCOMPARE(lobby()->current_tab(), 2);
    // The server's list replaces the built-in rows.
    QVERIFY(play_until([this] { return store()->card(QString::fromLatin1(PeerStore::TOP_HAT_ID)) != nullptr; }));
    play_seconds(0.2);
}

MatchPrepModal* StoreFixture::open_preparation()
{
    if (!click(lobby()->node(QStringLiteral("BodyContainer/MainVBox/TabNavBar/ActionButtons/QuickPlayButton")))) {
        return nullptr;
    }
    play_seconds(0.3);
    MapSelectModal* select = lobby()->map_select_modal();
    if (!select || !click(select->select_button(QStringLiteral("Dazudoziz Arena")))) {
        return nullptr;
    }
    play_seconds(0.4);
    return lobby()->match_prep_modal();
}

QAbstractButton* StoreFixture::card_button(const QString& item_id, const QString& name) const
{
    StoreItemCard* card = store()->card(item_id);
    return card ? card->button(name) : nullptr;
}

QString StoreFixture::card_text(const QString& item_id, const QString& name) const
{
    QAbstractButton* button = card_button(item_id, name);
    QLabel* label = button ? StoreButtons::label_of(button) : nullptr;
    return label ? label->text() : QString();
}

int StoreFixture::requests_to(const QString& path) const
{
    int n = 0;
    for (const PeerHttpRequest& request : _server->received_requests()) {
        n += request.path == path ? 1 : 0;
    }
    return n;
}
