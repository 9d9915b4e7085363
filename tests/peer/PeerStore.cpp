/*
 * Answers the cosmetics calls from a fixed catalogue built in the constructor and a per-user
 * record of coins, owned items, ad counts and worn items. http_reply is the way in: it serves
 * icons and the hat model to anyone, then finds the user from the X-User-Id header and hands the
 * call to the method for its path. An empty optional means the path is not the store's to answer.
 * Replies about items go through record_for, which lays the user's state over the shared catalogue
 * record, and each balance is reached through coins, so buying, claiming and the test accessors
 * see the same number.
 */
#include "peer/PeerStore.h"

#include "engine/json/Json.h"
#include "peer/PeerHatModel.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QImage>

using JsonValue = nlohmann::ordered_json;

namespace {

const QString ICON_PREFIX = QStringLiteral("/cosmetics/icons/");
constexpr int ICON_SIDE = 96;

PeerHttpReply failure(int status, const char* message)
{
    return PeerHttpReply::json(status, JsonValue{{"success", false}, {"message", message}});
}

// The id comes from the client, so it is cut to a maximum length before the lookup; a body that is
// not a JSON object gives an empty id.
QString item_id_of(const PeerHttpRequest& request)
{
    const JsonValue body = request.json();
    return body.is_object() ? Json::get_text(body, "itemId").left(PeerStore::MAX_USER_ID_CHARS) : QString();
}

}  // namespace

PeerStore::PeerStore(CoinsOf coins_of) : _coins_of(std::move(coins_of))
{
    // Fills both the typed fields the store's rules use and the JSON record the client receives,
    // so price and ad count agree in the two. The glow is off by default, and items that differ
    // are changed through the returned pointer.
    const auto add = [this](const char* id, const char* name, const char* description, const char* slot,
                            const char* mesh, const char* primary, const char* secondary, int price, int ads,
                            bool free) {
        Item item;
        item.id = QString::fromUtf8(id);
        item.slot = QString::fromUtf8(slot);
        item.price = price;
        item.required_ads = ads;
        item.free = free;
        item.record = JsonValue{{"itemId", id},        {"name", name},           {"description", description},
                                {"slot", slot},        {"meshType", mesh},       {"primaryColor", primary},
                                {"secondaryColor", secondary}, {"glowColor", "#000000"}, {"glowEnergy", 0.0},
                                {"requiredAds", ads}, {"priceCoins", price}};
        _items.push_back(std::move(item));
        // The callers use this pointer only before the next add, which pushes another item into
        // _items.
        return &_items.back();
    };
    add("hat_santa_classic", "Kışlık Noel Şapkası", "Sıcacık kırmızı ponponlu noel şapkası.", "head", "beanie",
        "#D92525", "#FFFFFF", 150, 0, true);
    Item* crown = add("crown_ice_king", "Buzul Kralı Tacı", "Mistik mavi parıltılı kristal buz tacı.", "head", "crown",
                      "#FFFFFF", "#E0F7FA", 250, 3, false);
    crown->record["glowColor"] = "#00E5FF";
    crown->record["glowEnergy"] = 1.4;
    add("shades_thug_life", "Kar Matrisi Gözlüğü", "Güneşin kardan yansımasını kesen siyah gözlük.", "glasses",
        "shades", "#111111", "#222222", 150, 2, false);
    add("hat_viking_legendary", "Kuzey Viking Miğferi", "Boynuzlu ve altın işlemeli Viking miğferi.", "head", "viking",
        "#D4AF37", "#F5F5DC", 400, 3, false);
    add("hat_pirate_captain", "Korsan Kaptan Şapkası", "Buzlu denizlerin kaptanlarına.", "head", "pirate", "#1F2937",
        "#D4AF37", 180, 2, false);
    Item* hat = add(TOP_HAT_ID, "Silindir Şapka", "Sunucunun kendi yaptığı şık silindir şapka.", "head",
                    "custom_glb", "#1F2937", "#DC2626", 120, 1, false);
    hat->record["modelUrl"] = "peer_top_hat.glb";
    hat->record["modelScale"] = 0.9;
    hat->record["offsetPenguin"] = "0,0,0";
    hat->record["offsetSeal"] = "0,0,0";
    hat->record["rotationEuler"] = "0,0,0";
    add("scarf_winter", "Kış Atkısı", "Boyna sarılan sıcak atkı.", "scarf", "scarf", "#2563EB", "#FFFFFF", 100, 2,
        false);
}

const PeerStore::Item* PeerStore::item(const QString& id) const
{
    for (const Item& candidate : _items) {
        if (candidate.id == id) {
            return &candidate;
        }
    }
    return nullptr;
}

// Finds the user, creating the record on the first request with a new id. Returns null for a
// missing, blank or overlong id, and for a new id once MAX_USERS records exist; users already
// known are still served then.
PeerStore::User* PeerStore::user_for(const PeerHttpRequest& request)
{
    const QString id = QString::fromUtf8(request.header("X-User-Id")).trimmed();
    if (id.isEmpty() || id.size() > MAX_USER_ID_CHARS) {
        return nullptr;
    }
    auto it = _users.find(id);
    if (it == _users.end()) {
        if (_users.size() >= MAX_USERS) {
            return nullptr;
        }
        it = _users.insert(id, User{});
    }
    return &*it;
}

JsonValue PeerStore::record_for(const Item& item, const User& user) const
{
    // Works on a copy, because the catalogue record is shared by all users and must not pick up
    // one user's state.
    JsonValue record = item.record;
    record["adsWatched"] = user.ads.value(item.id, 0);
    record["isUnlocked"] = item.free || user.owned.contains(item.id);
    record["isEquipped"] = user.equipped.value(item.slot) == item.id;
    return record;
}

PeerHttpReply PeerStore::catalogue(User& user) const
{
    JsonValue list = JsonValue::array();
    for (const Item& item : _items) {
        list.push_back(record_for(item, user));
    }
    return PeerHttpReply::json(200, list);
}

// Returns a reference to the balance that counts: the one _coins_of supplies for this id, or the
// user's own field when there is no such function or it returns null. Callers write through it, so
// a purchase changes the outside balance directly.
int& PeerStore::coins(const QString& user_id, User& user)
{
    int* held = _coins_of ? _coins_of(user_id) : nullptr;
    return held ? *held : user.coins;
}

PeerHttpReply PeerStore::buy(const QString& user_id, User& user, const Item& item)
{
    int& balance = coins(user_id, user);
    // A free or already owned item skips the payment and still answers success, so a repeated
    // purchase costs nothing. With 200 coins, an item at 150 leaves 50, while one at 250 is
    // refused and the balance stays 200.
    if (!item.free && !user.owned.contains(item.id)) {
        if (balance < item.price) {
            return failure(400, "Yetersiz bakiye");
        }
        balance -= item.price;
        user.owned.insert(item.id);
    }
    return PeerHttpReply::json(200, JsonValue{{"success", true}, {"userCoins", balance}, {"item", record_for(item, user)}});
}

PeerHttpReply PeerStore::watch_ad(User& user, const Item& item)
{
    int& watched = user.ads[item.id];
    // The count stops at the number required, so further ads do not push it past the goal. With
    // three ads required it goes 1, 2, 3 and the third call grants the item; with none required,
    // the first call grants it and the count stops at 1.
    watched = std::min(watched + 1, std::max(1, item.required_ads));
    if (watched >= item.required_ads) {
        user.owned.insert(item.id);
    }
    return PeerHttpReply::json(200, JsonValue{{"success", true}, {"item", record_for(item, user)}});
}

// One call puts an item on and, for the item already worn in its slot, takes it off.
PeerHttpReply PeerStore::equip(User& user, const Item& item)
{
    // Checked before ownership, so taking off a worn item needs no further condition. Putting one
    // on replaces whatever the slot held, as equipped keeps one item id per slot.
    if (user.equipped.value(item.slot) == item.id) {
        user.equipped.remove(item.slot);
        return PeerHttpReply::json(200, JsonValue{{"success", true}, {"equipped", false}});
    }
    if (!item.free && !user.owned.contains(item.id)) {
        return failure(403, "Bu ürüne sahip değilsiniz");
    }
    user.equipped[item.slot] = item.id;
    return PeerHttpReply::json(200, JsonValue{{"success", true}, {"equipped", true}});
}

std::optional<PeerHttpReply> PeerStore::http_reply(const PeerHttpRequest& request)
{
    const bool get = request.method == QLatin1String("GET") || request.method == QLatin1String("HEAD");
    // Icons and the model come before the user lookup, so they need no X-User-Id header.
    if (get && request.path.startsWith(ICON_PREFIX)) {
        return icon(request);
    }
    if (get && request.path == QLatin1String(PeerHatModel::PATH)) {
        PeerHttpReply reply;
        reply.body = PeerHatModel::glb();
        reply.headers = {{"Content-Type", "model/gltf-binary"}};
        return reply;
    }
    if (!request.path.startsWith(QLatin1String("/api/cosmetics"))) {
        return std::nullopt;
    }
    User* user = user_for(request);
    // Trimmed the same way as in user_for, so the id given to coins is the key the record was
    // found under.
    const QString user_id = QString::fromUtf8(request.header("X-User-Id")).trimmed();
    if (!user) {
        return failure(401, "Kullanıcı bulunamadı");
    }
    if (get && request.path == QLatin1String("/api/cosmetics")) {
        return catalogue(*user);
    }
    if (get && request.path == QLatin1String("/api/cosmetics/balance")) {
        return PeerHttpReply::json(200, JsonValue{{"success", true}, {"coins", coins(user_id, *user)}});
    }
    if (request.method != QLatin1String("POST")) {
        return std::nullopt;
    }
    // Handled before the item lookup because this call names an amount and no item. A body that is
    // not an object claims one coin.
    if (request.path == QLatin1String("/api/cosmetics/claim-ad-coins")) {
        const JsonValue body = request.json();
        const int amount = body.is_object() ? Json::get_int32(body, "amount", 1, 1, MAX_CLAIMED_COINS) : 1;
        coins(user_id, *user) += amount;
        return PeerHttpReply::json(200, JsonValue{{"success", true}, {"userCoins", coins(user_id, *user)}});
    }
    // The item is looked up before the remaining paths are told apart, so an unknown item answers
    // 404 on any other POST under the prefix.
    const Item* chosen = item(item_id_of(request));
    if (!chosen) {
        return failure(404, "Ürün bulunamadı");
    }
    if (request.path == QLatin1String("/api/cosmetics/buy-with-coins")) {
        return buy(user_id, *user, *chosen);
    }
    if (request.path == QLatin1String("/api/cosmetics/watch-ad")) {
        return watch_ad(*user, *chosen);
    }
    if (request.path == QLatin1String("/api/cosmetics/equip")) {
        return equip(*user, *chosen);
    }
    return std::nullopt;
}

// Icons: a disc in the item's colours, answered 304 when the client's validator still holds.
std::optional<PeerHttpReply> PeerStore::icon(const PeerHttpRequest& request)
{
    QString name = request.path.mid(ICON_PREFIX.size());
    // A name without the .png ending is left unanswered here, while a .png name that matches no
    // item gets the store's own 404.
    if (!name.endsWith(QLatin1String(".png"))) {
        return std::nullopt;
    }
    name.chop(4);
    const QByteArray png = icon_png(name);
    if (png.isEmpty()) {
        return failure(404, "not found");
    }
    const QByteArray etag = icon_etag(name);
    PeerHttpReply reply;
    // The header must equal the quoted tag exactly; the 304 then repeats the tag and carries no
    // image.
    if (request.header("If-None-Match") == etag) {
        reply.status = 304;
        reply.headers = {{"ETag", etag}};
        return reply;
    }
    reply.body = png;
    reply.headers = {{"Content-Type", "image/png"}, {"ETag", etag}};
    return reply;
}

QByteArray PeerStore::icon_png(const QString& item_id)
{
    // Built once, on the first call, and used only for the fixed colours, so an icon depends on
    // the item id alone and not on any user.
    static const PeerStore catalogue;
    const Item* item = catalogue.item(item_id);
    if (!item) {
        return {};
    }
    const QColor primary(QString::fromStdString(item->record.value("primaryColor", std::string("#FF3333"))));
    const QColor secondary(QString::fromStdString(item->record.value("secondaryColor", std::string("#FFFFFF"))));
    QImage image(ICON_SIDE, ICON_SIDE, QImage::Format_ARGB32);
    const double centre = (ICON_SIDE - 1) / 2.0;
    for (int y = 0; y < ICON_SIDE; ++y) {
        for (int x = 0; x < ICON_SIDE; ++x) {
            // Distance from the centre as a share of the radius, 47.5 pixels for a side of 96. Up
            // to 0.82, about 39 pixels, is the primary colour, from there to 1.0 a secondary ring,
            // and the corners beyond are transparent.
            const double r = std::hypot(x - centre, y - centre) / centre;
            QColor c = r > 1.0 ? QColor(0, 0, 0, 0) : r > 0.82 ? secondary : primary;
            image.setPixelColor(x, y, c);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray PeerStore::icon_etag(const QString& item_id)
{
    // Derived from the image bytes, so the tag changes when the drawing or colours do. The first
    // 16 hex digits are kept, inside the double quotes HTTP requires around an entity tag.
    return '"' + QCryptographicHash::hash(icon_png(item_id), QCryptographicHash::Sha1).toHex().left(16) + '"';
}

int PeerStore::coins_of(const QString& user_id)
{
    // Indexing creates the record when the user has not been seen yet, so a test can read or set a
    // balance before the first request.
    User& user = _users[user_id];
    return coins(user_id, user);
}

void PeerStore::set_coins(const QString& user_id, int new_coins)
{
    if (user_id.size() <= MAX_USER_ID_CHARS) {
        coins(user_id, _users[user_id]) = new_coins;
    }
}

bool PeerStore::owns(const QString& user_id, const QString& item_id) const
{
    const Item* chosen = item(item_id);
    // A free item counts as owned by everyone, even a user without a record, and an unknown item
    // by no one. Reading with value leaves _users unchanged.
    return chosen && (chosen->free || _users.value(user_id).owned.contains(item_id));
}

QString PeerStore::equipped_in(const QString& user_id, const QString& slot) const
{
    return _users.value(user_id).equipped.value(slot);
}
