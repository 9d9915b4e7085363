#pragma once
// One room of the lobby's list, from the prepared card layout: name, map, players, ping and a
// join button per team, with a small spinner on the button being joined.

#include "lobby/RoomRecord.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;

class RoomCard : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* LAYOUT_PATH = "scenes/components/RoomCard";
    static constexpr double FULL_ROOM_OPACITY = 0.45;
    static constexpr double SPINNER_RADIANS_PER_SECOND = 6.0;

    explicit RoomCard(QWidget* parent = nullptr);

    // Fills the card from a record; called once, right after the card is in the list.
    void setup(const RoomRecord& data);
    // Back from joining to idle: texts restored, buttons enabled unless the room is full.
    void reset_join_state();
    void _apply_locale();

    QString room_id() const { return _room_id; }
    bool is_joining() const { return _is_joining; }
    int joining_team() const { return _joining_team; }
    QAbstractButton* penguin_button() const { return _penguin_button; }
    QAbstractButton* seal_button() const { return _seal_button; }
    QLabel* room_name_label() const { return _room_name; }
    QLabel* ping_label() const { return _ping; }
    QLabel* players_label() const { return _players; }

signals:
    void join_clicked(const QString& room_id, int team, bool has_code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _on_join_pressed(int team);
    void advance_spinner(double delta);
    QAbstractButton* joining_button() const;

    QWidget* _root = nullptr;
    QLabel* _room_name = nullptr;
    QLabel* _map_name = nullptr;
    QLabel* _players = nullptr;
    QLabel* _ping = nullptr;
    QAbstractButton* _penguin_button = nullptr;
    QAbstractButton* _seal_button = nullptr;

    QString _room_id;
    QString _raw_room_name = QStringLiteral("Dazudoziz Arena");
    bool _has_code = false;
    bool _is_full = false;
    bool _is_joining = false;
    int _joining_team = 0;
    double _spinner_angle = 0.0;
    QMetaObject::Connection _language_connection;
};
