// The store's rules without a window: the built-in catalogue, the reconcile of a fetched list
// with the equipped set, when ownership ends, and which state a card shows.

#include "lobby/store/StoreCatalogue.h"
#include "lobby/store/StoreRules.h"

#include <QDateTime>
#include <QTest>

using Json::JsonValue;
using CardState = StoreRules::CardState;

// Qt Test keeps table cells in a QVariant, so a type of our own has to be declared before
// addColumn or QFETCH names it, and outside any namespace.
Q_DECLARE_METATYPE(Json::JsonValue)
Q_DECLARE_METATYPE(StoreRules::CardState)

namespace {

// Gives seconds since 1970 for a time read as UTC, so the expected values do not shift with the
// time zone of the machine running the test.
qint64 utc(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC).toSecsSinceEpoch();
}

}  // namespace

// The rules take their inputs as arguments, the current time among them, so no test depends on the
// clock or on a running lobby. Each _data slot fills the table for the slot of the same name,
// which runs once per row.
class TestStoreRules : public QObject {
    Q_OBJECT

private slots:
    void builtin_catalogue_owns_two_and_locks_six();
    void categories_filter_by_slot_data();
    void categories_filter_by_slot();
    void reconcile_data();
    void reconcile();
    void expiry_data();
    void expiry();
    void card_state_data();
    void card_state();
    void ad_progress_text_data();
    void ad_progress_text();
};

// Checks the list that stands before any fetch: its order, which items are owned, the defaults of
// price and ads, and the exact keys of one record.
void TestStoreRules::builtin_catalogue_owns_two_and_locks_six()
{
    StoreCatalogue catalogue;
    QCOMPARE(catalogue.item_ids(),
             QStringList({"hat_santa_classic", "crown_ice_king", "shades_thug_life", "hat_viking_legendary",
                          "hat_leather_bork", "hat_propeller_cap", "hat_red_beret", "hat_blue_beret"}));
    QStringList owned;
    for (const JsonValue& item : catalogue.items()) {
        if (Json::get_bool(item, "isUnlocked")) {
            owned << Json::get_text(item, "itemId");
        }
        // No price is carried, so each costs 150.
        QCOMPARE(StoreRules::price_coins(item), 150);
        QCOMPARE(StoreRules::ads_watched(item), 0);
        // The fallback of true makes an item without the flag fail, so each record has to carry
        // isEquipped as false.
        QVERIFY(!Json::get_bool(item, "isEquipped", true));
    }
    QCOMPARE(owned, QStringList({"hat_santa_classic", "hat_leather_bork"}));
    // find() returns a pointer that is used here without a check. The comparison of ids above has
    // already proved that these items exist.
    QCOMPARE(StoreRules::required_ads(*catalogue.find("crown_ice_king")), 3);
    QCOMPARE(StoreRules::required_ads(*catalogue.find("hat_viking_legendary")), 3);
    QCOMPARE(StoreRules::required_ads(*catalogue.find("shades_thug_life")), 2);
    QCOMPARE(StoreRules::required_ads(*catalogue.find("hat_blue_beret")), 2);
    const JsonValue& bork = *catalogue.find("hat_leather_bork");
    QCOMPARE(Json::get_text(bork, "modelUrl"), QStringLiteral("/cosmetics/bork.glb"));
    QCOMPARE(Json::get_float(bork, "modelScale"), 0.96);
    QCOMPARE(Json::get_text(bork, "offsetSeal"), QStringLiteral("0,-0.19,0.01"));
    // scaleSeal is optional: this hat leaves the key out, while the propeller cap below carries
    // 0.95. Code reading it has to cope with both.
    QVERIFY(!Json::has(bork, "scaleSeal"));
    QCOMPARE(Json::get_float(*catalogue.find("hat_propeller_cap"), "scaleSeal"), 0.95);
    // The keys stand in their order.
    QStringList keys;
    for (auto it = bork.begin(); it != bork.end(); ++it) {
        keys << QString::fromStdString(it.key());
    }
    // The order is not alphabetical, so the record type has to keep keys as they were inserted.
    // One that sorts its keys would put "adsWatched" first and fail here.
    QCOMPARE(keys, QStringList({"itemId", "name", "description", "slot", "meshType", "primaryColor", "secondaryColor",
                                "glowColor", "glowEnergy", "requiredAds", "adsWatched", "isUnlocked", "isEquipped",
                                "modelUrl", "modelScale", "offsetPenguin", "offsetSeal", "rotationEuler"}));
}

// Each row gives an item and says whether it shows under "all", "head" and "glasses". An item may
// show under "all" and under no narrower category.
void TestStoreRules::categories_filter_by_slot_data()
{
    QTest::addColumn<QString>("slot_json");
    QTest::addColumn<bool>("in_all");
    QTest::addColumn<bool>("in_head");
    QTest::addColumn<bool>("in_glasses");
    QTest::newRow("head") << R"({"slot":"head"})" << true << true << false;
    QTest::newRow("glasses") << R"({"slot":"glasses"})" << true << false << true;
    // A missing slot is read as head. The same rule comes back in the reconcile and card state
    // rows, so the three places have to change together.
    QTest::newRow("no slot counts as head") << R"({})" << true << true << false;
    QTest::newRow("scarf only under all") << R"({"slot":"scarf"})" << true << false << false;
}

void TestStoreRules::categories_filter_by_slot()
{
    QFETCH(QString, slot_json);
    QFETCH(bool, in_all);
    QFETCH(bool, in_head);
    QFETCH(bool, in_glasses);
    const JsonValue item = Json::parse(slot_json);
    QCOMPARE(StoreCatalogue::shows_in(item, "all"), in_all);
    QCOMPARE(StoreCatalogue::shows_in(item, "head"), in_head);
    QCOMPARE(StoreCatalogue::shows_in(item, "glasses"), in_glasses);
}

// "same_ids" is the expected return value of apply_fetch(): true when the held ids stayed as they
// were. "marked_equipped" lists the items whose own flag is set afterwards, which can be more than
// the one item in the slot.
void TestStoreRules::reconcile_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("equipped_before");
    QTest::addColumn<QStringList>("ids_after");
    QTest::addColumn<bool>("same_ids");
    QTest::addColumn<QString>("head_after");
    QTest::addColumn<QStringList>("marked_equipped");

    // Taken from a fresh catalogue, so these rows keep working when the built-in list changes.
    const QStringList builtin = StoreCatalogue().item_ids();
    QTest::newRow("failed fetch keeps the built-in rows")
        << false << "[]" << "{}" << builtin << true << "" << QStringList();
    QTest::newRow("empty list keeps the held rows") << true << "[]" << "{}" << builtin << true << "" << QStringList();
    // The server marks a as worn while the set held b for the head. a replaces b in the slot, and
    // b gets no mark.
    QTest::newRow("server's worn item takes the slot")
        << true << R"([{"itemId":"a","slot":"head","isEquipped":true},{"itemId":"b","slot":"head"}])"
        << R"({"head":{"itemId":"b"}})" << QStringList{"a", "b"} << false << "a" << QStringList{"a"};
    // Entries are taken in list order: a has no slot and so goes to the head first, then b
    // replaces it. Both keep the flag the server sent, so both are listed as marked.
    QTest::newRow("a later worn item of the same slot wins")
        << true << R"([{"itemId":"a","isEquipped":true},{"itemId":"b","slot":"head","isEquipped":true}])" << "{}"
        << QStringList{"a", "b"} << false << "b" << QStringList{"a", "b"};
    // No item in the list is flagged as worn, so nothing replaces the local choice, and its flag
    // is turned from false to true to match.
    QTest::newRow("the local choice stands and is marked")
        << true << R"([{"itemId":"hat_leather_bork","slot":"head","isEquipped":false}])"
        << R"({"head":{"itemId":"hat_leather_bork"}})" << QStringList{"hat_leather_bork"} << false
        << "hat_leather_bork" << QStringList{"hat_leather_bork"};
    QTest::newRow("entries that are not objects are dropped")
        << true << R"([1,"x",null,{"itemId":"a"},[2],{"itemId":"b"}])" << "{}" << QStringList{"a", "b"} << false << ""
        << QStringList();
    // Junk is dropped before the list is tested for being empty. Three useless entries therefore
    // act like [] and do not wipe the store.
    QTest::newRow("a list of nothing but junk keeps the held rows")
        << true << R"([1,"x",null])" << "{}" << builtin << true << "" << QStringList();
    // [3] cannot hold slots, so it is replaced by an object before the worn item a is put under
    // "head".
    QTest::newRow("an equipped set that is not an object starts empty")
        << true << R"([{"itemId":"a","isEquipped":true}])" << "[3]" << QStringList{"a"} << false << "a"
        << QStringList{"a"};
}

void TestStoreRules::reconcile()
{
    QFETCH(bool, ok);
    QFETCH(QString, list);
    QFETCH(QString, equipped_before);
    QFETCH(QStringList, ids_after);
    QFETCH(bool, same_ids);
    QFETCH(QString, head_after);
    QFETCH(QStringList, marked_equipped);

    StoreCatalogue catalogue;
    JsonValue equipped = Json::parse(equipped_before);
    // apply_fetch() changes both the catalogue and the equipped set passed to it, so the checks on
    // either have to come after this call.
    QCOMPARE(catalogue.apply_fetch(ok, Json::parse(list), equipped), same_ids);
    QCOMPARE(catalogue.item_ids(), ids_after);
    QVERIFY(equipped.is_object());
    // With no item on the head this reads as an empty text, which is what the rows without a worn
    // item expect.
    QCOMPARE(Json::get_text(Json::get_object(equipped, "head"), "itemId"), head_after);
    QStringList marked;
    for (const JsonValue& item : catalogue.items()) {
        QVERIFY(item.is_object());
        if (Json::get_bool(item, "isEquipped")) {
            marked << Json::get_text(item, "itemId");
        }
    }
    QCOMPARE(marked, marked_equipped);
}

// Covers the forms of date text that are accepted and those that mean no expiry. The shown date is
// in UTC too, cut to the minute.
void TestStoreRules::expiry_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("seconds");  // 0: no expiry
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << "" << qint64(0) << "";
    QTest::newRow("null, spaced") << "  null " << qint64(0) << "";
    QTest::newRow("milliseconds and Z") << "2026-03-04T05:06:07.123Z" << utc(2026, 3, 4, 5, 6, 7) << "04.03.2026 05:06";
    QTest::newRow("no zone is UTC") << "2026-03-04T05:06:07" << utc(2026, 3, 4, 5, 6, 7) << "04.03.2026 05:06";
    // 05:06:07 at three hours ahead of UTC is 02:06:07 UTC, and the shown text uses that hour
    // rather than the written one.
    QTest::newRow("zone +03:00 is honoured") << "2026-03-04T05:06:07+03:00" << utc(2026, 3, 4, 2, 6, 7)
                                             << "04.03.2026 02:06";
    // A zone behind UTC is added: 05:06:07 plus 1 h 30 min gives 06:36:07. The half second is
    // dropped, and the zone may come without a colon.
    QTest::newRow("fraction before a zone") << "2026-03-04T05:06:07.5-0130" << utc(2026, 3, 4, 6, 36, 7)
                                            << "04.03.2026 06:36";
    QTest::newRow("date alone") << "2027-12-31" << utc(2027, 12, 31, 0, 0) << "31.12.2027 00:00";
    QTest::newRow("not a date") << "next week" << qint64(0) << "";
    QTest::newRow("month 13") << "2026-13-01T00:00:00Z" << qint64(0) << "";
    // Zero and negative seconds count as no expiry, so such an item does not expire at once.
    QTest::newRow("before 1970 counts as none") << "1969-12-31T23:59:59Z" << qint64(0) << "";
    QTest::newRow("the epoch itself counts as none") << "1970-01-01T00:00:00Z" << qint64(0) << "";
}

void TestStoreRules::expiry()
{
    QFETCH(QString, text);
    QFETCH(qint64, seconds);
    QFETCH(QString, shown);
    // A missing expiry is compared as 0, the value the table uses for none.
    const std::optional<qint64> read = StoreRules::expiry_seconds(text);
    QCOMPARE(read.value_or(0), seconds);
    QCOMPARE(StoreRules::format_expiration_date(text), shown);
}

// "unlocked_after" is the flag in the record once the state has been worked out, since asking for
// the state also ends an ownership that has run out.
void TestStoreRules::card_state_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("equipped");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<CardState>("state");
    QTest::addColumn<bool>("unlocked_after");

    // A fixed noon in UTC. The expiry times below are chosen around it, to the minute or the very
    // second.
    const qint64 now = utc(2026, 6, 1, 12, 0);
    QTest::newRow("worn in its slot") << R"({"itemId":"a","slot":"head","isUnlocked":true})"
                                      << R"({"head":{"itemId":"a"}})" << now << CardState::Equipped << true;
    QTest::newRow("worn without a slot counts as head")
        << R"({"itemId":"a","isUnlocked":true})" << R"({"head":{"itemId":"a"}})" << now << CardState::Equipped << true;
    QTest::newRow("another item in the slot") << R"({"itemId":"a","slot":"head","isUnlocked":true})"
                                              << R"({"head":{"itemId":"b"}})" << now << CardState::Unlocked << true;
    // What is worn is decided by the equipped set. With an empty set the item is merely Unlocked,
    // whatever its own flag says.
    QTest::newRow("the server's flag alone is not worn")
        << R"({"itemId":"a","isUnlocked":true,"isEquipped":true})" << "{}" << now << CardState::Unlocked << true;
    QTest::newRow("owned") << R"({"itemId":"a","isUnlocked":true})" << "{}" << now << CardState::Unlocked << true;
    QTest::newRow("not owned") << R"({"itemId":"a"})" << "{}" << now << CardState::Locked << false;
    // Expiry is stronger than being worn: the item is still in the head slot, yet its card shows
    // Locked.
    QTest::newRow("expired a minute ago, worn")
        << R"({"itemId":"a","isUnlocked":true,"isEquipped":true,"expiresAt":"2026-06-01T11:59:00.000Z"})"
        << R"({"head":{"itemId":"a"}})" << now << CardState::Locked << false;
    // Ownership lasts while now is before the expiry, so an equal time already counts as expired.
    QTest::newRow("expires this very second")
        << R"({"itemId":"a","isUnlocked":true,"expiresAt":"2026-06-01T12:00:00Z"})" << "{}" << now
        << CardState::Locked << false;
    QTest::newRow("expires in a minute") << R"({"itemId":"a","isUnlocked":true,"expiresAt":"2026-06-01T12:01:00Z"})"
                                         << "{}" << now << CardState::Unlocked << true;
    QTest::newRow("expiry null never expires") << R"({"itemId":"a","isUnlocked":true,"expiresAt":"null"})" << "{}"
                                               << now << CardState::Unlocked << true;
    // 14:30 at +03:00 is 11:30 UTC, half an hour before now. Without the zone it would read as
    // 14:30 UTC and the item would still be owned.
    QTest::newRow("an earlier local hour in Istanbul has passed")
        << R"({"itemId":"a","isUnlocked":true,"expiresAt":"2026-06-01T14:30:00+03:00"})" << "{}" << now
        << CardState::Locked << false;
}

void TestStoreRules::card_state()
{
    QFETCH(QString, item);
    QFETCH(QString, equipped);
    QFETCH(qint64, now);
    QFETCH(CardState, state);
    QFETCH(bool, unlocked_after);
    JsonValue record = Json::parse(item);
    // The record is changed by this call, so it is a named variable whose flags can be read
    // afterwards.
    QCOMPARE(StoreRules::card_state(record, Json::parse(equipped), now), state);
    QCOMPARE(Json::get_bool(record, "isUnlocked"), unlocked_after);
    // An expired item also has to carry isEquipped as false. The fallback of true catches a record
    // where the flag was never written, such as the row that expires this very second.
    if (state == CardState::Locked && Json::has(record, "expiresAt")) {
        QCOMPARE(Json::get_bool(record, "isEquipped", true), false);
    }
}

void TestStoreRules::ad_progress_text_data()
{
    QTest::addColumn<int>("watched");
    QTest::addColumn<int>("required");
    QTest::addColumn<bool>("is_tr");
    QTest::addColumn<QString>("text");
    // With two or more ads the text is watched/required and the language plays no part. With one
    // ad or none it is a word, which does depend on it.
    QTest::newRow("one of three") << 1 << 3 << true << "1/3";
    QTest::newRow("two of two") << 2 << 2 << false << "2/2";
    QTest::newRow("one ad, Turkish") << 0 << 1 << true << "Aç";
    QTest::newRow("one ad, English") << 0 << 1 << false << "Open";
    QTest::newRow("no ad") << 0 << 0 << false << "Open";
}

void TestStoreRules::ad_progress_text()
{
    QFETCH(int, watched);
    QFETCH(int, required);
    QFETCH(bool, is_tr);
    QFETCH(QString, text);
    QCOMPARE(StoreRules::ad_progress_text(watched, required, is_tr), text);
}

// No widget is used, so the guiless main is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestStoreRules)
#include "tst_store_rules.moc"
