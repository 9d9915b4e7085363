/*
 * Decides which of two languages the game uses and supplies the words for it. A saved choice
 * settles the matter at the start; otherwise the device settings give a first guess, and a country
 * lookup over HTTP may correct it later. set_language stores the player's choice and stops a
 * lookup that is still running, while a lookup result changes the language without saving it. Both
 * announce a change through language_changed, after which listeners fetch their texts again.
 * _lookup_reply marks the one lookup whose answer still counts.
 */
#include "ui/LocaleManager.h"

#include "engine/os/OsServices.h"
#include "engine/storage/ConfigFile.h"
#include "engine/storage/UserData.h"
#include "ui/TextTable.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

// Points to the manager created last; get() returns null before the first one exists and after
// that one is destroyed.
LocaleManager* g_instance = nullptr;

const QString SETTINGS_FILE = QStringLiteral("settings.cfg");
const QString LOCALE_SECTION = QStringLiteral("locale");
const QString LANG_KEY = QStringLiteral("lang");
const QString TR = QStringLiteral("tr");
const QString EN = QStringLiteral("en");
const QString COUNTRY_LOOKUP_PATH = QStringLiteral("/json/?fields=countryCode");
// The answer is one short JSON object; a service that sends more is not listened to further.
constexpr qint64 MAX_COUNTRY_LOOKUP_BYTES = 16 * 1024;

// Expects both values in lower case, as startup_choice passes them. Language or region is enough:
// "tr_tr" and "ku_tr" count as Turkish, "en_us" does not.
bool is_turkish_device(const QString& locale, const QString& language_code)
{
    return language_code == TR || locale.startsWith(TR) || locale.endsWith(QLatin1String("_tr"))
        || locale.endsWith(QLatin1String("-tr"));
}

// The lookup address, or an invalid URL when the setting cannot be used for an HTTP request.
QUrl country_lookup_url(QString base)
{
    base = base.trimmed();
    // The lookup path brings its own leading slash, so all slashes at the end of the base are
    // taken off to avoid doubling it.
    while (base.endsWith(u'/')) {
        base.chop(1);
    }
    if (base.isEmpty()) {
        return {};
    }
    const QUrl url(base + COUNTRY_LOOKUP_PATH, QUrl::StrictMode);
    const QString scheme = url.scheme();
    // StrictMode reports malformed text instead of repairing it, but a URL without a host or with
    // another scheme can still be valid, hence the further tests.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        return {};
    }
    return url;
}

struct Replacement {
    QString from;
    QString to;
};

// Runs the replacements in the order given, each on the result of the one before. They match exact
// text, including case and spaces; a text without a match comes back unchanged.
QString replace_all(QString text, std::initializer_list<Replacement> replacements)
{
    for (const Replacement& r : replacements) {
        text.replace(r.from, r.to);
    }
    return text;
}

}  // namespace

const QStringList& LocaleManager::supported_langs()
{
    static const QStringList LANGS{TR, EN};
    return LANGS;
}

LocaleManager::LocaleManager(QObject* parent) : LocaleManager(Settings{}, parent) {}

LocaleManager::LocaleManager(const Settings& settings, QObject* parent)
    : QObject(parent), _settings(settings), _network(new QNetworkAccessManager(this))
{
    g_instance = this;
    const StartupChoice choice = startup_choice();
    // Set without a signal, since nothing can be connected to an object still under construction.
    // Listeners read the first language themselves.
    _current_lang = choice.lang;
    if (choice.needs_country_lookup) {
        start_country_lookup();
    }
}

LocaleManager::~LocaleManager()
{
    // Has to happen while the object is whole: aborting a reply emits finished, which must not
    // reach a manager being destroyed.
    cancel_country_lookup();
    // A newer manager may have taken the place already, and its pointer must stay.
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

LocaleManager* LocaleManager::get()
{
    return g_instance;
}

LocaleManager::StartupChoice LocaleManager::startup_choice()
{
    const QString path = UserData::path(SETTINGS_FILE);
    ConfigFile config;
    if (!path.isEmpty() && config.load(path) == ConfigFile::LoadResult::Ok) {
        // Only the exact codes count: "TR" or any other value is no saved choice.
        const QString saved = config.get_text(LOCALE_SECTION, LANG_KEY);
        if (saved == TR || saved == EN) {
            return {saved, false};
        }
    }
    const QString locale = OsServices::ascii_lower(OsServices::device_locale());
    const QString language_code = OsServices::ascii_lower(OsServices::device_language_code());
    // Whatever is not Turkish starts in English: "de_de" gives "en". The second value asks for the
    // country lookup, which a saved choice above makes needless.
    return {is_turkish_device(locale, language_code) ? TR : EN, true};
}

void LocaleManager::set_language(const QString& lang)
{
    // Accepts any case, so "EN" works like "en". An unsupported code is dropped before anything
    // changes, and a running lookup goes on.
    const QString code = OsServices::ascii_lower(lang);
    if (!supported_langs().contains(code)) {
        return;
    }
    // The player has chosen: a country lookup still on its way must not overrule that.
    cancel_country_lookup();
    if (code == _current_lang) {
        return;
    }
    _current_lang = code;
    // update() keeps every other section and key, and keeps an unparsable file aside instead of
    // replacing it; a failed save still changes the language for this run.
    const QString path = UserData::path(SETTINGS_FILE);
    if (!path.isEmpty()) {
        ConfigFile::update(path, [&code](ConfigFile& config) { config.set_value(LOCALE_SECTION, LANG_KEY, code); });
    }
    // Emitted last, so a listener that calls t() at once gets the new language.
    emit language_changed(_current_lang);
}

void LocaleManager::toggle_language()
{
    set_language(_current_lang == TR ? EN : TR);
}

QString LocaleManager::t(const QString& key) const
{
    return TextTable::lookup(TextTable::translations(), _current_lang, key);
}

QString LocaleManager::get_lang_button_text() const
{
    return _current_lang == TR ? QStringLiteral("TR | EN") : QStringLiteral("EN | TR");
}

QString LocaleManager::generate_random_nickname() const
{
    QRandomGenerator* random = QRandomGenerator::system();
    const QStringList& prefixes = TextTable::nick_prefixes(_current_lang);
    const QStringList& beasts = TextTable::nick_beasts(_current_lang);
    // bounded(n) gives 0 to n - 1, a valid index as long as the list is not empty; both word lists
    // need at least one entry for each language.
    const QString& prefix = prefixes.at(static_cast<qsizetype>(random->bounded(static_cast<quint32>(prefixes.size()))));
    const QString& beast = beasts.at(static_cast<qsizetype>(random->bounded(static_cast<quint32>(beasts.size()))));
    // The upper bound is excluded, so the number runs from 100 to 999 and has three digits every
    // time.
    return prefix + u'_' + beast + QString::number(random->bounded(100, 1000));
}

QString LocaleManager::localize_room_name(const QString& raw_name) const
{
    // Works in both directions, so a room named in either language reads right: "[Casual] Ice"
    // becomes "[Serbest Maç] Ice" here and the other way round below. The rest of the name stays.
    if (_current_lang == TR) {
        return replace_all(raw_name, {{QStringLiteral("[Official]"), QStringLiteral("[Resmi Sunucu]")},
                                      {QStringLiteral("[Casual]"), QStringLiteral("[Serbest Maç]")}});
    }
    return replace_all(raw_name, {{QStringLiteral("[Resmi Sunucu]"), QStringLiteral("[Official]")},
                                  {QStringLiteral("[Serbest Maç]"), QStringLiteral("[Casual]")}});
}

QString LocaleManager::localize_event_message(const Json::JsonValue& ev) const
{
    return localize_event_message(Json::get_text(ev, "type"), Json::get_text(ev, "msg"));
}

QString LocaleManager::localize_event_message(const QString& type, const QString& msg) const
{
    // Comes before any look at the type, so even a match_start without a message gives an empty
    // text.
    if (msg.isEmpty()) {
        return {};
    }
    // Messages arrive in English, so only the match start gets its own wording here; the rest pass
    // through.
    if (_current_lang != TR) {
        if (type == QLatin1String("match_start")) {
            return QStringLiteral("❄\uFE0F New match started! Good luck!");
        }
        return msg;
    }
    if (type == QLatin1String("match_start")) {
        return QStringLiteral("❄\uFE0F Yeni maç başladı! Başarılar!");
    }
    if (type == QLatin1String("join")) {
        // Only the fixed words are exchanged, which keeps the player's name: "Ada joined Seals!"
        // becomes "Ada Foklar takımına katıldı!". The patterns include the leading space and have
        // to equal the incoming wording exactly, or the message stays English.
        return replace_all(msg, {{QStringLiteral(" joined Penguins!"), QStringLiteral(" Penguenler takımına katıldı!")},
                                 {QStringLiteral(" joined Seals!"), QStringLiteral(" Foklar takımına katıldı!")}});
    }
    if (type == QLatin1String("leave")) {
        return replace_all(msg, {{QStringLiteral(" left the match."), QStringLiteral(" maçtan ayrıldı.")}});
    }
    if (type == QLatin1String("kill")) {
        // The snowflake stands between the two names: "Ada tagged out Can" becomes "Ada ❄️ Can".
        return replace_all(msg, {{QStringLiteral(" tagged out "), QStringLiteral(" ❄\uFE0F ")}});
    }
    if (type == QLatin1String("match_end")) {
        return replace_all(msg,
                           {{QStringLiteral("Match ended! Winner: Penguins!"), QStringLiteral("Maç bitti! Kazanan: Penguenler!")},
                            {QStringLiteral("Match ended! Winner: Seals!"), QStringLiteral("Maç bitti! Kazanan: Foklar!")},
                            {QStringLiteral("Match ended! Winner: Draw!"), QStringLiteral("Maç berabere bitti!")}});
    }
    if (type == QLatin1String("team_balance")) {
        return replace_all(
            msg, {{QStringLiteral(" was transferred to Penguins to balance teams!"),
                   QStringLiteral(" takımları eşitlemek için Penguenler takımına aktarıldı!")},
                  {QStringLiteral(" was transferred to Seals to balance teams!"),
                   QStringLiteral(" takımları eşitlemek için Foklar takımına aktarıldı!")}});
    }
    if (type == QLatin1String("respawn")) {
        // Replaces the whole message, so a name in it is not shown.
        return QStringLiteral("Oyuncu yeniden doğdu");
    }
    return msg;
}

void LocaleManager::start_country_lookup()
{
    const QUrl url = country_lookup_url(_settings.country_lookup_base_url);
    if (!url.isValid()) {
        return;
    }
    QNetworkRequest request(url);
    // Qt takes 0 as no time-out at all, so zero and negative settings are raised to 1 ms.
    const int timeout_ms = std::max(1, _settings.country_lookup_timeout_ms);
    request.setTransferTimeout(timeout_ms);
    QNetworkReply* reply = _network->get(request);
    if (!reply) {
        return;
    }
    _lookup_reply = reply;
    // The manager is the receiver here, which lets cancel_country_lookup cut this connection
    // alone. The two handlers below belong to the reply and end with it.
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish_country_lookup(reply); });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > MAX_COUNTRY_LOOKUP_BYTES) {
            // abort() makes the reply finish with an error, so finish_country_lookup drops the
            // answer and cleans up as after any failure.
            reply->abort();
        }
    });
    // The transfer time-out only counts silence; this one bounds the whole lookup.
    QTimer::singleShot(timeout_ms, reply, [reply] { reply->abort(); });
}

void LocaleManager::finish_country_lookup(QNetworkReply* reply)
{
    // Deleted later, not at once, because this runs inside a signal of the reply itself.
    reply->deleteLater();
    if (reply != _lookup_reply) {
        return;
    }
    // Cleared before the language can change, so a listener that calls set_language in response
    // finds no lookup left to cancel.
    _lookup_reply.clear();
    if (reply->error() != QNetworkReply::NoError
        || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
        return;
    }
    // Asks for one byte more than allowed to tell a full answer from an oversized one: 16384 bytes
    // pass, 16385 are refused.
    const QByteArray bytes = reply->read(MAX_COUNTRY_LOOKUP_BYTES + 1);
    if (bytes.size() > MAX_COUNTRY_LOOKUP_BYTES) {
        return;
    }
    const Json::JsonValue body = Json::parse(bytes);
    if (!body.is_object()) {
        return;
    }
    // A code that is not text counts as no code, like a missing one.
    const QString code = OsServices::ascii_upper(Json::has(body, "countryCode")
                                                     ? Json::get_text(body, "countryCode")
                                                     : Json::get_text(body, "country_code"));
    if (code.isEmpty()) {
        return;
    }
    // The country outweighs the device's guess in both directions: "TR" turns an English start
    // Turkish, and "DE" turns a Turkish start English.
    const QString detected = code == QLatin1String("TR") ? TR : EN;
    if (detected != _current_lang) {
        // Found for this run only: the lookup asks again at every start until the player chooses.
        apply_language(detected);
    }
}

void LocaleManager::cancel_country_lookup()
{
    // The pointer is emptied first, so a second call finds nothing to do.
    QNetworkReply* reply = std::exchange(_lookup_reply, nullptr);
    if (!reply) {
        return;
    }
    // Has to precede abort(), which emits finished. As finish_country_lookup then no longer runs
    // for this reply, the deletion is asked for here.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

// Unlike set_language, writes nothing to the settings file.
void LocaleManager::apply_language(const QString& lang)
{
    _current_lang = lang;
    emit language_changed(_current_lang);
}
