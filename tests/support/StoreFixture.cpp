/*
 * Takes a signed-out client to the store or to the match preparation by clicking through the
 * lobby, and reads the buttons on the item cards. set_up() switches on the server's store and the
 * files port before the window is shown. The opening steps and the card look-ups go through
 * lobby(), so the lobby must be the current scene before they are called.
 */
#include "support/StoreFixture.h"

#include "ads/AdManager.h"
#include "engine/SceneTree.h"
#include "engine/os/Log.h"
#include "lobby/MainMenu.h"
#include "lobby/MapSelectModal.h"
#include "lobby/MatchPrepModal.h"
#include "lobby/store/StoreButtons.h"
#include "lobby/store/StoreItemCard.h"
#include "lobby/store/StorePage.h"
#include "network/NetworkManager.h"
#include "peer/PeerServer.h"
#include "peer/PeerStore.h"
#include "support/ScreenDriver.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

namespace {

void quiet_log(const QString&, bool) {}

}  // namespace

StoreFixture::StoreFixture() = default;
StoreFixture::~StoreFixture() = default;

StorePage* StoreFixture::store() const
{
    return lobby()->store_page();
}

void StoreFixture::set_up_once()
{
    LobbyFixture::set_up_once();
    // A LogCapture that ends with no outer one sets the sink back to null, so the console stays
    // quiet only until then.
    Log::set_sink(quiet_log);
}

void StoreFixture::set_up()
{
    // On failure QVERIFY leaves set_up() here, so nothing below runs without a server.
    QVERIFY(set_up_signed_out());
    _server->enable_store();
    // Item icons and models come from the files port: the peer server serves them too.
    _nm->set_server_files_port(_server->port());
    _ads = std::make_unique<AdManager>();
    // The GL test's display may never make the window active: only its showing is waited for.
    QVERIFY(show_window(false));
}

void StoreFixture::tear_down()
{
    // The tree goes first so that its screens are gone before the ad manager is; the second reset
    // in tear_down_lobby() then finds it empty.
    _tree.reset();
    _ads.reset();
    tear_down_lobby();
}

bool StoreFixture::click(QWidget* widget)
{
    return ScreenDriver::click_scrolled_into_view(window(), widget);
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
    // A null result can mean a click that did not land or a map list that did not open, so callers
    // have to check it.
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
    // An empty string can mean no card, no button, no label or a label without text; card_button()
    // tells the first two apart from the rest.
    QLabel* label = button ? StoreButtons::label_of(button) : nullptr;
    return label ? label->text() : QString();
}
