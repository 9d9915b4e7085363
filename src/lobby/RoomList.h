#pragma once
// The lobby's room list: the held rooms, the search, the open-before-full order and the pages of
// eight cards added as the player scrolls, with the reused "loading more" indicator.

#include "lobby/RoomRecord.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <random>

class QLabel;
class QLineEdit;
class QScrollArea;
class QWidget;
class RoomCard;

class RoomList : public QObject {
    Q_OBJECT

public:
    static constexpr int PAGE_SIZE = 8;
    static constexpr double PAGE_PAUSE_SECONDS = 0.12;
    // A page is asked for when the list is scrolled this close to its end.
    static constexpr int LOAD_MORE_MARGIN_PX = 60;

    struct Nodes {
        QScrollArea* scroll = nullptr;   // optional
        QWidget* list = nullptr;         // optional: without it nothing is drawn
        QLineEdit* search = nullptr;     // optional
        QLabel* stats = nullptr;         // optional
    };
    // Whether the list may be redrawn now (the lobby is on screen and not leaving).
    using CanRedraw = std::function<bool()>;

    RoomList(const Nodes& nodes, CanRedraw can_redraw, QObject* parent = nullptr);

    // Connects the search input and the scroll bar; once.
    void _setup_search_and_lazy_load();
    // Normalises a server list and shows it.
    void _update_rooms_list(const Json::JsonValue& rooms);
    void show_records(const QList<RoomRecord>& rooms);
    void _apply_room_filtering(bool reset_scroll = false);
    void _load_more_rooms();
    void _update_search_stats();
    void _on_search_query_changed(const QString& query);
    void _on_rooms_scroll_changed(int value);

    const QList<RoomRecord>& last_rooms() const { return _last_rooms_cache; }
    const QList<RoomRecord>& filtered_rooms() const { return _filtered_rooms; }
    int displayed_room_count() const { return _displayed_room_count; }
    bool is_lazy_loading() const { return _is_lazy_loading; }
    QWidget* lazy_loader_indicator() const { return _lazy_loader_indicator; }
    QList<RoomCard*> cards() const;

    // The shuffle's source; tests seed it.
    void seed_shuffle(unsigned seed) { _rng.seed(seed); }

signals:
    // A card's team button was pressed.
    void card_join_clicked(RoomCard* card, const RoomRecord& record, int team, bool has_code);

private:
    void clear_list();
    void add_card(const RoomRecord& record);
    void add_centred_label(const QString& text);
    void _show_lazy_load_indicator();
    void _hide_lazy_load_indicator();
    void add_page(int end);

    Nodes _n;
    CanRedraw _can_redraw;
    QList<RoomRecord> _last_rooms_cache;
    QList<RoomRecord> _filtered_rooms;
    int _displayed_room_count = 0;
    QString _search_filter_text;
    bool _is_lazy_loading = false;
    // Grows with every rebuild, so a page waiting out its pause knows it belongs to an old list.
    int _rebuild_serial = 0;
    QPointer<QWidget> _lazy_loader_indicator;
    std::mt19937 _rng{std::random_device{}()};
};
