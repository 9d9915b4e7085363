/*
 * Gathers four inputs (the polled server list, pushed messages, room list updates and local
 * notices) into one capped list and feeds the toast and the centre from it. An input is turned
 * into a normalised record, its id is checked against or added to the seen ids, and
 * add_notification then filters, stores, counts and offers the toast. Both windows call back into
 * _execute_notification_action, which acts by category and falls through to join_directly. The
 * seen ids outlive the run, while the list, the unread count and the known rooms start empty.
 */
#include "notifications/NotificationManager.h"

#include "engine/SceneTree.h"
#include "engine/Screen.h"
#include "network/JoinRequest.h"
#include "network/NetworkManager.h"
#include "notifications/NotificationCenter.h"
#include "notifications/NotificationRecord.h"
#include "notifications/NotificationToast.h"

#include <QMetaMethod>
#include <QPixmap>
#include <QPointer>

#include <QDateTime>

namespace {

// Set by the constructor and cleared by the destructor; get() hands it out, so callers check for
// nullptr.
NotificationManager* g_instance = nullptr;

using Record = Json::JsonValue;

qint64 now_ms()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// A room named exactly nickname plus this suffix counts as the player's own: with the nickname
// "Deniz", "Deniz'ın Arenası" matches.
const QString OWN_ARENA_SUFFIX = QStringLiteral("'ın Arenası");

// Goes by the id's prefix alone, case-sensitively. Such rooms are remembered but not announced;
// the fallback rooms in join_directly carry two of these prefixes.
bool is_official_room(const QString& room_id)
{
    return room_id.startsWith(QStringLiteral("room_frostbite_")) || room_id.startsWith(QStringLiteral("room_glacier_"))
        || room_id.startsWith(QStringLiteral("perm_"));
}

}  // namespace

NotificationManager::NotificationManager(QObject* parent) : QObject(parent)
{
    g_instance = this;
    // Loaded before the network signals are connected, so the first message is already checked
    // against ids from earlier runs.
    _seen_ids.load();
    QPixmap logo(QStringLiteral(":/assets/materials/logo.png"));
    if (logo.isNull()) {
        logo = QPixmap(QStringLiteral(":/icon.png"));
    }
    // Without a scene tree neither window is made and both pointers stay null, which is why the
    // other methods test them before use.
    if (SceneTree* tree = SceneTree::get()) {
        _toast = new NotificationToast(logo, [this](const JsonValue& record) { _execute_notification_action(record); });
        tree->add_to_layer(_toast, LAYER_ORDER);
        // Added after the card on the same layer, so it draws above it.
        _center = new NotificationCenter(
            logo, [this] { return _notifications; },
            [this](const JsonValue& record) { _execute_notification_action(record); });
        tree->add_to_layer(_center, LAYER_ORDER, SceneTree::LayerFit::FillWindow);
    }
    emit notifications_updated(0);
    if (NetworkManager* network = NetworkManager::get()) {
        connect(network, &NetworkManager::notification_received, this,
                &NotificationManager::_on_notification_received);
        connect(network, &NetworkManager::rooms_updated, this, &NotificationManager::_on_rooms_updated);
    }
    if (SceneTree* tree = SceneTree::get()) {
        // The first fetch runs whatever screen is current, unlike the later polls, which ask only
        // in the lobby.
        tree->create_timer(FIRST_FETCH_DELAY, this, [this] { _sync_server_notifications(); },
                           ProcessMode::Always);
        schedule_poll();
    }
}

NotificationManager::~NotificationManager()
{
    // A save put off to the end of the frame may still be pending; writing now keeps the ids added
    // in this frame.
    if (_seen_save_due) {
        _seen_ids.save();
    }
    // The window owns the card; it must not outlive the service whose action it calls.
    delete _toast.data();
    // If a window was already destroyed with its layer, its QPointer reads null and the delete
    // does nothing.
    delete _center.data();
    // A newer instance may have registered itself since; its pointer must stay.
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

NotificationManager* NotificationManager::get()
{
    return g_instance;
}

NotificationToast* NotificationManager::toast() const
{
    return _toast;
}

NotificationCenter* NotificationManager::center() const
{
    return _center;
}

void NotificationManager::open_notification_center()
{
    // Done before the window test, so the count drops to zero even when there is no centre.
    mark_all_read();
    if (_center != nullptr) {
        _center->open_center();
    }
}

void NotificationManager::close_notification_center()
{
    if (_center != nullptr) {
        _center->close_center();
    }
}

// Only the counter is reset: records hold no read mark of their own. The signal goes out even if
// the count was already zero.
void NotificationManager::mark_all_read()
{
    _unread_count = 0;
    emit notifications_updated(0);
}

bool NotificationManager::is_lobby_current()
{
    SceneTree* tree = SceneTree::get();
    if (tree == nullptr) {
        return false;
    }
    // Either test is enough, so this can be true while lobby_by_root_name() gives nullptr. Code
    // that needs the lobby object must check that pointer itself.
    return lobby_by_root_name() != nullptr || tree->current_scene_path() == QLatin1String(LOBBY_SCENE);
}

Screen* NotificationManager::lobby_by_root_name()
{
    SceneTree* tree = SceneTree::get();
    Screen* screen = tree != nullptr ? tree->current_scene() : nullptr;
    return screen != nullptr && screen->objectName() == QLatin1String(LOBBY_ROOT_NAME) ? screen : nullptr;
}

// --- Server list -------------------------------------------------------------------------------

void NotificationManager::schedule_poll()
{
    // Every 60 s of frame time, on every screen and while paused; only the lobby fetches.
    SceneTree::get()->create_timer(
        POLL_INTERVAL, this,
        [this] {
            // The screen is tested when the timer fires, not when it is set.
            if (is_lobby_current()) {
                _sync_server_notifications();
            }
            // Each timer arms the next one, outside the lobby test; inside it, the first firing on
            // another screen would end polling for good.
            schedule_poll();
        },
        ProcessMode::Always);
}

void NotificationManager::_sync_server_notifications()
{
    NetworkManager* network = NetworkManager::get();
    if (network == nullptr) {
        return;
    }
    network->fetch_notifications_http(
        [this](bool ok, const JsonValue& list) {
            // A failed, malformed or empty reply changes nothing, and _server_list_loaded stays
            // false, so the first list with entries still gets to restore the seen ones.
            if (ok && list.is_array() && !list.empty()) {
                apply_server_list(list);
            }
        },
        this);
}

void NotificationManager::apply_server_list(const JsonValue& list)
{
    // Entries already seen come back only on the run's first list, which fills the list again
    // after a restart; later polls would otherwise bring back what the cap already dropped.
    const bool restore_seen = !_server_list_loaded;
    _server_list_loaded = true;
    const qint64 now = now_ms();
    const qsizetype count = qMin<qsizetype>(static_cast<qsizetype>(list.size()), MAX_SERVER_ENTRIES);
    bool seen_changed = false;
    // From the last entry to the first: each goes to the front, so the server's order is kept.
    for (qsizetype i = count - 1; i >= 0; --i) {
        const JsonValue& entry = list[static_cast<size_t>(i)];
        if (!entry.is_object()) {
            continue;
        }
        // The default id is left empty on purpose: an entry without an id could not be recognised
        // at the next poll, so it is skipped below rather than given a new id each time.
        const Record record = NotificationRecord::normalise(entry, QString(), now);
        const QString id = NotificationRecord::text(record, "id");
        if (id.isEmpty()) {
            continue;
        }
        if (_seen_ids.contains(id)) {
            // An old entry never pushes out another source's notification: it fills free room only.
            if (restore_seen && _notifications.size() < MAX_NOTIFICATIONS) {
                // Restored entries are neither toasted nor counted as unread.
                add_notification(record, false, false);
            }
            continue;
        }
        // Marked before add_notification can refuse it, so one of the player's own entries is also
        // settled after its first appearance.
        _seen_ids.add(id);
        seen_changed = true;
        const bool is_seed = id.startsWith(QStringLiteral("notif_seed_"));
        const qint64 created = NotificationRecord::created_at_ms(record);
        // An entry 4 minutes old (240000 ms) is within RECENT_MS and may be toasted; one 6 minutes
        // old (360000 ms) is listed and counted silently. A zero or negative time counts as
        // recent.
        const bool is_recent = created <= 0 || now - created <= RECENT_MS;
        add_notification(record, !is_seed && is_recent, !is_seed);
    }
    // One write covers the whole list, and a poll that brought nothing new writes nothing.
    if (seen_changed) {
        _seen_ids.save();
    }
}

// --- Pushed notifications and rooms ------------------------------------------------------------

void NotificationManager::save_seen_ids_soon()
{
    SceneTree* tree = SceneTree::get();
    // With no tree there is no end of frame to wait for, so the ids are written at once.
    if (tree == nullptr) {
        _seen_ids.save();
        return;
    }
    if (_seen_save_due) {
        return;
    }
    _seen_save_due = true;
    tree->call_deferred(
        [this] {
            // Cleared as the save runs, so the next id added schedules a new one.
            _seen_save_due = false;
            _seen_ids.save();
        },
        this);
}

void NotificationManager::_on_notification_received(const JsonValue& notif_data)
{
    if (!notif_data.is_object()) {
        return;
    }
    const qint64 now = now_ms();
    // A message without an id gets one from the clock, such as notif_1700000000000, so two such
    // messages do not count as duplicates of each other.
    const Record record = NotificationRecord::normalise(notif_data, unique_id(QStringLiteral("notif_"), now), now);
    // Private rooms are never announced; the message is not marked as seen either.
    if (NotificationRecord::is_private_room(notif_data) || NotificationRecord::is_private_room(record)) {
        // The raw message is tested too because normalise does not carry over the invite flag and
        // code.
        return;
    }
    const QString id = NotificationRecord::text(record, "id");
    // A false result means the id is already held, so a message delivered twice, or already read
    // from the server list, stops here.
    if (!_seen_ids.add(id)) {
        return;
    }
    save_seen_ids_soon();
    add_notification(record, true, true);
}

void NotificationManager::_on_rooms_updated(const JsonValue& rooms)
{
    // An empty list does not count as the first one; the first list with rooms in it sets the
    // baseline.
    if (!rooms.is_array() || rooms.empty()) {
        return;
    }
    for (const JsonValue& room : rooms) {
        if (!room.is_object()) {
            continue;
        }
        const QString room_id = Json::get_line(room, "roomId", NotificationRecord::MAX_ID_LENGTH);
        if (room_id.isEmpty() || _known_room_ids.contains(room_id) || _known_room_ids.size() >= MAX_KNOWN_ROOMS) {
            continue;
        }
        // Remembered before the filters below, so a room that is skipped as official, own or
        // private is not looked at again in this run, even under a new name.
        _known_room_ids.insert(room_id);
        const QString room_name =
            Json::get_line(room, "roomName", NotificationRecord::MAX_NAME_LENGTH, QStringLiteral("Winter Arena"));
        const QString map_name =
            Json::get_line(room, "mapName", NotificationRecord::MAX_NAME_LENGTH, QStringLiteral("Dazudoziz Arena"));
        // Rooms of the first list existed before the player arrived, so they are only remembered.
        if (_initial_rooms_loaded && !is_official_room(room_id) && !is_own_room(room_id, room_name)
            && !NotificationRecord::is_private_room(room)) {
            notify_room_created(room_id, room_name, map_name);
        }
    }
    // Set after the loop; set inside it, the second room of the first list would already be
    // announced.
    _initial_rooms_loaded = true;
}

void NotificationManager::notify_room_created(const QString& room_id, const QString& room_name,
                                              const QString& map_name)
{
    // This method can be called directly, without the checks in _on_rooms_updated, and the name is
    // all it has to judge by.
    if (NotificationRecord::is_private_room_name(room_name)) {
        return;
    }
    const qint64 now = now_ms();
    // The same room is announced again only after ROOM_REPEAT_MS: a repeat 14999 ms after the held
    // record is dropped, one at 15000 ms passes. A record that has left the list no longer blocks.
    for (const Record& held : _notifications) {
        if (NotificationRecord::text(held, "category") == QLatin1String(NotificationRecord::CATEGORY_ROOM_CREATED)
            && NotificationRecord::text(held, "roomId") == room_id
            && now - NotificationRecord::created_at_ms(held) < ROOM_REPEAT_MS) {
            return;
        }
    }
    const Record source = {
        {"id", Json::from_qstring(unique_id(QStringLiteral("local_room_") + room_id + QLatin1Char('_'), now))},
        {"category", NotificationRecord::CATEGORY_ROOM_CREATED},
        {"titleTr", Json::from_qstring(QStringLiteral("🔥 Yeni Oyun Kuruldu: ") + room_name)},
        {"titleEn", Json::from_qstring(QStringLiteral("🔥 New Game Created: ") + room_name)},
        {"messageTr", Json::from_qstring(map_name + QStringLiteral(" haritasında yeni bir maç başladı! Rakiplerin buz üstünde seni bekliyor, hemen katıl!"))},
        {"messageEn", Json::from_qstring(QStringLiteral("A new match just started on ") + map_name + QStringLiteral("! Rivals are waiting on the ice—join the battle now!"))},
        {"roomId", Json::from_qstring(room_id)},
        {"roomName", Json::from_qstring(room_name)},
        {"mapName", Json::from_qstring(map_name)},
        {"createdAtMs", now},
    };
    // Room and map names come from outside, so the finished texts go through the same length
    // limits as server entries.
    const Record record = NotificationRecord::normalise(source, QString(), now);
    // Keeps unique_id from giving out this id again once the record has dropped off the list.
    _seen_ids.add(NotificationRecord::text(record, "id"));
    save_seen_ids_soon();
    add_notification(record, true, true);
}

void NotificationManager::show_local_notification(const QString& title, const QString& message,
                                                  const QString& category)
{
    const qint64 now = now_ms();
    const Record source = {
        {"id", Json::from_qstring(unique_id(QStringLiteral("local_reward_"), now))},
        {"category", Json::from_qstring(category)},
        {"titleTr", Json::from_qstring(title)},
        {"titleEn", Json::from_qstring(title)},
        {"messageTr", Json::from_qstring(message)},
        {"messageEn", Json::from_qstring(message)},
        {"roomId", ""},
        {"roomName", ""},
        {"mapName", ""},
        {"createdAtMs", now},
    };
    const Record record = NotificationRecord::normalise(source, QString(), now);
    // Reaches the file with the next save.
    _seen_ids.add(NotificationRecord::text(record, "id"));
    // Toasted and listed, but not added to the unread count.
    add_notification(record, true, false);
}

// --- The shared step -----------------------------------------------------------------------------

bool NotificationManager::add_notification(const JsonValue& record, bool want_toast, bool count_unread)
{
    // Tested here so the rule holds for every source; a refused record touches neither the list,
    // the count nor the toast.
    if (is_own_notification(record)) {
        return false;
    }
    const QString id = NotificationRecord::text(record, "id");
    // Records without an id cannot be compared, so they skip the duplicate test.
    if (!id.isEmpty()) {
        for (const Record& held : _notifications) {
            if (NotificationRecord::text(held, "id") == id) {
                return false;
            }
        }
    }
    _notifications.prepend(record);
    // A 26th record pushes out the last one. The unread count is not lowered for it, so it can
    // exceed the length of the list.
    while (_notifications.size() > MAX_NOTIFICATIONS) {
        _notifications.removeLast();
    }
    if (count_unread) {
        ++_unread_count;
        emit notifications_updated(_unread_count);
    }
    // A closed centre needs no update, since it rebuilds its list on opening.
    if (_center != nullptr && _center->is_open()) {
        _center->rebuild_list();
    }
    if (!want_toast) {
        return true;
    }
    const bool dnd = NetworkManager::get() != nullptr && NetworkManager::get()->dnd_mode();
    // Do-not-disturb silences only the toast of an invitation; the record is already listed and
    // counted.
    if (dnd && NotificationRecord::text(record, "category") == QLatin1String(NotificationRecord::CATEGORY_INVITE)) {
        return true;
    }
    enqueue_toast(record);
    // True means the record was listed; enqueue_toast may still have dropped the toast.
    return true;
}

bool NotificationManager::is_own_room(const QString& room_id, const QString& room_name) const
{
    const NetworkManager* network = NetworkManager::get();
    if (network == nullptr) {
        return false;
    }
    // Without the empty test, a record that names no room would match whenever the current room id
    // is empty too.
    if (!room_id.isEmpty() && room_id == network->current_room_id()) {
        return true;
    }
    const QString nick = network->nickname().trimmed();
    // An empty nickname would otherwise claim a room named with the bare suffix.
    return !nick.isEmpty() && room_name == nick + OWN_ARENA_SUFFIX;
}

bool NotificationManager::is_own_notification(const JsonValue& record) const
{
    if (is_own_room(NotificationRecord::text(record, "roomId"), NotificationRecord::text(record, "roomName"))) {
        return true;
    }
    const NetworkManager* network = NetworkManager::get();
    const QString nick = network != nullptr ? network->nickname().trimmed() : QString();
    if (nick.isEmpty()) {
        return false;
    }
    // The closing space ends the name: for the nickname "Ali" a title about "Aliye" does not
    // match.
    const QString own_title = QStringLiteral("❄\uFE0F ") + nick + QLatin1Char(' ');
    return NotificationRecord::text(record, "titleTr").startsWith(own_title)
        || NotificationRecord::text(record, "titleEn").startsWith(own_title);
}

// Tries the plain id first, then numbered ones: notif_1700000000000, notif_1700000000000_2, then
// _3. It reserves nothing, so the caller must add the id to the seen ids or the list before asking
// again.
QString NotificationManager::unique_id(const QString& prefix, qint64 now) const
{
    const QString base = prefix + QString::number(now);
    QString id = base;
    for (int n = 2; _seen_ids.contains(id) || std::any_of(_notifications.begin(), _notifications.end(),
                                                            [&id](const Record& held) {
                                                                return NotificationRecord::text(held, "id") == id;
                                                            });
         ++n) {
        id = base + QLatin1Char('_') + QString::number(n);
    }
    return id;
}

// --- Toasts and actions --------------------------------------------------------------------------

void NotificationManager::enqueue_toast(const JsonValue& notif)
{
    // A toast refused here is dropped, not kept for later; its record stays in the centre.
    if (_toast == nullptr || !is_lobby_current()) {
        return;
    }
    if (Screen* screen = SceneTree::get()->current_scene()) {
        // A screen without this property yields an invalid QVariant, which reads as false, so the
        // toast goes through.
        if (screen->property("_is_matchmaking_active").toBool()) {
            return;
        }
    }
    _toast->enqueue(notif);
}

void NotificationManager::_execute_notification_action(const JsonValue& notif)
{
    close_notification_center();
    // A record with no category is handled as a created room and so leads to a join.
    const QString category = Json::get_text(notif, "category", QString::fromLatin1(NotificationRecord::CATEGORY_ROOM_CREATED));
    const QString room_id = Json::get_text(notif, "roomId");
    const QString map_name = Json::get_text(notif, "mapName", QStringLiteral("Dazudoziz Arena"));
    if (category == QLatin1String(NotificationRecord::CATEGORY_REWARD)) {
        return;
    }
    // Away from the lobby this case falls through, and the press joins a match instead of showing
    // the preview.
    if (category == QLatin1String(NotificationRecord::CATEGORY_NEW_MAP) && is_lobby_current()) {
        emit map_inspect_requested(map_name);
        return;
    }
    if (category == QLatin1String(NotificationRecord::CATEGORY_INVITE)) {
        Screen* lobby = lobby_by_root_name();
        // The lobby is known here only as a Screen, so the slot is looked up by its exact
        // signature. If the lobby or the slot is absent, the invitation becomes a direct join.
        if (lobby != nullptr
            && lobby->metaObject()->indexOfMethod("join_matchmaking_from_invite(QString,QString)") >= 0) {
            QMetaObject::invokeMethod(lobby, "join_matchmaking_from_invite", Q_ARG(QString, room_id),
                                      Q_ARG(QString, map_name));
            return;
        }
    }
    join_directly(room_id, map_name);
}

void NotificationManager::join_directly(const QString& room_id, const QString& map_name)
{
    NetworkManager* network = NetworkManager::get();
    SceneTree* tree = SceneTree::get();
    if (network == nullptr || tree == nullptr) {
        return;
    }
    QString room = room_id;
    // With no room given, the map name picks one: "Frost Canyon" leads to room_glacier_1, any name
    // without "canyon" to room_frostbite_1.
    if (room.isEmpty()) {
        room = map_name.toLower().contains(QStringLiteral("canyon")) ? QStringLiteral("room_glacier_1")
                                                                    : QStringLiteral("room_frostbite_1");
    }
    if (Screen* lobby = lobby_by_root_name()) {
        // Only a screen that has the flag is told; it then treats itself as leaving.
        if (lobby->metaObject()->indexOfProperty("_is_transitioning") >= 0) {
            lobby->setProperty("_is_transitioning", true);
        }
    }
    network->set_current_room_map(map_name);
    // Teams 1 and 2 are kept; any other value, such as 0, becomes 1.
    const int team = network->current_team() == 1 || network->current_team() == 2 ? network->current_team() : 1;
    // The join goes out only once the arena screen has really been taken; a change that was
    // refused (another change under way) joins nothing.
    auto* waiter = new QObject(this);
    // Connected before the change is requested, so a change completed within that call is not
    // missed. The waiter is the connection's context: deleting it disconnects the handler.
    connect(tree, &SceneTree::scene_changed, waiter, [waiter, room, team](const QString& path) {
        // deleteLater takes effect only back in the event loop, so another scene_changed can
        // arrive first; the flag keeps it from joining a second time.
        if (waiter->property("done").toBool()) {
            return;
        }
        waiter->setProperty("done", true);
        waiter->deleteLater();
        // The first change decides: if it led to another screen, the wait ends without a join.
        if (path == QLatin1String(ARENA_SCENE)) {
            if (NetworkManager* nm = NetworkManager::get()) {
                nm->join_room(JoinRequest{room, team, QString()});
            }
        }
    });
    // When no change follows, this removes the waiter, so a visit to the arena long afterwards
    // does not trigger the old join.
    tree->create_timer(JOIN_WAIT_SECONDS, waiter, [waiter] { waiter->deleteLater(); }, ProcessMode::Always);
    network->change_scene_safely(QString::fromLatin1(ARENA_SCENE));
}
