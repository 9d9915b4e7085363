// Screenshots of the lobby header and the open profile menu in both languages, with a profile,
// coins and unread notifications from the peer server.

#include "ClientApp.h"
#include "ads/AdManager.h"
#include "engine/SceneTree.h"
#include "engine/os/OsServices.h"
#include "engine/storage/CredentialStore.h"
#include "engine/storage/MemoryCredentialStore.h"
#include "lobby/LobbyHeader.h"
#include "lobby/MainMenu.h"
#include "lobby/ProfileMenu.h"
#include "network/NetworkManager.h"
#include "notifications/NotificationManager.h"
#include "notifications/NotificationToast.h"
#include "peer/PeerProfiles.h"
#include "peer/PeerServer.h"
#include "support/ScreenDriver.h"
#include "support/TempUserData.h"
#include "ui/LocaleManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QNetworkProxy>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// Runs a whole client against an in-process peer server, once per language, and saves the window
// at two moments. The profile is filled on the server first, then the lobby is opened and stepped
// by hand until its labels show that data. Only then are notifications pushed, their toasts closed
// and the pictures taken. The scene tree's clock is manual, so the test itself has to advance it
// while it also lets network events through.
constexpr double FRAME = 1.0 / 60.0;

}  // namespace

class TestLobbyHeaderScreenshots : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void header_and_profile_menu_data();
    void header_and_profile_menu();
};

void TestLobbyHeaderScreenshots::initTestCase()
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    ClientApp::register_component_makers();
}

void TestLobbyHeaderScreenshots::header_and_profile_menu_data()
{
    QTest::addColumn<QString>("lang");
    QTest::newRow("Turkish") << "tr";
    QTest::newRow("English") << "en";
}

void TestLobbyHeaderScreenshots::header_and_profile_menu()
{
    QFETCH(QString, lang);
    CredentialStore::set_instance_for_tests(std::make_unique<MemoryCredentialStore>());
    TempUserData user_data;
    OsServices::set_device_locale_for_tests(QStringLiteral("tr_TR"));
    {
        SceneTree tree(SceneTree::ClockMode::Manual);
        PeerServer server;
        QVERIFY(server.listen());
        server.enable_game();
        server.enable_auth();
        NetworkManager nm;
        nm.set_server_host(QStringLiteral("127.0.0.1"));
        nm.set_server_ws_port(server.port());
        nm.set_server_http_port(server.port());
        nm.set_nickname_locally(QStringLiteral("Kutup_Avcısı_Ayaz"));
        // A reference into the server's own data, so the assignments below change what it holds.
        // It is keyed by the client's user id and filled before the lobby exists.
        PeerProfiles::Profile& held = PeerProfiles::of(server)->profile(nm.user_id());
        held.matches_played = 12;
        held.matches_won = 7;
        held.coins = 345;
        AdManager ads(AdUnitIds::test_ids());
        LocaleManager::Settings settings;
        settings.country_lookup_base_url.clear();
        LocaleManager locale(settings);
        locale.set_language(lang);
        NotificationManager notifications;
        tree.register_scene(QStringLiteral("scenes/MainMenu"), [] { return new MainMenu(); });
        tree.window()->resize(1280, 720);
        tree.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(tree.window()));
        tree.change_scene_to_file(QStringLiteral("scenes/MainMenu"));
        tree.advance(FRAME);
        auto* lobby = qobject_cast<MainMenu*>(tree.current_scene());
        QVERIFY(lobby);
        // Tests the condition before each frame and once more on return, so a condition with side
        // effects runs again after it has succeeded. The limit is 20 seconds of real time because
        // replies arrive over real sockets, however many frames have been stepped.
        const auto play_until = [&tree](const std::function<bool()>& done) {
            QElapsedTimer wall;
            wall.start();
            while (!done() && wall.elapsed() < 20000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                tree.advance(FRAME);
            }
            return done();
        };
        // A failed check in here returns from the lambda only; the test is marked failed but
        // carries on. The Turkish row's first picture is lobby_header_tr.png.
        const auto shoot = [&tree, &lang](const char* what) {
            QApplication::processEvents();
            const QImage shot = tree.window()->grab().toImage();
            QVERIFY(!shot.isNull());
            QVERIFY(shot.save(QDir::current().filePath(QStringLiteral("lobby_%1_%2.png").arg(QLatin1String(what), lang))));
        };
        LobbyHeader* header = lobby->header();
        // Being connected is part of the condition because the pushes that follow need a client to
        // receive them.
        QVERIFY(play_until([&] { return header->coin_label()->text() == QLatin1String("345") && nm.is_connected_to_server()
                                        && header->level_label()->text() == QLatin1String("LVL 2"); }));
        for (int i = 1; i <= 3; ++i) {
            server.push_all(QStringLiteral(R"({"type":"notification","id":"shot_%1","category":"system"})").arg(i).toUtf8());
        }
        QVERIFY(play_until([&] { return notifications.get_unread_count() == 3; }));
        // The toasts of the pushes are closed as a player would, with their close button.
        QVERIFY(play_until([&] {
            // The toast is fetched anew on each pass and its state read again after the click, so
            // the wait ends only when none is showing.
            NotificationToast* toast = notifications.toast();
            if (toast && toast->is_toast_showing()) {
                ScreenDriver::click_on_screen(tree.window(), toast->close_button());
            }
            return !toast || !toast->is_toast_showing();
        }));
        // Used as a frame counter: 20 passes return false and advance one frame each, a third of a
        // second in all. The next pass sees 0 and ends the wait; the final check sees -1, which
        // still counts as done.
        int frames = 20;
        play_until([&frames] { return frames-- <= 0; });
        shoot("header");

        QVERIFY(ScreenDriver::click_on_screen(tree.window(), header->profile_card()));
        QVERIFY(header->menu() && header->menu()->isVisible());
        frames = 10;
        play_until([&frames] { return frames-- <= 0; });
        shoot("profile_menu");
    }
    OsServices::set_device_locale_for_tests(std::nullopt);
    CredentialStore::set_instance_for_tests(nullptr);
}

QTEST_MAIN(TestLobbyHeaderScreenshots)
#include "tst_lobby_header_screenshots.moc"
