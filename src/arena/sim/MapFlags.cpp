#include "arena/sim/MapFlags.h"

#include <QStringList>

namespace {

// QString::toLower() follows the Unicode tables, never the user's locale, so "PIRAMIT" becomes
// "piramit" under a Turkish locale too. Its full mapping turns the dotted capital "İ" into "i"
// plus a combining dot above; the dot is dropped so a name typed as "PİRAMİT" reads "piramit".
QString lower_case_name(const QString& map_name)
{
    QString lowered = map_name.toLower();
    lowered.replace(QStringLiteral("i\u0307"), QStringLiteral("i"));
    return lowered;
}

constexpr float CANYON_DROP_START_DISTANCE = 24.0f;
constexpr float PYRAMID_DROP_START_DISTANCE = 20.0f;
constexpr float ARENA_DROP_START_DISTANCE = 15.0f;

bool holds_any(const QString& name, const QStringList& words)
{
    for (const QString& word : words) {
        if (name.contains(word)) {
            return true;
        }
    }
    return false;
}

}  // namespace

MapFlags MapFlags::from_map_name(const QString& map_name)
{
    static const QStringList PYRAMID_WORDS = {QStringLiteral("pyramid"), QStringLiteral("pramit"),
                                              QStringLiteral("piramit")};
    static const QStringList CANYON_WORDS = {QStringLiteral("canyon"), QStringLiteral("glacier")};
    const QString name = lower_case_name(map_name);
    MapFlags flags;
    flags.is_pyramid = holds_any(name, PYRAMID_WORDS);
    flags.is_canyon = holds_any(name, CANYON_WORDS);
    return flags;
}

MapKind MapFlags::kind() const
{
    if (is_pyramid) {
        return MapKind::FrostPyramid;
    }
    if (is_canyon) {
        return MapKind::GlacierCanyon;
    }
    return MapKind::DazudozizArena;
}

float MapFlags::snowball_drop_start_distance() const
{
    if (is_canyon) {
        return CANYON_DROP_START_DISTANCE;
    }
    return is_pyramid ? PYRAMID_DROP_START_DISTANCE : ARENA_DROP_START_DISTANCE;
}
