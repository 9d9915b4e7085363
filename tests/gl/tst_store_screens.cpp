// The store, the wardrobe and a match with items worn, on screen: a player buys and wears an item,
// joins a match, and a second client (store_watcher, its own process) in the same match sees it
// on that player's character. Screenshots land in the working folder (build/default/tests/gl).

#include "ClientApp.h"
#include "ads/AdManager.h"
#include "analytics/AnalyticsManager.h"
#include "arena/ArenaGame.h"
#include "arena/ArenaHud.h"
#include "engine/SceneTree.h"
#include "engine/layout/NodePath.h"
#include "engine/os/Log.h"
#include "engine/os/OsServices.h"
#include "engine/storage/CredentialStore.h"
#include "engine/storage/MemoryCredentialStore.h"
#include "lobby/MainMenu.h"
#include "lobby/MapSelectModal.h"
#include "lobby/MatchPrepModal.h"
#include "lobby/MatchmakingModal.h"
#include "lobby/RoomCard.h"
#include "lobby/RoomList.h"
#include "lobby/store/CosmeticIconCache.h"
#include "lobby/store/PrepWardrobe.h"
#include "lobby/store/StoreButtons.h"
#include "lobby/store/StoreCatalogue.h"
#include "lobby/store/StoreItemCard.h"
#include "lobby/store/StorePage.h"
#include "peer/PeerProfiles.h"
#include "peer/PeerStore.h"
#include "engine/render3d/Node3D.h"
#include <QFile>
#include <QDir>
#include <QProcess>
#include "peer/PeerRoom.h"
#include "arena/ArenaGame.h"
#include "network/NetworkManager.h"
#include "peer/PeerGame.h"
#include "peer/PeerRoom.h"
#include "peer/PeerServer.h"
#include "signin/AuthScreen.h"
#include "support/TempUserData.h"
#include "support/ScreenDriver.h"
#include "ui/ButtonCaption.h"
#include "ui/LocaleManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QScrollArea>
#include <QNetworkProxy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

constexpr double FRAME = 1.0 / 60.0;
constexpr int WAIT_MS = 8000;
const QString AUTH = QStringLiteral("scenes/AuthScreen");
const QString LOBBY = QStringLiteral("scenes/MainMenu");
const QString ARENA = QStringLiteral("scenes/ArenaGame");

void quiet_log(const QString&, bool) {}

}  // namespace

class TestStoreScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bought_and_worn_item_is_seen_by_a_second_client();

private:
    QWidget* window() const { return _tree->window(); }
    // Delivers socket traffic and runs one frame of the client and of the peer server at a time.
    bool play_until(const std::function<bool()>& done, int max_ms = WAIT_MS);
    void play_seconds(double seconds);
    bool click(QWidget* widget);
    void sign_in_as_guest();
    MainMenu* lobby() const { return qobject_cast<MainMenu*>(_tree->current_scene()); }
    void open_store();
    MatchPrepModal* open_preparation();
    StorePage* store() const { return lobby()->store_page(); }
    QAbstractButton* card_button(const QString& item_id, const QString& name) const;
    QString card_text(const QString& item_id, const QString& name) const;
    int requests_to(const QString& path) const;

    std::unique_ptr<TempUserData> _user_data;
    std::unique_ptr<SceneTree> _tree;
    std::unique_ptr<PeerServer> _server;
    std::unique_ptr<NetworkManager> _nm;
    std::unique_ptr<LocaleManager> _locale;
    std::unique_ptr<AnalyticsManager> _analytics;
    std::unique_ptr<AdManager> _ads;
};

void TestStoreScreens::initTestCase()
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    Log::set_sink(quiet_log);
    ClientApp::register_component_makers();
}

void TestStoreScreens::init()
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

void TestStoreScreens::cleanup()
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

bool TestStoreScreens::play_until(const std::function<bool()>& done, int max_ms)
{
    return ScreenDriver::play_until(*_tree, _server.get(), done, max_ms, FRAME);
}

void TestStoreScreens::play_seconds(double seconds)
{
    int frames = int(seconds / FRAME);
    play_until([&frames] { return frames-- <= 0; }, 60000);
}

bool TestStoreScreens::click(QWidget* widget)
{
    return ScreenDriver::click_scrolled_into_view(window(), widget);
}

void TestStoreScreens::sign_in_as_guest()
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

void TestStoreScreens::open_store()
{
    QVERIFY(click(lobby()->node(QStringLiteral("BodyContainer/MainVBox/TabNavBar/TabStoreBtn"))));
    QCOMPARE(lobby()->current_tab(), 2);
    // The server's list replaces the built-in rows.
    QVERIFY(play_until([this] { return store()->card(QString::fromLatin1(PeerStore::TOP_HAT_ID)) != nullptr; }));
    play_seconds(0.2);
}

MatchPrepModal* TestStoreScreens::open_preparation()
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

QAbstractButton* TestStoreScreens::card_button(const QString& item_id, const QString& name) const
{
    StoreItemCard* card = store()->card(item_id);
    return card ? card->button(name) : nullptr;
}

QString TestStoreScreens::card_text(const QString& item_id, const QString& name) const
{
    QAbstractButton* button = card_button(item_id, name);
    QLabel* label = button ? StoreButtons::label_of(button) : nullptr;
    return label ? label->text() : QString();
}

int TestStoreScreens::requests_to(const QString& path) const
{
    int n = 0;
    for (const PeerHttpRequest& request : _server->received_requests()) {
        n += request.path == path ? 1 : 0;
    }
    return n;
}

void TestStoreScreens::bought_and_worn_item_is_seen_by_a_second_client()
{
    sign_in_as_guest();
    // The player holds 300 coins on the server.
    PeerProfiles::of(*_server)->profile(_nm->user_id()).coins = 300;
    _nm->fetch_user_balance_http();
    QVERIFY(play_until([this] { return _nm->user_coins() == 300; }));
    open_store();
    const QString hat = QStringLiteral("hat_pirate_captain");
    QVERIFY(play_until([this] {
        for (StoreItemCard* card : store()->cards()) {
            if (!card->picture()->property("has_icon").toBool()) {
                return false;
            }
        }
        return true;
    }));
    // Bought with coins, then worn.
    QVERIFY(click(card_button(hat, QStringLiteral("CoinButton"))));
    QVERIFY(play_until([this, hat] { return card_button(hat, QStringLiteral("PutOnButton")) != nullptr; }));
    QCOMPARE(_nm->user_coins(), 300 - 180);
    QVERIFY(click(card_button(hat, QStringLiteral("PutOnButton"))));
    QVERIFY(play_until([this, hat] { return card_button(hat, QStringLiteral("TakeOffButton")) != nullptr; }));
    QCOMPARE(_server->store()->equipped_in(_nm->user_id(), QStringLiteral("head")), hat);
    QVERIFY(store()->char_node()->find_child(QStringLiteral("VisualRoot/Cosmetic_head")));
    play_seconds(0.5);
    QVERIFY(window()->grab().toImage().save(QDir::current().filePath(QStringLiteral("store_worn_tr.png"))));

    // The wardrobe shows the same records: the hat worn, the rest to buy or unlock.
    QVERIFY(click(lobby()->node(QStringLiteral("BodyContainer/MainVBox/TabNavBar/TabLobbyBtn"))));
    play_seconds(0.2);
    MatchPrepModal* prep = open_preparation();
    QVERIFY(prep);
    auto* wardrobe = prep->findChild<PrepWardrobe*>();
    QVERIFY(wardrobe);
    QVERIFY(wardrobe->card(hat)->findChild<QAbstractButton*>(QStringLiteral("TakeOffButton")));
    QVERIFY(prep->char_node()->find_child(QStringLiteral("VisualRoot/Cosmetic_head")));
    play_seconds(0.5);
    QVERIFY(window()->grab().toImage().save(QDir::current().filePath(QStringLiteral("wardrobe_tr.png"))));
    QVERIFY(click(prep->back_button()));
    play_seconds(0.3);
    QVERIFY(click(lobby()->map_select_modal()->close_button()));
    play_seconds(0.3);

    // Into the match by the standing room's card.
    QVERIFY(click(lobby()->node(QStringLiteral("BodyContainer/MainVBox/TabNavBar/TabLobbyBtn"))));
    play_seconds(0.3);
    RoomCard* card = nullptr;
    for (RoomCard* c : lobby()->room_list()->cards()) {
        if (c->room_id() == QLatin1String(PeerGame::DEFAULT_ROOM_ID)) {
            card = c;
        }
    }
    QVERIFY(card);
    QVERIFY(click(card->penguin_button()));
    QVERIFY(play_until([this] { return _tree->current_scene_path() == ARENA; }));
    const QString me = _nm->player_id();
    QVERIFY(play_until([this, me] {
        const PeerRoom* room = _server->game()->room(QString::fromLatin1(PeerGame::DEFAULT_ROOM_ID));
        return room && room->match().find(me);
    }));

    // The second client, in its own process, joins the same room.
    QProcess watcher;
    watcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString watcher_shot = QDir::current().filePath(QStringLiteral("match_seen_by_second_client.png"));
    QFile::remove(watcher_shot);
    watcher.start(QCoreApplication::applicationDirPath() + QStringLiteral("/store_watcher"),
                  {QStringLiteral("--port"), QString::number(_server->port()), QStringLiteral("--room"),
                   QString::fromLatin1(PeerGame::DEFAULT_ROOM_ID), QStringLiteral("--watch"), me,
                   QStringLiteral("--shot"), watcher_shot});
    QVERIFY(watcher.waitForStarted(5000));
    QVERIFY(play_until([&watcher] { return watcher.state() == QProcess::NotRunning; }, 60000));
    const QString said = QString::fromUtf8(watcher.readAllStandardOutput());
    QCOMPARE(watcher.exitCode(), 0);
    // The pirate hat: a crown and a brim.
    QVERIFY2(said.contains(QStringLiteral("SEEN %1 Cosmetic_head 2").arg(me)), qPrintable(said));
    QVERIFY(QFile::exists(watcher_shot));

    // And the player sees it on their own character.
    auto* arena = qobject_cast<ArenaGame*>(_tree->current_scene());
    QVERIFY(arena);
    play_seconds(0.5);
    QVERIFY(window()->grab().toImage().save(QDir::current().filePath(QStringLiteral("match_worn_own_view.png"))));
}

QTEST_MAIN(TestStoreScreens)
#include "tst_store_screens.moc"
