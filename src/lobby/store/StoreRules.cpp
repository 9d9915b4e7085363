/*
 * Reads the fields of a store item record and turns them into what a card shows: its state, its
 * expiry date, its price and its ad progress. Everything about time rests on expiry_seconds, whose
 * UTC seconds serve both the expiry test and the date text. The functions hold no store data;
 * card_state alone writes, and it writes into the record it is given.
 */
#include "lobby/store/StoreRules.h"

#include "lobby/store/StoreCatalogue.h"

#include <QRegularExpression>
#include <QTimeZone>

using Json::JsonValue;

namespace {

constexpr int MAX_COUNT = 1000000;
constexpr qsizetype MAX_EXPIRY_CHARS = 64;

}  // namespace

std::optional<qint64> StoreRules::expiry_seconds(const QString& expires_at)
{
    const QString text = expires_at.trimmed();
    if (text.isEmpty() || text == QLatin1String("null") || text.size() > MAX_EXPIRY_CHARS) {
        return std::nullopt;
    }
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[Tt ](\d{2}):(\d{2})(?::(\d{2}))?(?:\.\d+)?)?\s*([Zz]|[+-]\d{2}(?::?\d{2})?)?$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Groups that took no part in the match give empty text, and toInt makes 0 of it, so
    // "2030-01-05" alone means midnight.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    int offset_seconds = 0;
    const QString zone = m.captured(7);
    if (!zone.isEmpty() && zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) != 0) {
        QString digits = zone.mid(1);
        digits.remove(u':');
        const int hours = digits.left(2).toInt();
        // A zone with hours only, such as "+03", has two digits and counts as zero minutes.
        const int minutes = digits.size() >= 4 ? digits.mid(2, 2).toInt() : 0;
        if (hours > 23 || minutes > 59) {
            return std::nullopt;
        }
        offset_seconds = (hours * 3600 + minutes * 60) * (zone.startsWith(u'-') ? -1 : 1);
    }
    // The offset is subtracted because it says how far the zone is ahead of UTC: "12:00+03:00"
    // becomes 09:00 UTC, and "12:00-0500" becomes 17:00 UTC.
    const qint64 seconds = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch() - offset_seconds;
    if (seconds <= 0) {
        return std::nullopt;
    }
    return seconds;
}

bool StoreRules::has_expired(const JsonValue& item, qint64 now_seconds)
{
    const std::optional<qint64> end = expiry_seconds(Json::get_text(item, "expiresAt"));
    // The end second itself counts as expired, and an item with no readable end never expires.
    return end && *end <= now_seconds;
}

QString StoreRules::format_expiration_date(const QString& iso_str)
{
    const std::optional<qint64> end = expiry_seconds(iso_str);
    if (!end) {
        return {};
    }
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(*end, Qt::UTC);
    return QStringLiteral("%1.%2.%3 %4:%5")
        .arg(moment.date().day(), 2, 10, QLatin1Char('0'))
        .arg(moment.date().month(), 2, 10, QLatin1Char('0'))
        .arg(moment.date().year(), 4, 10, QLatin1Char('0'))
        .arg(moment.time().hour(), 2, 10, QLatin1Char('0'))
        .arg(moment.time().minute(), 2, 10, QLatin1Char('0'));
}

bool StoreRules::is_equipped(const JsonValue& item, const JsonValue& equipped)
{
    if (!equipped.is_object()) {
        return false;
    }
    const auto worn = equipped.find(Json::from_qstring(StoreCatalogue::slot_of(item)));
    return worn != equipped.end() && worn->is_object() &&
           Json::get_text(*worn, "itemId") == Json::get_text(item, "itemId");
}

StoreRules::CardState StoreRules::card_state(JsonValue& item, const JsonValue& equipped, qint64 now_seconds)
{
    if (!item.is_object()) {
        return CardState::Locked;
    }
    // Expiry is tested before the equipped set, so an item still worn when it runs out shows as
    // locked.
    if (has_expired(item, now_seconds)) {
        item["isUnlocked"] = false;
        item["isEquipped"] = false;
        return CardState::Locked;
    }
    if (is_equipped(item, equipped)) {
        return CardState::Equipped;
    }
    return Json::get_bool(item, "isUnlocked") ? CardState::Unlocked : CardState::Locked;
}

QString StoreRules::ad_progress_text(int watched, int required, bool is_tr)
{
    // With 3 ads required and 1 watched the text is "1/3"; 0 or 1 required gives the plain word.
    if (required > 1) {
        return QStringLiteral("%1/%2").arg(watched).arg(required);
    }
    return is_tr ? QStringLiteral("Aç") : QStringLiteral("Open");
}

int StoreRules::price_coins(const JsonValue& item)
{
    return Json::get_int32(item, "priceCoins", 150, 0, MAX_COUNT);
}

int StoreRules::required_ads(const JsonValue& item)
{
    return Json::get_int32(item, "requiredAds", 0, 0, MAX_COUNT);
}

int StoreRules::ads_watched(const JsonValue& item)
{
    return Json::get_int32(item, "adsWatched", 0, 0, MAX_COUNT);
}
