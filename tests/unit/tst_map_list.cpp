// The lobby's map list: how a server list becomes maps, its order, the built-in maps that stand in
// for a failed or empty list, and the map a notification names.

#include "engine/json/Json.h"
#include "lobby/MapRecord.h"

#include <QTest>

namespace {

// Keeps the order of the list, so comparing the names also checks the sorting.
QStringList names_of(const QList<MapRecord>& maps)
{
    QStringList names;
    for (const MapRecord& map : maps) {
        names << map.name;
    }
    return names;
}

}  // namespace

// The tests share no state: each hands JSON or a list to MapRecord's static functions and compares
// what comes back.
class TestMapList : public QObject {
    Q_OBJECT

private slots:
    void a_server_map_becomes_a_record_data();
    void a_server_map_becomes_a_record();
    void sort_ranks_data();
    void sort_ranks();
    void fetch_results_data();
    void fetch_results();
    void the_built_in_maps();
    void inspection_finds_the_named_map_data();
    void inspection_finds_the_named_map();
};

void TestMapList::a_server_map_becomes_a_record_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QByteArray>("expected");
    // Each value here differs from its default, for example 8 players instead of 10 and false for
    // both flags, so a key that is not read would show.
    QTest::newRow("every key")
        << QByteArray(R"({"mapId":"x_1","name":"X","description":"d","maxPlayers":8,"sizeInfo":"1m x 2m","isInGame":false,"isActive":false})")
        << QByteArray(R"({"mapId":"x_1","name":"X","description":"d","maxPlayers":8,"sizeInfo":"1m x 2m","isInGame":false,"isActive":false})");
    QTest::newRow("no mapId: the name stands in, and the map is playable")
        << QByteArray(R"({"name":"Glacier Canyon"})")
        << QByteArray(R"({"mapId":"Glacier Canyon","name":"Glacier Canyon","description":"","maxPlayers":10,"sizeInfo":"","isInGame":true,"isActive":true})");
    // A value of the wrong type is not converted: the text "9" does not become 9 players. The
    // number 7 is no mapId either, and the name that would stand in for it is itself empty.
    QTest::newRow("wrong types take the defaults")
        << QByteArray(R"({"mapId":7,"name":null,"maxPlayers":"9","isInGame":"no"})")
        << QByteArray(R"({"mapId":"","name":"","description":"","maxPlayers":10,"sizeInfo":"","isInGame":true,"isActive":true})");
    QTest::newRow("PascalCase is not read")
        << QByteArray(R"({"Name":"Frost Pyramid","IsInGame":false})")
        << QByteArray(R"({"mapId":"","name":"","description":"","maxPlayers":10,"sizeInfo":"","isInGame":true,"isActive":true})");
}

void TestMapList::a_server_map_becomes_a_record()
{
    QFETCH(QByteArray, element);
    QFETCH(QByteArray, expected);
    const MapRecord map = MapRecord::from_json(Json::parse(element));
    // Comparing the written JSON covers all fields at once and also pins the order of the keys in
    // to_json.
    QCOMPARE(QString::fromUtf8(Json::dump_compact(map.to_json())), QString::fromUtf8(expected));
}

void TestMapList::sort_ranks_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QStringList>("sorted");
    // The known maps come first in a fixed order: frostbite_arena, glacier_canyon, frost_pyramid.
    // Other maps follow them.
    QTest::newRow("Frost Pyramid, an unlisted map, Dazudoziz Arena")
        << QByteArray(R"([{"mapId":"frost_pyramid","name":"Frost Pyramid"},{"mapId":"ice_rink","name":"Ice Rink"},{"mapId":"frostbite_arena","name":"Dazudoziz Arena"}])")
        << QStringList{"Dazudoziz Arena", "Frost Pyramid", "Ice Rink"};
    // The name has already taken the place of the missing mapId when the list is sorted, so
    // "Glacier Canyon" is ranked by it.
    QTest::newRow("no mapId and the name Glacier Canyon ranks 2")
        << QByteArray(R"([{"mapId":"frost_pyramid","name":"Frost Pyramid"},{"name":"Glacier Canyon"},{"mapId":"zzz","name":"Z"}])")
        << QStringList{"Glacier Canyon", "Frost Pyramid", "Z"};
    // Case is ignored and a blank counts as an underscore, so "FROST PYRAMID" ranks like
    // frost_pyramid.
    QTest::newRow("identifiers and spaced names in any case")
        << QByteArray(R"([{"mapId":"FROST PYRAMID","name":"c"},{"mapId":"Glacier_Canyon","name":"b"},{"mapId":"Frostbite Arena","name":"a"}])")
        << QStringList{"a", "b", "c"};
    QTest::newRow("the identifier ranks, not the name")
        << QByteArray(R"([{"mapId":"other","name":"Dazudoziz Arena"},{"mapId":"glacier_canyon","name":"G"}])")
        << QStringList{"G", "Dazudoziz Arena"};
    // The sort has to be stable: m3, m1 and m2 share the last rank and must stay as the server
    // sent them.
    QTest::newRow("unlisted maps keep their order")
        << QByteArray(R"([{"mapId":"m3","name":"3"},{"mapId":"m1","name":"1"},{"mapId":"frost_pyramid","name":"P"},{"mapId":"m2","name":"2"}])")
        << QStringList{"P", "3", "1", "2"};
}

void TestMapList::sort_ranks()
{
    QFETCH(QByteArray, list);
    QFETCH(QStringList, sorted);
    QCOMPARE(names_of(MapRecord::from_fetch(true, Json::parse(list))), sorted);
}

void TestMapList::fetch_results_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QStringList>("maps");
    const QStringList built_in{"Dazudoziz Arena", "Glacier Canyon", "Frost Pyramid"};
    // The list holds a usable map on purpose, so only the failure flag can lead to the built-in
    // maps.
    QTest::newRow("a failed fetch gives the built-in maps") << false << QByteArray(R"([{"name":"X"}])") << built_in;
    QTest::newRow("an empty list gives the built-in maps") << true << QByteArray("[]") << built_in;
    QTest::newRow("elements that are not objects are dropped")
        << true << QByteArray(R"([1,"Frost Pyramid",{"mapId":"ice_rink","name":"Ice Rink"},null,[]])")
        << QStringList{"Ice Rink"};
    // The list is not empty, but nothing is left once the non-objects are dropped. The fallback
    // must therefore look at the finished records and not at the length of the JSON array.
    QTest::newRow("a list of no objects at all gives the built-in maps")
        << true << QByteArray(R"([1,"Frost Pyramid",null,[],true])") << built_in;
}

void TestMapList::fetch_results()
{
    QFETCH(bool, ok);
    QFETCH(QByteArray, list);
    QFETCH(QStringList, maps);
    QCOMPARE(names_of(MapRecord::from_fetch(ok, Json::parse(list))), maps);
}

void TestMapList::the_built_in_maps()
{
    const QList<MapRecord> maps = MapRecord::built_in_maps();
    // A wrong size ends the test here, before the loop below could index past the end of the list.
    QCOMPARE(maps.size(), 3);
    const QStringList ids{"frostbite_arena", "glacier_canyon", "frost_pyramid"};
    const QStringList sizes{"36m x 24m", "48m x 32m", "42m x 32m"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(maps[i].mapId, ids[i]);
        QCOMPARE(maps[i].sizeInfo, sizes[i]);
        QCOMPARE(maps[i].maxPlayers, 10);
        QVERIFY(maps[i].isInGame);
        QVERIFY(maps[i].isActive);
        // The wording is left open, so a description can be edited without changing this test.
        QVERIFY(!maps[i].description.isEmpty());
    }
}

void TestMapList::inspection_finds_the_named_map_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("shown");
    // Glacier Canyon has isInGame false and must still be found: the search does not skip such
    // maps.
    const QByteArray server(R"([{"mapId":"frostbite_arena","name":"Dazudoziz Arena"},{"mapId":"glacier_canyon","name":"Glacier Canyon","isInGame":false}])");
    QTest::newRow("glacier canyon in lower case") << server << "glacier canyon" << "Glacier Canyon";
    // A name that matches nothing gives the first map of the searched list, so there is a record
    // to show in either case.
    QTest::newRow("an unknown map shows the list's first") << server << "Moon Base" << "Dazudoziz Arena";
    QTest::newRow("an empty list searches the built-in maps") << QByteArray() << "FROST PYRAMID" << "Frost Pyramid";
    QTest::newRow("an unknown map among the built-in maps") << QByteArray() << "" << "Dazudoziz Arena";
}

void TestMapList::inspection_finds_the_named_map()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, asked);
    QFETCH(QString, shown);
    // The empty list is passed on directly. from_fetch would already swap in the built-in maps,
    // and the fallback inside find_for_inspection would never be reached.
    const QList<MapRecord> maps = list.isEmpty() ? QList<MapRecord>() : MapRecord::from_fetch(true, Json::parse(list));
    QCOMPARE(MapRecord::find_for_inspection(maps, asked).name, shown);
}

QTEST_MAIN(TestMapList)
#include "tst_map_list.moc"
