/*
 * Keeps received ids in two containers that change together: a list for the order and a set for
 * quick lookup. load() refills both through add(), so duplicates and empty texts in the file drop
 * out, and save() writes the newest part of the list.
 */
#include "notifications/SeenNotificationIds.h"

#include "engine/json/Json.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/JsonFile.h"
#include "engine/storage/UserData.h"
#include "notifications/NotificationRecord.h"

#include <QFileInfo>

void SeenNotificationIds::load()
{
    _order.clear();
    _set.clear();
    const QString path = UserData::path(QString::fromLatin1(FILE_NAME));
    if (path.isEmpty() || QFileInfo(path).size() > MAX_FILE_BYTES) {
        return;
    }
    const Json::JsonValue document = JsonFile::read(path);
    if (!document.is_array()) {
        return;
    }
    for (const auto& element : document) {
        add(Json::to_text(element).left(NotificationRecord::MAX_ID_LENGTH));
    }
}

bool SeenNotificationIds::save() const
{
    const QString path = UserData::path(QString::fromLatin1(FILE_NAME));
    if (path.isEmpty()) {
        return false;
    }
    Json::JsonValue document = Json::JsonValue::array();
    // Starts at the newest FILE_CAPACITY ids: 450 ids start at index 150, while 40 would give -260
    // and start at 0.
    for (qsizetype i = qMax<qsizetype>(0, _order.size() - FILE_CAPACITY); i < _order.size(); ++i) {
        document.push_back(Json::from_qstring(_order.at(i)));
    }
    return JsonFile::write(path, document);
}

bool SeenNotificationIds::add(const QString& id)
{
    if (id.isEmpty() || _set.contains(id)) {
        return false;
    }
    if (_order.size() >= MEMORY_CAPACITY) {
        // The oldest id leaves both containers, so it would count as new again.
        _set.remove(_order.takeFirst());
    }
    _order.append(id);
    _set.insert(id);
    return true;
}
