// The store and the wardrobe as a player uses them: clicks on the window, a real NetworkManager on
// a hand-stepped clock, and the peer server on 127.0.0.1 selling, unlocking by ads and dressing.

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
#include "network/NetworkManager.h"
#include "peer/PeerGame.h"
#include "peer/PeerRoom.h"
#include "peer/PeerServer.h"
#include "signin/AuthScreen.h"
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

// Qt Test calls init() before and cleanup() after each test function, and every scenario signs in
// by itself, so none may lean on a purchase made by another. Captions are compared in Turkish,
// which ties these tests to a client running in that language.
class TestStore : public QObject, protected StoreFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void the_store_shows_the_server_catalogue_with_its_icons();
    void buying_with_too_few_coins_says_so_and_sends_nothing();
    void a_bought_item_is_worn_on_the_preview();
    void three_ads_unlock_an_item_step_by_step();
    void a_second_buy_press_while_one_is_in_flight_sends_nothing();
    void the_wardrobe_buys_wears_and_tells_the_server();
    void a_late_reply_after_the_wardrobe_is_gone_changes_the_shared_state();
};

void TestStore::initTestCase()
{
    set_up_once();
}

void TestStore::init()
{
    set_up();
    // A failed QVERIFY inside a called function returns from that function only. The failure has
    // to be picked up here, or the next line would go on with a window that may not exist.
    if (QTest::currentTestFailed()) {
        return;
    }
    // The scenarios click on real widgets, so none starts before the window is active. When this
    // wait fails, Qt Test does not run the test function.
    QVERIFY(QTest::qWaitForWindowActive(window()));
}

void TestStore::cleanup()
{
    // Taking down belongs here and not at the end of a scenario, because a failed check leaves the
    // test function at once and skips the rest of it.
    tear_down();
}

void TestStore::the_store_shows_the_server_catalogue_with_its_icons()
{
    sign_in_as_guest();
    open_store();
    // The number follows the catalogue the peer server hands out, so a change of its stock has to
    // be carried over here.
    QCOMPARE(store()->cards().size(), 7);
    // The guest has bought nothing yet, and still this hat offers the put-on button: it is owned
    // from the start.
    QCOMPARE(store()->card(QStringLiteral("hat_santa_classic"))->button(QStringLiteral("PutOnButton")) != nullptr, true);
    // Every icon arrives and lands in the cache as PNG, without a validator yet.
    QVERIFY(play_until([this] {
        // The grid is read again on every poll, as pictures arrive one by one. An empty grid would
        // satisfy this loop at once; the card count checked above keeps the wait meaningful.
        for (StoreItemCard* card : store()->cards()) {
            if (!card->picture()->property("has_icon").toBool()) {
                return false;
            }
        }
        return true;
    }));
    const QString cached = CosmeticIconCache::cache_path(QStringLiteral("crown_ice_king"));
    QVERIFY(QFile::exists(cached));
    QVERIFY(!QFile::exists(CosmeticIconCache::etag_path(QStringLiteral("crown_ice_king"))));

    // The glasses category shows the one pair; the scarf shows under "all" only.
    QVERIFY(click(store()->category_button(QStringLiteral("glasses"))));
    // No wait stands between the click and the count, so the filter has to work on the catalogue
    // already loaded and not on a new answer from the server.
    QCOMPARE(store()->cards().size(), 1);
    QVERIFY(store()->card(QStringLiteral("shades_thug_life")));
    QVERIFY(click(store()->category_button(QStringLiteral("head"))));
    QVERIFY(!store()->card(QStringLiteral("scarf_winter")));
    QVERIFY(click(store()->category_button(QStringLiteral("all"))));
    QVERIFY(store()->card(QStringLiteral("scarf_winter")));
}

void TestStore::buying_with_too_few_coins_says_so_and_sends_nothing()
{
    sign_in_as_guest();
    open_store();
    // Only the client's figure is set here. With 100 coins against a price of 250 the refusal has
    // to come from the client's own comparison, before anything is sent.
    _nm->set_user_coins(100);
    const QString crown = QStringLiteral("crown_ice_king");
    QCOMPARE(card_text(crown, QStringLiteral("CoinButton")), QStringLiteral("250"));
    QVERIFY(click(card_button(crown, QStringLiteral("CoinButton"))));
    QCOMPARE(card_text(crown, QStringLiteral("CoinButton")), QStringLiteral("Yetersiz!"));
    QVERIFY(!StoreButtons::part(card_button(crown, QStringLiteral("CoinButton")), "CoinIcon")->isVisible());
    // The refusal is shown for a while only: 1.3 played seconds must outlast it, after which the
    // price and the coin icon are back. A longer display time needs a longer wait here.
    play_seconds(1.3);
    QCOMPARE(card_text(crown, QStringLiteral("CoinButton")), QStringLiteral("250"));
    QVERIFY(StoreButtons::part(card_button(crown, QStringLiteral("CoinButton")), "CoinIcon")->isVisible());
    // Counted after the played time, so that a request sent with some delay would be noticed too.
    QCOMPARE(requests_to(QStringLiteral("/api/cosmetics/buy-with-coins")), 0);
}

void TestStore::a_bought_item_is_worn_on_the_preview()
{
    sign_in_as_guest();
    open_store();
    // The player holds 300 coins on the server.
    PeerProfiles::of(*_server)->profile(_nm->user_id()).coins = 300;
    _nm->fetch_user_balance_http();
    // The click below must wait for this answer. Pressed earlier, the button would be judged by
    // the old balance and could end in the refusal for too few coins.
    QVERIFY(play_until([this] { return _nm->user_coins() == 300; }));
    const QString hat = QString::fromLatin1(PeerStore::TOP_HAT_ID);
    QVERIFY(click(card_button(hat, QStringLiteral("CoinButton"))));
    // Read straight after the click: the waiting caption is set by the press itself, not by the
    // reply.
    QCOMPARE(card_text(hat, QStringLiteral("CoinButton")), QStringLiteral("..."));
    // Bought, not worn: the card offers USE and the balance follows the server's.
    QVERIFY(play_until([this, hat] { return card_button(hat, QStringLiteral("PutOnButton")) != nullptr; }));
    // The hat costs 120, so 180 of the 300 coins remain.
    QCOMPARE(_nm->user_coins(), 300 - 120);
    QCOMPARE(card_text(hat, QStringLiteral("PutOnButton")), QStringLiteral("KULLAN"));
    QVERIFY(_server->store()->owns(_nm->user_id(), hat));
    // The same purchase made in the wardrobe also puts the item on; in the store that takes a
    // second press.
    QVERIFY(_server->store()->equipped_in(_nm->user_id(), QStringLiteral("head")).isEmpty());

    QVERIFY(click(card_button(hat, QStringLiteral("PutOnButton"))));
    QVERIFY(play_until([this, hat] { return card_button(hat, QStringLiteral("TakeOffButton")) != nullptr; }));
    QCOMPARE(card_text(hat, QStringLiteral("TakeOffButton")), QStringLiteral("✖ ÇIKAR"));
    QCOMPARE(Json::get_text(Json::get_object(_nm->equipped_cosmetics(), "head"), "itemId"), hat);
    // The server is asked without a further wait, so the take-off button may appear only once the
    // equip call has been handled there.
    QCOMPARE(_server->store()->equipped_in(_nm->user_id(), QStringLiteral("head")), hat);
    Node3D* character = store()->char_node();
    QVERIFY(character);
    // The node is named after the slot, here "head", and has to exist as soon as the item is worn.
    // Its "Model" child comes later, which is why that one is polled for below.
    QVERIFY(character->find_child(QStringLiteral("VisualRoot/Cosmetic_head")));
    // The owned beanie's card stays on USE; the hat's model arrives on the preview.
    QVERIFY(card_button(QStringLiteral("hat_santa_classic"), QStringLiteral("PutOnButton")));
    QVERIFY(play_until([this] {
        // Character and slot node are looked up afresh on each poll and may be null, so nothing
        // here depends on a node surviving from one poll to the next.
        Node3D* head = store()->char_node() ? store()->char_node()->find_child(QStringLiteral("VisualRoot/Cosmetic_head")) : nullptr;
        return head && head->find_child(QStringLiteral("Model"));
    }));

    // Taken off again: the slot is empty, here and on the server.
    QVERIFY(click(card_button(hat, QStringLiteral("TakeOffButton"))));
    QVERIFY(play_until([this, hat] { return card_button(hat, QStringLiteral("PutOnButton")) != nullptr; }));
    // An empty slot means the key is gone altogether, not that it holds an empty value.
    QVERIFY(!Json::has(_nm->equipped_cosmetics(), "head"));
    QVERIFY(_server->store()->equipped_in(_nm->user_id(), QStringLiteral("head")).isEmpty());
    QVERIFY(!store()->char_node()->find_child(QStringLiteral("VisualRoot/Cosmetic_head")));
}

void TestStore::three_ads_unlock_an_item_step_by_step()
{
    sign_in_as_guest();
    open_store();
    const QString crown = QStringLiteral("crown_ice_king");
    QCOMPARE(card_text(crown, QStringLiteral("AdButton")), QStringLiteral("0/3"));
    // Only the first two ads fit this loop. The third never shows "3/3": it turns the ad button
    // into the put-on button, so it is checked separately below.
    for (const char* expected : {"1/3", "2/3"}) {
        QVERIFY(click(card_button(crown, QStringLiteral("AdButton"))));
        QCOMPARE(card_text(crown, QStringLiteral("AdButton")), QStringLiteral("İzleniyor..."));
        // Every other ad button waits while the ad shows.
        QVERIFY(!card_button(QStringLiteral("shades_thug_life"), QStringLiteral("AdButton"))->isEnabled());
        QVERIFY(play_until([this, crown, expected] {
            return card_text(crown, QStringLiteral("AdButton")) == QLatin1String(expected);
        }));
        // The wait is lifted after each single ad, not only once the item is unlocked.
        QVERIFY(card_button(QStringLiteral("shades_thug_life"), QStringLiteral("AdButton"))->isEnabled());
    }
    QVERIFY(click(card_button(crown, QStringLiteral("AdButton"))));
    QVERIFY(play_until([this, crown] { return card_button(crown, QStringLiteral("PutOnButton")) != nullptr; }));
    // The card no longer shows any progress, so the count is read from the shared catalogue entry.
    QCOMPARE(Json::get_int(*lobby()->store_catalogue()->find(crown), "adsWatched"), 3);
    QVERIFY(Json::get_bool(*lobby()->store_catalogue()->find(crown), "isUnlocked"));
    // Three presses make exactly three reports, one for each ad.
    QCOMPARE(requests_to(QStringLiteral("/api/cosmetics/watch-ad")), 3);
    // The store unlocks only; nothing is worn.
    QVERIFY(!Json::has(_nm->equipped_cosmetics(), "head"));
}

void TestStore::a_second_buy_press_while_one_is_in_flight_sends_nothing()
{
    sign_in_as_guest();
    open_store();
    // The player holds 300 coins on the server.
    PeerProfiles::of(*_server)->profile(_nm->user_id()).coins = 300;
    _nm->fetch_user_balance_http();
    QVERIFY(play_until([this] { return _nm->user_coins() == 300; }));
    const QString shades = QStringLiteral("shades_thug_life");
    // The reply is held back so that the first purchase is still open during the redraw and the
    // second press. Answered at once, it could finish before them and the test would prove
    // nothing.
    _server->script_http_delayed(QStringLiteral("POST"), QStringLiteral("/api/cosmetics/buy-with-coins"), 200,
                                 R"({"success":true,"userCoins":150})", {}, 600);
    QVERIFY(click(card_button(shades, QStringLiteral("CoinButton"))));
    // A drawing of the grid meanwhile gives a card whose buttons wait.
    QVERIFY(click(store()->category_button(QStringLiteral("glasses"))));
    // The pressed button cannot be the only one to know about the open purchase: this card was
    // drawn after the press and has to wait as well.
    QVERIFY(!card_button(shades, QStringLiteral("CoinButton"))->isEnabled());
    QCOMPARE(card_text(shades, QStringLiteral("CoinButton")), QStringLiteral("..."));
    // The press goes to a disabled button and is meant to have no effect, so there is no result to
    // check here; the request count at the end decides.
    QTest::mouseClick(card_button(shades, QStringLiteral("CoinButton")), Qt::LeftButton);
    QVERIFY(play_until([this, shades] { return card_button(shades, QStringLiteral("PutOnButton")) != nullptr; }));
    // Taken after the first purchase has gone through, by which time a second press would have
    // left its own request.
    QCOMPARE(requests_to(QStringLiteral("/api/cosmetics/buy-with-coins")), 1);
}

void TestStore::the_wardrobe_buys_wears_and_tells_the_server()
{
    sign_in_as_guest();
    // The player holds 300 coins on the server.
    PeerProfiles::of(*_server)->profile(_nm->user_id()).coins = 300;
    _nm->fetch_user_balance_http();
    QVERIFY(play_until([this] { return _nm->user_coins() == 300; }));
    // The catalogue of the server is fetched at start-up.
    QVERIFY(play_until([this] { return lobby()->store_catalogue()->find(QString::fromLatin1(PeerStore::TOP_HAT_ID)); }));
    MatchPrepModal* prep = open_preparation();
    QVERIFY(prep);
    auto* wardrobe = prep->findChild<PrepWardrobe*>();
    QVERIFY(wardrobe);
    const QString hat = QString::fromLatin1(PeerStore::TOP_HAT_ID);
    QWidget* card = wardrobe->card(hat);
    QVERIFY(card);
    QVERIFY(click(card->findChild<QAbstractButton*>(QStringLiteral("CoinButton"))));
    QVERIFY(play_until([wardrobe, hat] {
        // The purchase may redraw the cards, so the card is found by its identifier on each poll;
        // the pointer taken before the click is not used again. Finding the take-off button shows
        // that one press both bought the hat and put it on.
        QWidget* now = wardrobe->card(hat);
        return now && now->findChild<QAbstractButton*>(QStringLiteral("TakeOffButton"));
    }));
    // Worn at once, on the preparation's character and, through the equip call, on the server.
    QCOMPARE(Json::get_text(Json::get_object(_nm->equipped_cosmetics(), "head"), "itemId"), hat);
    QVERIFY(prep->char_node()->find_child(QStringLiteral("VisualRoot/Cosmetic_head")));
    QCOMPARE(prep->equipped_label()->text(), QStringLiteral("👑 Şapka: Silindir Şapka"));
    // Here the client shows the hat as worn before the server has to know, so the server's side
    // needs its own wait, unlike in the store.
    QVERIFY(play_until([this, hat] { return _server->store()->equipped_in(_nm->user_id(), QStringLiteral("head")) == hat; }));
    QCOMPARE(_nm->user_coins(), 300 - 120);

    // The category survives a new opening of preparation.
    QVERIFY(click(wardrobe->category_button(QStringLiteral("glasses"))));
    QCOMPARE(wardrobe->cards().size(), 1);
    QVERIFY(click(prep->back_button()));
    // The clock is stepped by hand, so the change of windows gets no time unless it is played
    // between the clicks.
    play_seconds(0.3);
    QVERIFY(click(lobby()->map_select_modal()->select_button(QStringLiteral("Dazudoziz Arena"))));
    play_seconds(0.4);
    // Leaving preparation destroys its wardrobe, as the next test shows, so the old pointer must
    // not be used and the new one is looked up.
    auto* again = lobby()->match_prep_modal()->findChild<PrepWardrobe*>();
    QVERIFY(again);
    // No category was pressed this time. A single card therefore means that the choice of glasses
    // was kept outside the wardrobe widget.
    QCOMPARE(again->cards().size(), 1);
}

void TestStore::a_late_reply_after_the_wardrobe_is_gone_changes_the_shared_state()
{
    sign_in_as_guest();
    // The player holds 300 coins on the server.
    PeerProfiles::of(*_server)->profile(_nm->user_id()).coins = 300;
    _nm->fetch_user_balance_http();
    QVERIFY(play_until([this] { return _nm->user_coins() == 300; }));
    QVERIFY(play_until([this] { return lobby()->store_catalogue()->find(QString::fromLatin1(PeerStore::TOP_HAT_ID)); }));
    const QString hat = QString::fromLatin1(PeerStore::TOP_HAT_ID);
    // The balance in this reply is 300 less the hat's 120. The delay has to be long enough for the
    // window to close first, otherwise the reply would still find its wardrobe.
    _server->script_http_delayed(QStringLiteral("POST"), QStringLiteral("/api/cosmetics/buy-with-coins"), 200,
                                 R"({"success":true,"userCoins":180})", {}, 500);
    MatchPrepModal* prep = open_preparation();
    QVERIFY(prep);
    // QPointer turns null when the widget is destroyed, and so does the copy captured by the
    // lambda below. A plain pointer could not tell that the wardrobe is gone.
    QPointer<PrepWardrobe> wardrobe = prep->findChild<PrepWardrobe*>();
    QVERIFY(click(wardrobe->card(hat)->findChild<QAbstractButton*>(QStringLiteral("CoinButton"))));
    // The window goes while the reply is on its way.
    QVERIFY(click(prep->back_button()));
    QVERIFY(play_until([wardrobe] { return wardrobe.isNull(); }));
    // With the wardrobe destroyed, the reply can be handled only by what outlives it. The unlocked
    // entry, the worn hat and the coins are all read from the catalogue and the NetworkManager.
    QVERIFY(play_until([this, hat] { return Json::get_bool(*lobby()->store_catalogue()->find(hat), "isUnlocked"); }));
    QCOMPARE(Json::get_text(Json::get_object(_nm->equipped_cosmetics(), "head"), "itemId"), hat);
    QCOMPARE(_nm->user_coins(), 180);
    // The mark of an open purchase has to be cleared without the widget that set it off, or the
    // item could not be bought or worn in a later wardrobe.
    QVERIFY(!lobby()->store_catalogue()->is_busy(hat));
    // Time runs on with nothing left to compare, so that a callback still reaching for the
    // wardrobe would show itself within this test.
    play_seconds(0.5);
}

// The class is declared in a source file, so its moc output has to be included after it. Without
// that the Q_OBJECT members would not link.
QTEST_MAIN(TestStore)
#include "tst_store.moc"
