// The program opens its window on the first screen, on a real display.

#include "ClientApp.h"
#include "engine/SceneTree.h"
#include "engine/Screen.h"
#include "engine/storage/CredentialStore.h"
#include "engine/storage/MemoryCredentialStore.h"
#include "support/TempUserData.h"

#include <QDir>
#include <QImage>
#include <QSet>
#include <QTest>
#include <QWidget>

// Each test function runs between init and cleanup, so the client meets an in-memory credential
// store and the store is reset even after a failed check.
class TestClientWindow : public QObject {
    Q_OBJECT

private slots:
    void init() { CredentialStore::set_instance_for_tests(std::make_unique<MemoryCredentialStore>()); }
    void cleanup() { CredentialStore::set_instance_for_tests(nullptr); }

    void window_opens_on_the_first_screen_and_draws_it()
    {
        // Declared before the client so that it is destroyed after it: the temporary user data
        // lasts as long as the program under test.
        TempUserData user_data;
        ClientApp client({{QStringLiteral("kelvora")}, true});
        client.start();
        QWidget* window = client.tree().window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        client.tree().advance_frames(3);

        QVERIFY(client.tree().current_scene() != nullptr);
        QCOMPARE(client.tree().current_scene_path(), QString::fromLatin1(ClientApp::FIRST_SCENE));

        const QImage shot = window->grab().toImage();
        QVERIFY(!shot.isNull());
        // The grab is in device pixels. A window of 1280 by 720 at a ratio of 2 must give 2560 by
        // 1440.
        QCOMPARE(shot.size(), window->size() * window->devicePixelRatio());
        shot.save(QDir::current().filePath(QStringLiteral("client_window.png")));

        // The sky darkens towards the top, and the title is drawn in white across the middle.
        const QColor top = shot.pixelColor(4, 4);
        const QColor bottom = shot.pixelColor(4, shot.height() - 5);
        // Lightness runs from 0 to 255, so a top of 100 needs a bottom above 140.
        QVERIFY2(top.lightness() + 40 < bottom.lightness(), "no sky gradient behind the screen");
        bool white_in_middle = false;
        // Searches the middle third of the width in the second quarter of the height: at 1280 by
        // 720, x from 426 to 852 and y from 180 to 359. The inner break leaves one column only, so
        // the flag in the outer condition ends the search.
        for (int x = shot.width() / 3; x < shot.width() * 2 / 3 && !white_in_middle; ++x) {
            for (int y = shot.height() / 4; y < shot.height() / 2; ++y) {
                if (shot.pixelColor(x, y).lightness() > 245) {
                    white_in_middle = true;
                    break;
                }
            }
        }
        QVERIFY2(white_in_middle, "no title drawn");

        // A drawn screen has many colours: the background gradient and the title's glyphs.
        QSet<QRgb> colours;
        // A grid of every seventh pixel is enough to tell a drawn screen from a flat one.
        for (int y = 0; y < shot.height(); y += 7) {
            for (int x = 0; x < shot.width(); x += 7) {
                colours.insert(shot.pixel(x, y));
            }
        }
        QVERIFY2(colours.size() > 20, qPrintable(QStringLiteral("only %1 colours").arg(colours.size())));
    }
};

QTEST_MAIN(TestClientWindow)
#include "tst_client_window.moc"
