#pragma once
// The store's catalogue of wearable items: the built-in rows until the server's list arrives,
// the categories, and the reconciling of the list with the equipped set.

#include "engine/json/Json.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>

// One per lobby screen. The store's cards and the wardrobe read and change these very records
// (found again by their itemId, since a fetch may replace the list while a card is shown).
class StoreCatalogue : public QObject {
    Q_OBJECT

public:
    // More entries than any store shows are cut off where the list is read.
    static constexpr int MAX_ITEMS = 200;
    static inline const QString DEFAULT_SLOT = QStringLiteral("head");

    struct Category {
        const char* id;
        const char* icon;
        const char* text_key;
    };
    static const std::array<Category, 3> CATEGORIES;

    explicit StoreCatalogue(QObject* parent = nullptr);

    // The eight built-in items, in their order.
    static Json::JsonValue builtin_items();
    // Whether an item shows under a category: "all" shows every item, "head" and "glasses" their
    // slot (a missing slot counts as "head").
    static bool shows_in(const Json::JsonValue& item, const QString& category);
    static QString slot_of(const Json::JsonValue& item);

    // _cached_cosmetics: only objects, in display order.
    const Json::JsonValue& items() const { return _cached_cosmetics; }
    QStringList item_ids() const;
    // The record of that item, or nullptr.
    Json::JsonValue* find(const QString& item_id);
    // The items of a category, in order (copies).
    Json::JsonValue items_in(const QString& category) const;

    // Applies a fetch result: a successful non-empty list replaces the catalogue whole (entries
    // that are not objects are dropped), otherwise the held one stays; then every record is
    // reconciled with the equipped set, which it may change. Returns whether the itemIds held
    // afterwards are those held before, in the same order.
    bool apply_fetch(bool ok, const Json::JsonValue& list, Json::JsonValue& equipped);

    // The equipped set gets the server's worn items; a record the set already wears is marked worn.
    void reconcile(Json::JsonValue& equipped);

    // A buy or an ad unlock in flight for an item: its buttons wait (in the store and the
    // wardrobe, also on a card drawn anew meanwhile) so no second request is sent.
    bool is_busy(const QString& item_id) const { return _busy.contains(item_id); }
    void set_busy(const QString& item_id, bool busy);
    // While a rewarded ad shows, every ad button waits.
    bool ad_showing() const { return _ad_showing; }
    void set_ad_showing(bool showing);

    // The wardrobe's category ("all", "head" or "glasses"), kept across openings of match
    // preparation for the life of the lobby screen.
    QString prep_selected_category() const { return _prep_selected_category; }
    void set_prep_selected_category(const QString& category) { _prep_selected_category = category; }

signals:
    void busy_changed();

private:
    Json::JsonValue _cached_cosmetics;
    QSet<QString> _busy;
    bool _ad_showing = false;
    QString _prep_selected_category = QStringLiteral("all");
};
