#pragma once
// The global notification service: gathers the server's list, pushed messages, newly opened rooms
// and the device's own notices into one short list, keeps the unread count and the ids already
// received, and offers notifications as toasts.

#include "engine/json/Json.h"
#include "notifications/SeenNotificationIds.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class NotificationCenter;
class NotificationToast;
class Screen;

class NotificationManager : public QObject {
    Q_OBJECT

public:
    using JsonValue = Json::JsonValue;

    static constexpr int MAX_NOTIFICATIONS = 25;
    // Entries of one server list past this many are not read.
    static constexpr int MAX_SERVER_ENTRIES = 200;
    // Room ids remembered for the run; past it new rooms are no longer announced.
    static constexpr int MAX_KNOWN_ROOMS = 5000;
    static constexpr double FIRST_FETCH_DELAY = 1.5;
    static constexpr double POLL_INTERVAL = 60.0;
    static constexpr qint64 RECENT_MS = 300000;
    static constexpr qint64 ROOM_REPEAT_MS = 15000;
    static constexpr int LAYER_ORDER = 115;
    static constexpr const char* LOBBY_ROOT_NAME = "MainMenu";
    static constexpr const char* LOBBY_SCENE = "scenes/MainMenu";
    static constexpr const char* ARENA_SCENE = "scenes/ArenaGame";
    // How long a direct join waits for the arena screen to be taken.
    static constexpr double JOIN_WAIT_SECONDS = 1.0;

    explicit NotificationManager(QObject* parent = nullptr);
    ~NotificationManager() override;

    // The live service, or nullptr before start-up and after shut-down.
    static NotificationManager* get();

    int get_unread_count() const { return _unread_count; }
    void mark_all_read();
    // Newest first.
    const QList<JsonValue>& notifications() const { return _notifications; }
    const SeenNotificationIds& seen_ids() const { return _seen_ids; }

    void show_local_notification(const QString& title, const QString& message,
                                 const QString& category = QStringLiteral("reward"));
    void notify_room_created(const QString& room_id, const QString& room_name, const QString& map_name);

    // Offers a record for a toast: kept only while the lobby is current and no matchmaking waits there.
    void enqueue_toast(const JsonValue& notif);
    NotificationToast* toast() const;
    NotificationCenter* center() const;

    // The centre lists every notification; opening it marks them all read.
    void open_notification_center();
    void close_notification_center();

    // What pressing a notification does: nothing more for a reward, the map's preview in the
    // lobby, the lobby's matchmaking for an invitation, else straight into the room's match.
    void _execute_notification_action(const JsonValue& notif);

    // Whether the lobby is the current screen (its root named "MainMenu", or its layout path).
    static bool is_lobby_current();
    // The current screen when its root is named "MainMenu", else nullptr.
    static Screen* lobby_by_root_name();

signals:
    void notifications_updated(int unread_count);
    void map_inspect_requested(const QString& map_name);

private:
    void _sync_server_notifications();
    void apply_server_list(const JsonValue& list);
    void _on_notification_received(const JsonValue& notif_data);
    void _on_rooms_updated(const JsonValue& rooms);
    void schedule_poll();
    // The ids reach their file once at the end of the frame, however many pushed messages or new
    // rooms added one in it: each save is a synced write, and a burst must not cost one apiece.
    void save_seen_ids_soon();
    // Adds a normalised record; false when it was dropped (the player's own, or a duplicate).
    bool add_notification(const JsonValue& record, bool want_toast, bool count_unread);
    bool is_own_notification(const JsonValue& record) const;
    bool is_own_room(const QString& room_id, const QString& room_name) const;
    // prefix + now in ms, made unique against every id held or seen (also those of earlier runs).
    QString unique_id(const QString& prefix, qint64 now_ms) const;
    void join_directly(const QString& room_id, const QString& map_name);

    QList<JsonValue> _notifications;
    SeenNotificationIds _seen_ids;
    QSet<QString> _known_room_ids;
    bool _initial_rooms_loaded = false;
    bool _server_list_loaded = false;
    bool _seen_save_due = false;
    int _unread_count = 0;
    // Both belong to the main window's layer.
    QPointer<NotificationToast> _toast;
    QPointer<NotificationCenter> _center;
};
