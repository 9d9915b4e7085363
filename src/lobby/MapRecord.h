#pragma once
// One map of the server's map list or of the built-in rows, the list's order, and the look-up a
// notification about a map uses.

#include "engine/json/Json.h"

#include <QList>
#include <QString>

struct MapRecord {
    static constexpr int MAX_TEXT_CHARS = 200;
    // Lists longer than this keep their first maps only.
    static constexpr int MAX_MAPS = 64;
    static constexpr int MAX_PLAYERS = 1000;
    // The rank of a map that is not one of the three built-in ones.
    static constexpr int UNLISTED_RANK = 99;
    static inline const QString DEFAULT_NAME = QStringLiteral("Dazudoziz Arena");

    // The name when the server gives no identifier.
    QString mapId;
    // Empty when the server gives none; the preview then shows the default map.
    QString name;
    QString description;
    int maxPlayers = 10;
    QString sizeInfo;
    // False: announced, not yet playable.
    bool isInGame = true;
    bool isActive = true;

    // The name the preview shows: the default map's when the record has none.
    QString display_name() const { return name.isEmpty() ? DEFAULT_NAME : name; }

    static MapRecord from_json(const Json::JsonValue& element);
    // Every element that is an object, in list order; anything else in the list is dropped.
    static QList<MapRecord> list_from_json(const Json::JsonValue& list);
    Json::JsonValue to_json() const;

    // The three built-in maps, used whenever the server's list fails or holds no map.
    static QList<MapRecord> built_in_maps();
    // 1 Dazudoziz Arena, 2 Glacier Canyon, 3 Frost Pyramid, by the identifier (or the name when
    // there is none), lower-cased; any other map 99.
    static int sort_rank(const MapRecord& map);
    // Lower ranks first; maps of one rank keep their order.
    static void sort_by_rank(QList<MapRecord>& maps);
    // What a map fetch leaves in the lobby: the server's maps when it answered with at least one,
    // else the built-in ones; sorted either way.
    static QList<MapRecord> from_fetch(bool ok, const Json::JsonValue& list);
    // The map a notification names (case ignored) among `maps`, or among the built-in maps while
    // `maps` is empty; the list's first map when none has that name.
    static MapRecord find_for_inspection(const QList<MapRecord>& maps, const QString& map_name);

    bool operator==(const MapRecord&) const = default;
};
