/*
 * Turns the server's map list into records and back, and supplies a built-in list when the
 * server's is of no use. from_fetch joins the steps: parse, replace an empty result, then sort, so
 * its result holds at least one map. find_for_inspection makes the same replacement for an empty
 * list. The functions share no changing state.
 */
#include "lobby/MapRecord.h"

#include <algorithm>

using Json::JsonValue;

namespace {

QString text_of(const JsonValue& element, std::string_view key)
{
    // left() counts UTF-16 units and returns shorter text whole, so a long field is cut at 200
    // units.
    return Json::get_text(element, key).left(MapRecord::MAX_TEXT_CHARS);
}

MapRecord built_in(const char* id, const char* name, const char* size, const QString& description)
{
    MapRecord map;
    map.mapId = QString::fromLatin1(id);
    map.name = QString::fromLatin1(name);
    map.description = description;
    map.maxPlayers = 10;
    map.sizeInfo = QString::fromLatin1(size);
    return map;
}

}  // namespace

MapRecord MapRecord::from_json(const JsonValue& element)
{
    MapRecord map;
    map.name = text_of(element, "name");
    // The name has to be read first, since it stands in when there is no mapId.
    map.mapId = Json::has(element, "mapId") ? text_of(element, "mapId") : map.name;
    map.description = text_of(element, "description");
    map.maxPlayers = Json::get_int32(element, "maxPlayers", map.maxPlayers, 0, MAX_PLAYERS);
    map.sizeInfo = text_of(element, "sizeInfo");
    map.isInGame = Json::get_bool(element, "isInGame", true);
    map.isActive = Json::get_bool(element, "isActive", true);
    return map;
}

QList<MapRecord> MapRecord::list_from_json(const JsonValue& list)
{
    QList<MapRecord> maps;
    if (!list.is_array()) {
        return maps;
    }
    for (const JsonValue& element : list) {
        // Counts accepted maps, not elements: 70 elements of which 10 are not objects still give
        // 60 maps.
        if (maps.size() >= MAX_MAPS) {
            break;
        }
        if (element.is_object()) {
            maps.append(from_json(element));
        }
    }
    return maps;
}

JsonValue MapRecord::to_json() const
{
    JsonValue record = JsonValue::object();
    record["mapId"] = Json::from_qstring(mapId);
    record["name"] = Json::from_qstring(name);
    record["description"] = Json::from_qstring(description);
    record["maxPlayers"] = maxPlayers;
    record["sizeInfo"] = Json::from_qstring(sizeInfo);
    record["isInGame"] = isInGame;
    record["isActive"] = isActive;
    return record;
}

QList<MapRecord> MapRecord::built_in_maps()
{
    return {
        built_in("frostbite_arena", "Dazudoziz Arena", "36m x 24m",
                 QStringLiteral("Rampalar, siperler ve donmuş konteynerlerle dolu taktik bir 5v5 arena.")),
        built_in("glacier_canyon", "Glacier Canyon", "48m x 32m",
                 QStringLiteral("Kanyonun ortasından akan buzlu dere, iki köprü ve dere üzerinde hareket eden "
                                "sandallar.")),
        built_in("frost_pyramid", "Frost Pyramid", "42m x 32m",
                 QStringLiteral("Nehrin kıyısında yükselen basamaklı buz piramidi; zirvesinde efsanevi silah "
                                "seni bekliyor.")),
    };
}

int MapRecord::sort_rank(const MapRecord& map)
{
    const QString key = (map.mapId.isEmpty() ? map.name : map.mapId).toLower();
    // Both spellings are needed because the key may be a name: "Frostbite Arena" without an
    // identifier becomes "frostbite arena", with a space.
    if (key == QLatin1String("frostbite_arena") || key == QLatin1String("frostbite arena")) {
        return 1;
    }
    if (key == QLatin1String("glacier_canyon") || key == QLatin1String("glacier canyon")) {
        return 2;
    }
    if (key == QLatin1String("frost_pyramid") || key == QLatin1String("frost pyramid")) {
        return 3;
    }
    return UNLISTED_RANK;
}

void MapRecord::sort_by_rank(QList<MapRecord>& maps)
{
    // Stability matters because unlisted maps share rank 99: they stay in the server's order
    // behind the built-in ones.
    std::stable_sort(maps.begin(), maps.end(),
                     [](const MapRecord& a, const MapRecord& b) { return sort_rank(a) < sort_rank(b); });
}

QList<MapRecord> MapRecord::from_fetch(bool ok, const JsonValue& list)
{
    QList<MapRecord> maps = ok ? list_from_json(list) : QList<MapRecord>();
    // A failed fetch, a value that is not an array and an array without objects all end here.
    if (maps.isEmpty()) {
        maps = built_in_maps();
    }
    sort_by_rank(maps);
    return maps;
}

MapRecord MapRecord::find_for_inspection(const QList<MapRecord>& maps, const QString& map_name)
{
    const QList<MapRecord> searched = maps.isEmpty() ? built_in_maps() : maps;
    const QString wanted = map_name.toLower();
    for (const MapRecord& map : searched) {
        if (map.name.toLower() == wanted) {
            return map;
        }
    }
    // An empty argument was replaced above, so there is a first element; first() on an empty list
    // is undefined.
    return searched.first();
}
