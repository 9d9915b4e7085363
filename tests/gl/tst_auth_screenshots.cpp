// The sign-in screen in both languages and the help window, drawn on a real display and kept as
// screenshots (auth_screen_tr.png, auth_screen_en.png, help_legal_tr.png) in the test's folder.

#include "analytics/AnalyticsManager.h"
#include "engine/SceneTree.h"
#include "engine/layout/NodePath.h"
#include "network/NetworkManager.h"
#include "peer/PeerServer.h"
#include "signin/AuthScreen.h"
#include "support/ClientFixture.h"
#include "support/FramePump.h"
#include "ui/HelpLegalModal.h"
#include "ui/LocaleManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QSet>
#include <QTest>

#include <memory>

namespace {

// How many colours a coarse grid of the picture holds: a drawn screen has many.
int colour_count(const QImage& shot)
{
    // Takes every fifth pixel in both directions, so a 1280 by 720 picture gives 256 by 144
    // samples. A picture of one flat colour counts 1 and a null one 0, both far below the 40 the
    // test asks for.
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 5) {
        for (int x = 0; x < shot.width(); x += 5) {
            colours.insert(shot.pixel(x, y));
        }
    }
    return int(colours.size());
}

}  // namespace

// The fixture supplies the scene tree, the peer server and the locale that the test reaches
// through its underscored members, and they exist only after set_up_client has succeeded.
class TestAuthScreenshots : public QObject, protected ClientFixture {
    Q_OBJECT

private slots:
    // Qt Test runs this after the test function even when a check in it has failed, so the client
    // is taken down either way.
    void cleanup() { tear_down_client(); }

    void sign_in_screen_and_help_window_are_drawn()
    {
        // The device locale is Turkish, so the first picture needs no language switch.
        QVERIFY(set_up_client({.device_locale = QStringLiteral("tr_TR"), .player_id = {}, .nickname = {}}));
        {
            SceneTree& tree = *_tree;
            _server->enable_game();
            LocaleManager& locale = *_locale;
            AnalyticsManager::Settings desktop;
            desktop.look_for_bridge = false;
            AnalyticsManager analytics(desktop);

            // The path must be registered before the scene change below can build the screen from
            // it.
            tree.register_scene(QStringLiteral("scenes/AuthScreen"), [] { return new AuthScreen(); });
            QVERIFY(tree.change_scene_to_file(QStringLiteral("scenes/AuthScreen")));
            tree.window()->show();
            QVERIFY(QTest::qWaitForWindowExposed(tree.window()));
            tree.advance_frames(2);
            auto* screen = qobject_cast<AuthScreen*>(tree.current_scene());
            QVERIFY(screen);
            auto* badge = NodePath::find<QLabel>(screen->layout_root(), QStringLiteral("FooterBar/HBox/ServerStatusBadge"));
            // The badge turns green once the screen has reached the peer server. Waiting for it
            // keeps the pictures from showing a passing connection state that varies from run to
            // run.
            QVERIFY(FramePump::frames_until(tree, [&] { return badge->text().startsWith(QStringLiteral("🟢")); },
                                            4000, 1.0 / 60.0));

            // A failed QVERIFY returns from this lambda only: the failure is recorded, but the
            // test goes on to the next picture.
            const auto shoot = [&](const QString& name) {
                tree.advance_frames(2);
                QCoreApplication::processEvents();  // the layouts follow the new texts
                const QImage shot = tree.window()->grab().toImage();
                QVERIFY(!shot.isNull());
                QVERIFY2(colour_count(shot) > 40, qPrintable(name));
                QVERIFY(shot.save(QDir::current().filePath(name)));
            };
            shoot(QStringLiteral("auth_screen_tr.png"));
            locale.set_language(QStringLiteral("en"));
            shoot(QStringLiteral("auth_screen_en.png"));
            // Turkish is set again before the help window opens, as its picture is the Turkish
            // one.
            locale.set_language(QStringLiteral("tr"));
            auto* help = NodePath::find<HelpLegalModal>(screen->layout_root(), QStringLiteral("HelpLegalModal"));
            QVERIFY(help);
            help->open(1);
            shoot(QStringLiteral("help_legal_tr.png"));
        }
    }
};

QTEST_MAIN(TestAuthScreenshots)
#include "tst_auth_screenshots.moc"
