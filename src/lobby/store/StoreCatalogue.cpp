/*
 * Holds the store's items as JSON records, starting from a built-in list that a usable fetched
 * list replaces whole. Readers take the items of one category, while find hands out a record to
 * change in place. The equipped set belongs to the caller and is passed in; each fetch, even a
 * failed one, ends in reconcile, which matches the records' isEquipped flags with that set. Busy
 * items and the ad flag share one signal, sent only on a real change.
 */
#include "lobby/store/StoreCatalogue.h"

using Json::JsonValue;

// The ids "head" and "glasses" are the slot texts of the built-in items, which shows_in compares
// as they stand. Renaming one here alone would empty its category.
const std::array<StoreCatalogue::Category, 3> StoreCatalogue::CATEGORIES{{
    {"all", "✨", "store_cat_all"},
    {"head", "👑", "store_cat_head"},
    {"glasses", "🕶\uFE0F", "store_cat_glasses"},
}};

namespace {

// The text parameters share one type, so a swapped pair still compiles. The unlocked flag is
// independent of required_ads: hat_leather_bork asks for 2 ads yet starts unlocked.
JsonValue builtin(const char* id, const char* name, const char* description, const char* slot, const char* mesh,
                  const char* primary, const char* secondary, const char* glow, double glow_energy, int required_ads,
                  bool unlocked)
{
    JsonValue item = JsonValue::object();
    item["itemId"] = id;
    item["name"] = name;
    item["description"] = description;
    item["slot"] = slot;
    item["meshType"] = mesh;
    item["primaryColor"] = primary;
    item["secondaryColor"] = secondary;
    item["glowColor"] = glow;
    item["glowEnergy"] = glow_energy;
    item["requiredAds"] = required_ads;
    item["adsWatched"] = 0;
    item["isUnlocked"] = unlocked;
    item["isEquipped"] = false;
    return item;
}

// The built-in records with meshType "custom_glb" are the ones that get these keys. Without a
// positive scale_seal no scaleSeal key is written; only hat_propeller_cap passes one, 0.95.
void add_model(JsonValue& item, const char* url, double scale, const char* offset_penguin, const char* offset_seal,
               const char* rotation, double scale_seal = -1.0)
{
    item["modelUrl"] = url;
    item["modelScale"] = scale;
    if (scale_seal > 0.0) {
        item["scaleSeal"] = scale_seal;
    }
    item["offsetPenguin"] = offset_penguin;
    item["offsetSeal"] = offset_seal;
    item["rotationEuler"] = rotation;
}

}  // namespace

// Starting from the built-in items gives the catalogue content before the first fetch, and keeps
// it there if that fetch fails.
StoreCatalogue::StoreCatalogue(QObject* parent) : QObject(parent), _cached_cosmetics(builtin_items())
{
}

JsonValue StoreCatalogue::builtin_items()
{
    JsonValue items = JsonValue::array();
    items.push_back(builtin("hat_santa_classic", "Kışlık Noel Şapkası", "Sıcacık kırmızı ponponlu noel şapkası.", "head",
                            "beanie", "#D92525", "#FFFFFF", "#000000", 0.0, 0, true));
    items.push_back(builtin("crown_ice_king", "Buzul Kralı Tacı",
                            "Zirvelerin fatihlerine özel, mistik mavi parıltılı kristal buz tacı.", "head", "crown",
                            "#FFFFFF", "#E0F7FA", "#00E5FF", 1.4, 3, false));
    items.push_back(builtin("shades_thug_life", "Kar Matrisi Gözlüğü",
                            "Güneşin kardan yansımasını kesen ultra havalı siyah gözlük.", "glasses", "shades",
                            "#111111", "#222222", "#00FF66", 0.5, 2, false));
    JsonValue viking = builtin("hat_viking_legendary", "Kuzey Viking Miğferi",
                               "Kutup fırtınalarına meydan okuyan boynuzlu ve altın işlemeli efsanevi Viking miğferi.",
                               "head", "custom_glb", "#D4AF37", "#F5F5DC", "#000000", 0.0, 3, false);
    add_model(viking, "/cosmetics/viking_helmet.glb", 1.25, "0,-0.08,0.00", "0,-0.10,0.01", "-6,0,0");
    items.push_back(viking);
    JsonValue bork = builtin("hat_leather_bork", "İşlemeli Deri Börk",
                             "Kürk kenarlıklı ve altın işlemeli geleneksel savaş börkü.", "head", "custom_glb",
                             "#78350F", "#F59E0B", "#000000", 0.0, 2, true);
    add_model(bork, "/cosmetics/bork.glb", 0.96, "0,-0.10,0.01", "0,-0.19,0.01", "-12,0,0");
    items.push_back(bork);
    JsonValue propeller = builtin("hat_propeller_cap", "Renkli Pervaneli Şapka",
                                  "Tepe pervanesi rüzgarda dönen neşeli ve nostaljik rengarenk şapka.", "head",
                                  "custom_glb", "#2563EB", "#EF4444", "#000000", 0.0, 2, false);
    add_model(propeller, "/cosmetics/propeller_hat.glb", 0.95, "0,-0.14,-0.07", "0,-0.13,0.15", "-14,0,0", 0.95);
    items.push_back(propeller);
    JsonValue red = builtin("hat_red_beret", "Kırmızı Komando Beresi",
                            "Buz arenasının seçkin savaşçıları için özel tasarlanmış şık kırmızı bere.", "head",
                            "custom_glb", "#DC2626", "#1F2937", "#000000", 0.0, 2, false);
    add_model(red, "/cosmetics/beret_hat.glb", 0.76, "-0.15,-0.35,-0.04", "-0.16,-0.45,-0.03", "-8,0,-15");
    items.push_back(red);
    JsonValue blue = builtin("hat_blue_beret", "Mavi Komando Beresi",
                             "Kutup fırtınasının elit muhafızları için özel tasarlanmış mavi bere.", "head",
                             "custom_glb", "#2563EB", "#1F2937", "#000000", 0.0, 2, false);
    add_model(blue, "/cosmetics/blue_beret.glb", 0.76, "-0.15,-0.35,-0.04", "-0.16,-0.45,-0.03", "-8,0,-15");
    items.push_back(blue);
    return items;
}

// shows_in and reconcile both go through here, so an item without a slot is listed and worn under
// the same default.
QString StoreCatalogue::slot_of(const JsonValue& item)
{
    return Json::get_text(item, "slot", DEFAULT_SLOT);
}

bool StoreCatalogue::shows_in(const JsonValue& item, const QString& category)
{
    return category == QLatin1String("all") || slot_of(item) == category;
}

QStringList StoreCatalogue::item_ids() const
{
    QStringList ids;
    for (const JsonValue& item : _cached_cosmetics) {
        ids << Json::get_text(item, "itemId");
    }
    return ids;
}

// With duplicate ids the first record wins. The pointer leads into the held list, so do not keep
// it across apply_fetch, which may replace that list.
JsonValue* StoreCatalogue::find(const QString& item_id)
{
    for (JsonValue& item : _cached_cosmetics) {
        if (Json::get_text(item, "itemId") == item_id) {
            return &item;
        }
    }
    return nullptr;
}

JsonValue StoreCatalogue::items_in(const QString& category) const
{
    JsonValue shown = JsonValue::array();
    for (const JsonValue& item : _cached_cosmetics) {
        if (shows_in(item, category)) {
            shown.push_back(item);
        }
    }
    return shown;
}

// Returns true when the ids are the same and in the same order as before, which includes a failed
// fetch. Other fields are not compared: a record whose adsWatched went from 1 to 2 still gives
// true, while two items changing places give false.
bool StoreCatalogue::apply_fetch(bool ok, const JsonValue& list, JsonValue& equipped)
{
    const QStringList before = item_ids();
    if (ok && list.is_array() && !list.empty()) {
        JsonValue replaced = JsonValue::array();
        for (const JsonValue& item : list) {
            // Entries that are not objects are skipped without using up room, so the limit counts
            // usable records. Those beyond MAX_ITEMS are dropped from the end.
            if (item.is_object() && replaced.size() < size_t(MAX_ITEMS)) {
                replaced.push_back(item);
            }
        }
        // A list with no usable entry leaves the held catalogue, as an empty one does.
        if (!replaced.empty()) {
            _cached_cosmetics = std::move(replaced);
        }
    }
    // New records bring their own flags, so this has to follow the replacement.
    reconcile(equipped);
    return item_ids() == before;
}

// Works in both directions: a flagged record is written into the set under its slot, over what was
// there, and an unflagged one is flagged when the set already holds its id. Slots that no record
// touches stay as they were.
void StoreCatalogue::reconcile(JsonValue& equipped)
{
    // The slot lookups below need an object, so null or any other kind becomes an empty set.
    if (!equipped.is_object()) {
        equipped = JsonValue::object();
    }
    for (JsonValue& item : _cached_cosmetics) {
        const std::string slot = Json::from_qstring(slot_of(item));
        if (Json::get_bool(item, "isEquipped")) {
            equipped[slot] = item;
            continue;
        }
        // If "head" holds an object with itemId "hat_red_beret", that record becomes flagged. A
        // missing slot, or one holding null, flags nothing.
        const auto worn = equipped.find(slot);
        if (worn != equipped.end() && worn->is_object() &&
            Json::get_text(*worn, "itemId") == Json::get_text(item, "itemId")) {
            item["isEquipped"] = true;
        }
    }
}

// The condition is true only if the call would change the set. Busy is not counted: two calls with
// true for one id are undone by a single false. The set changes before the signal, so listeners
// read the new state.
void StoreCatalogue::set_busy(const QString& item_id, bool busy)
{
    if (busy ? !_busy.contains(item_id) : _busy.contains(item_id)) {
        if (busy) {
            _busy.insert(item_id);
        } else {
            _busy.remove(item_id);
        }
        emit busy_changed();
    }
}

// Repeating the current value sends no signal, so listeners do not redo their work for nothing.
void StoreCatalogue::set_ad_showing(bool showing)
{
    if (_ad_showing != showing) {
        _ad_showing = showing;
        emit busy_changed();
    }
}
