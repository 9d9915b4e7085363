/*
 * Turns the keys of an item record into usable values. The text keys for slot and shape have fixed
 * defaults, so an empty object describes a beanie on the head. Vectors pass through vector, which
 * takes arrays directly and hands texts to parse_vector; both formats end in a plain QVector3D.
 */
#include "cosmetics/CosmeticItemReader.h"

#include <QStringList>

#include <cmath>

namespace {

float number_or_zero(const QString& part)
{
    bool ok = false;
    const double value = part.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? float(value) : 0.0f;
}

}  // namespace

QString CosmeticItemReader::slot(const Json::JsonValue& item)
{
    return Json::get_text(item, "slot", QStringLiteral("head"));
}

QString CosmeticItemReader::mesh_type(const Json::JsonValue& item)
{
    return Json::get_text(item, "meshType", QStringLiteral("beanie"));
}

QString CosmeticItemReader::item_id(const Json::JsonValue& item)
{
    return Json::get_text(item, "itemId", QStringLiteral("custom"));
}

QString CosmeticItemReader::model_url(const Json::JsonValue& item)
{
    return Json::get_text(item, "modelUrl").trimmed();
}

float CosmeticItemReader::glow_energy(const Json::JsonValue& item)
{
    return float(Json::get_float(item, "glowEnergy", 0.0));
}

QColor CosmeticItemReader::color(const Json::JsonValue& item, std::string_view key, const QString& default_text,
                                 const QColor& fallback)
{
    const QColor parsed = QColor::fromString(Json::get_text(item, key, default_text).trimmed());
    return parsed.isValid() ? parsed : fallback;
}

QVector3D CosmeticItemReader::vector(const Json::JsonValue& item, std::string_view key, const QVector3D& fallback)
{
    if (!item.is_object()) {
        return fallback;
    }
    const auto it = item.find(key);
    if (it == item.end()) {
        return fallback;
    }
    // The size is checked before the elements are indexed, and an array must have exactly three
    // numbers, while a text may have more parts.
    if (it->is_array() && it->size() == 3 && (*it)[0].is_number() && (*it)[1].is_number() && (*it)[2].is_number()) {
        return QVector3D((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>());
    }
    if (it->is_string()) {
        return parse_vector(Json::to_text(*it), fallback);
    }
    return fallback;
}

QVector3D CosmeticItemReader::parse_vector(const QString& text, const QVector3D& fallback)
{
    QString inner = text.trimmed();
    // Also the "(x, y, z)" form a vector prints as.
    if (inner.startsWith(u'(') && inner.endsWith(u')')) {
        inner = inner.mid(1, inner.size() - 2);
    }
    if (inner.isEmpty()) {
        return fallback;
    }
    // "(1, x, 3, 9)" gives (1, 0, 3): the unreadable part reads 0 and the fourth is ignored.
    const QStringList parts = inner.split(u',');
    if (parts.size() < 3) {
        return fallback;
    }
    return QVector3D(number_or_zero(parts[0]), number_or_zero(parts[1]), number_or_zero(parts[2]));
}

float CosmeticItemReader::model_scale(const Json::JsonValue& item, bool seal)
{
    double scale = 1.0;
    if (seal && Json::has(item, "scaleSeal")) {
        scale = Json::get_float(item, "scaleSeal", 1.0);
    } else {
        scale = Json::get_float(item, "modelScale", 1.0);
    }
    // A scaleSeal of 0 gives 1, not modelScale, since the choice of key is already made. NaN fails
    // the comparison and gives 1 too.
    return scale > 0.0 ? float(scale) : 1.0f;
}
