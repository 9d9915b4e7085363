/*
 * Holds the last received rooms, filters and shuffles them into a second list, and draws that list
 * as cards one page at a time. New rooms or a changed search text go through
 * _apply_room_filtering, which starts again from the first page; scrolling near the end makes
 * _load_more_rooms add the next one. _displayed_room_count tells how far into _filtered_rooms the
 * cards reach, and _rebuild_serial lets a delayed page notice that the list has been rebuilt
 * since. Typing and scrolling are heard only after _setup_search_and_lazy_load has run.
 */
#include "lobby/RoomList.h"

#include "engine/SceneTree.h"
#include "lobby/RoomCard.h"
#include "ui/LocaleManager.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Without a LocaleManager the key itself is shown.
QString t(const char* key)
{
    const LocaleManager* locale = LocaleManager::get();
    return locale ? locale->t(QString::fromLatin1(key)) : QString::fromLatin1(key);
}

// No LocaleManager counts as Turkish.
bool is_turkish()
{
    const LocaleManager* locale = LocaleManager::get();
    return !locale || locale->current_lang() == QLatin1String("tr");
}

QString localized(const QString& room_name)
{
    const LocaleManager* locale = LocaleManager::get();
    return locale ? locale->localize_room_name(room_name) : room_name;
}

// Returns the list's vertical layout and replaces a layout of any other kind. A widget accepts one
// layout only, so the old one has to be deleted before the new one is created. Top alignment keeps
// a few cards from spreading over the whole height.
QVBoxLayout* column_of(QWidget* list)
{
    if (!list) {
        return nullptr;
    }
    auto* column = qobject_cast<QVBoxLayout*>(list->layout());
    if (!column) {
        delete list->layout();
        column = new QVBoxLayout(list);
    }
    column->setAlignment(Qt::AlignTop);
    return column;
}

}  // namespace

RoomList::RoomList(const Nodes& nodes, CanRedraw can_redraw, QObject* parent)
    : QObject(parent), _n(nodes), _can_redraw(std::move(can_redraw))
{
}

void RoomList::_setup_search_and_lazy_load()
{
    if (_n.search) {
        connect(_n.search, &QLineEdit::textChanged, this, &RoomList::_on_search_query_changed);
    }
    if (_n.scroll) {
        connect(_n.scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &RoomList::_on_rooms_scroll_changed);
    }
}

void RoomList::_update_rooms_list(const Json::JsonValue& rooms)
{
    show_records(RoomRecord::list_from_json(rooms));
}

void RoomList::show_records(const QList<RoomRecord>& rooms)
{
    _last_rooms_cache = rooms;
    _apply_room_filtering(true);
}

void RoomList::_apply_room_filtering(bool reset_scroll)
{
    // The new serial disowns pages still waiting on the timer or a deferred call. Such a page
    // returns before it clears the loading flag, so the flag has to be cleared here or no later
    // page would load.
    ++_rebuild_serial;
    _is_lazy_loading = false;
    QList<RoomRecord> open_rooms;
    QList<RoomRecord> full_rooms;
    for (const RoomRecord& room : std::as_const(_last_rooms_cache)) {
        if (room.matches(_search_filter_text, localized(room.roomName))) {
            (room.is_full() ? full_rooms : open_rooms).append(room);
        }
    }
    // The groups are shuffled apart and then joined, so the order is random within each but a full
    // room never comes before an open one.
    std::shuffle(open_rooms.begin(), open_rooms.end(), _rng);
    std::shuffle(full_rooms.begin(), full_rooms.end(), _rng);
    _filtered_rooms = open_rooms + full_rooms;
    _displayed_room_count = 0;

    // When drawing is refused the new data is already in place: the displayed count is 0 and the
    // cards drawn earlier stay up until a later call may redraw.
    if (!_n.list || (_can_redraw && !_can_redraw())) {
        return;
    }
    clear_list();
    if (_filtered_rooms.isEmpty()) {
        add_centred_label(t(_search_filter_text.isEmpty() ? "menu_no_rooms" : "menu_no_search_results"));
        _update_search_stats();
        return;
    }
    // The displayed count is 0 here, so the first page is drawn at once, without pause or
    // indicator.
    _load_more_rooms();
    if (reset_scroll && _n.scroll) {
        _n.scroll->verticalScrollBar()->setValue(0);
    }
    _update_search_stats();
}

void RoomList::_load_more_rooms()
{
    if (_is_lazy_loading || _displayed_room_count >= _filtered_rooms.size() || !_n.list) {
        return;
    }
    // With 20 matching rooms the ends are 8, 16 and 20.
    const int end = std::min<int>(_displayed_room_count + PAGE_SIZE, _filtered_rooms.size());
    if (_displayed_room_count == 0 || _filtered_rooms.size() <= PAGE_SIZE) {
        add_page(end);
        return;
    }
    // Scroll events keep arriving during the pause; this flag stops them from asking for the same
    // page again.
    _is_lazy_loading = true;
    _show_lazy_load_indicator();
    SceneTree* tree = SceneTree::get();
    const int serial = _rebuild_serial;
    const auto finish = [this, serial] {
        // A rebuild during the pause already drew the new list's first page.
        if (serial != _rebuild_serial) {
            return;
        }
        // The indicator leaves the layout before the cards are appended, otherwise they would land
        // below it.
        _hide_lazy_load_indicator();
        _is_lazy_loading = false;
        add_page(std::min<int>(_displayed_room_count + PAGE_SIZE, _filtered_rooms.size()));
    };
    if (tree) {
        tree->create_timer(PAGE_PAUSE_SECONDS, this, finish);
    } else {
        finish();
    }
}

void RoomList::add_page(int end)
{
    for (int i = _displayed_room_count; i < end; ++i) {
        add_card(_filtered_rooms.at(i));
    }
    _displayed_room_count = end;
    _update_search_stats();
    // When the cards do not fill the visible list there is nothing to scroll, so the next page
    // comes at once after the layout has settled.
    if (SceneTree* tree = SceneTree::get(); tree && _n.scroll && _displayed_room_count < _filtered_rooms.size()) {
        const int serial = _rebuild_serial;
        // Each page checks again, so pages follow one another until the scroll bar has a range or
        // the rooms run out.
        tree->call_deferred(
            [this, serial] {
                if (serial != _rebuild_serial || !_n.scroll || !_n.list) {
                    return;
                }
                _n.list->adjustSize();
                QScrollBar* bar = _n.scroll->verticalScrollBar();
                if (bar->maximum() <= 0) {
                    _load_more_rooms();
                }
            },
            this);
    }
}

void RoomList::add_card(const RoomRecord& record)
{
    QVBoxLayout* column = column_of(_n.list);
    auto* card = new RoomCard(_n.list);
    column->addWidget(card);
    card->setup(record);
    card->show();
    // The record is captured by value, so the signal carries the room as it was when the card was
    // drawn. The connection ends with the card, which keeps the captured pointer valid whenever
    // this runs.
    connect(card, &RoomCard::join_clicked, this, [this, card, record](const QString&, int team, bool has_code) {
        emit card_join_clicked(card, record, team, has_code);
    });
}

void RoomList::add_centred_label(const QString& text)
{
    auto* label = new QLabel(text, _n.list);
    label->setObjectName(QStringLiteral("EmptyRoomsLabel"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    column_of(_n.list)->addWidget(label);
    label->show();
}

// Every child goes except the indicator, which is taken out and kept for the next page.
void RoomList::clear_list()
{
    _hide_lazy_load_indicator();
    QVBoxLayout* column = column_of(_n.list);
    // takeAt hands over the layout item but leaves the widget to its parent, so both are disposed
    // of separately. Hiding at once lets cards() skip a card still waiting for its deletion.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* widget = item->widget(); widget && widget != _lazy_loader_indicator) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

void RoomList::_show_lazy_load_indicator()
{
    if (!_lazy_loader_indicator) {
        auto* panel = new QLabel(QStringLiteral("❄\uFE0F ") + t("menu_lazy_loading_more"), _n.list);
        panel->setObjectName(QStringLiteral("LazyLoadIndicator"));
        panel->setAlignment(Qt::AlignCenter);
        panel->setStyleSheet(QStringLiteral("QLabel { font-size: 13pt; border: 1px solid rgba(140,200,255,0.6);"
                                            " border-radius: 8px; padding: 6px; color: #cfe8ff; }"));
        _lazy_loader_indicator = panel;
    }
    // Added anew each time, so that it stands below the last card.
    column_of(_n.list)->addWidget(_lazy_loader_indicator);
    _lazy_loader_indicator->show();
}

void RoomList::_hide_lazy_load_indicator()
{
    if (!_lazy_loader_indicator || !_n.list) {
        return;
    }
    column_of(_n.list)->removeWidget(_lazy_loader_indicator);
    _lazy_loader_indicator->hide();
}

void RoomList::_update_search_stats()
{
    if (!_n.stats) {
        return;
    }
    if (_last_rooms_cache.isEmpty()) {
        _n.stats->clear();
        return;
    }
    const QString pattern = is_turkish() ? QStringLiteral("%1 / %2 arena") : QStringLiteral("%1 / %2 arenas");
    // The total counts rooms that pass the search, not all held ones: 20 held, 12 matching and one
    // page drawn gives "8 / 12".
    _n.stats->setText(pattern.arg(_displayed_room_count).arg(_filtered_rooms.size()));
}

void RoomList::_on_search_query_changed(const QString& query)
{
    _search_filter_text = query.trimmed().toLower();
    _apply_room_filtering(true);
}

void RoomList::_on_rooms_scroll_changed(int value)
{
    if (_is_lazy_loading || !_n.scroll) {
        return;
    }
    const QScrollBar* bar = _n.scroll->verticalScrollBar();
    // A Qt scroll bar's maximum already leaves out the visible page: it is the end itself.
    const int end = bar->maximum();
    // With a maximum of 1000 the next page is asked for from 940 on. A maximum of 0 is left to the
    // deferred check in add_page.
    if (end > 0 && value >= end - LOAD_MORE_MARGIN_PX && _displayed_room_count < _filtered_rooms.size()) {
        _load_more_rooms();
    }
}

QList<RoomCard*> RoomList::cards() const
{
    QList<RoomCard*> found;
    if (!_n.list) {
        return found;
    }
    for (RoomCard* card : _n.list->findChildren<RoomCard*>(Qt::FindDirectChildrenOnly)) {
        // isHidden tells only of a card hidden itself, so cards still count while the lobby around
        // them is not on screen.
        if (!card->isHidden()) {
            found.append(card);
        }
    }
    return found;
}
