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
#include "support/LabelText.h"
#include "support/TempUserData.h"
#include "support/StoreFixture.h"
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

const QString ARENA = QStringLiteral("scenes/ArenaGame");

// The texts inside the store's action buttons under root: prices, ad badges and counts, labels.
QList<QLabel*> button_texts(const QWidget* root)
{
    QList<QLabel*> texts;
    for (const char* name : {"AdBadge", "AdLabel", "CoinLabel", "EquipLabel"}) {
        texts += root->findChildren<QLabel*>(QString::fromLatin1(name));
    }
    return texts;
}

}  // namespace

class TestStoreScreens : public QObject, protected StoreFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bought_and_worn_item_is_seen_by_a_second_client();
};

void TestStoreScreens::initTestCase()
{
    set_up_once();
}

void TestStoreScreens::init()
{
    set_up();
}

void TestStoreScreens::cleanup()
{
    tear_down();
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
    // Every card's name is shown whole or cut with "…", in the lobby's own font.
    const QList<QLabel*> names = window()->findChildren<QLabel*>(QStringLiteral("NameLabel"));
    QVERIFY(!names.isEmpty());
    QCOMPARE(LabelText::cut_off(names), QStringList());
    QCOMPARE(LabelText::cut_off(button_texts(window())), QStringList());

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
    const QList<QLabel*> wardrobe_names = wardrobe->findChildren<QLabel*>(QStringLiteral("WardrobeName"));
    QVERIFY(!wardrobe_names.isEmpty());
    QCOMPARE(LabelText::cut_off(wardrobe_names), QStringList());
    QCOMPARE(LabelText::cut_off(button_texts(wardrobe)), QStringList());
    // The "AD" tag stands whole over the top-right corner of the coin badge's "+".
    QWidget* plus = prep->coin_plus_button();
    auto* tag = prep->findChild<QLabel*>(QStringLiteral("CoinPlusAdTag"));
    QVERIFY(plus && plus->isVisible() && tag && tag->isVisible());
    QVERIFY(tag->geometry().contains(plus->geometry().topRight()));
    QVERIFY(tag->parentWidget()->rect().contains(tag->geometry()));
    QVERIFY(LabelText::drawn_whole(tag));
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
