#pragma once
// The wardrobe of match preparation: the store's catalogue as small cards by category, to take
// off, put on, buy or unlock by ads without leaving preparation.

#include "engine/json/Json.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QGridLayout;
class QPushButton;
class StoreCatalogue;

// Lives in the preparation window's right panel and goes with it. It holds no catalogue of its
// own: it draws and changes the store's records and the equipped set. Its server calls answer
// to the catalogue (which lives with the lobby), so a reply after the window is gone still
// changes the shared state and touches none of the freed widgets.
class PrepWardrobe : public QWidget {
    Q_OBJECT

public:
    struct Lobby {
        std::function<void()> update_preview;  // the preparation's character
        std::function<void()> pulse_coin_badge;
    };

    PrepWardrobe(StoreCatalogue* catalogue, Lobby lobby, QWidget* panel);

    void _render_prep_items();

    QWidget* grid() const { return _prep_items_grid; }
    QAbstractButton* category_button(const QString& id) const;
    // The card of an item, or nullptr.
    QWidget* card(const QString& item_id) const;
    QList<QWidget*> cards() const;

private:
    QWidget* make_card(const Json::JsonValue& item);
    void style_category_buttons();
    void on_busy_changed();
    void take_off(const QString& item_id, QAbstractButton* button);
    void put_on(const QString& item_id, QAbstractButton* button);
    void buy(const QString& item_id, QAbstractButton* button);
    void watch_ad(const QString& item_id, QAbstractButton* button);

    // Steps after a success that reach the window, each only while it still exists.
    static void refresh(const QPointer<PrepWardrobe>& wardrobe);
    static void wear_and_tell_server(StoreCatalogue* catalogue, const Json::JsonValue& item);

    StoreCatalogue* _catalogue;
    Lobby _lobby;
    QWidget* _prep_items_grid = nullptr;
    QGridLayout* _grid_layout = nullptr;
    QList<QPushButton*> _category_buttons;
};
