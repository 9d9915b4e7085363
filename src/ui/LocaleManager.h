#pragma once
// The one global service that owns the interface language ("tr" or "en") and turns text keys into texts.

#include "engine/json/Json.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;
class QNetworkReply;

// Created at start-up before the first screen and reached through LocaleManager::get(). At
// creation it picks the language: the player's saved choice, else the device locale followed by
// one country lookup by IP address whose answer may switch the language once for this run.
class LocaleManager : public QObject {
    Q_OBJECT

public:
    // SUPPORTED_LANGS, in this order.
    static const QStringList& supported_langs();

    struct Settings {
        // The public IP-geolocation service; the lookup asks it for "/json/?fields=countryCode".
        // An empty or unusable address means no lookup is made.
        QString country_lookup_base_url = QStringLiteral("https://ipapi.co");
        int country_lookup_timeout_ms = 3500;
    };

    // What the start-up choice found before any country lookup answered.
    struct StartupChoice {
        QString lang;
        bool needs_country_lookup = false;  // no saved choice: the lookup runs
    };

    explicit LocaleManager(QObject* parent = nullptr);
    explicit LocaleManager(const Settings& settings, QObject* parent = nullptr);
    ~LocaleManager() override;
    LocaleManager(const LocaleManager&) = delete;
    LocaleManager& operator=(const LocaleManager&) = delete;

    // The live service, or nullptr before start-up and after shut-down.
    static LocaleManager* get();

    // Reads the saved choice from settings.cfg and the device locale; writes nothing.
    static StartupChoice startup_choice();

    QString current_lang() const { return _current_lang; }

    // Switches to lang (compared in lower case), saves it in settings.cfg [locale] "lang" and
    // raises language_changed. An unsupported code or the current language changes nothing.
    void set_language(const QString& lang);
    void toggle_language();

    // The text of a key in the current language (see TextTable::lookup for the fallbacks).
    QString t(const QString& key) const;
    QString get_lang_button_text() const;
    QString generate_random_nickname() const;
    QString localize_room_name(const QString& raw_name) const;
    // The event feed line for one tick event of this type with the server's text; empty when
    // the text is.
    QString localize_event_message(const QString& type, const QString& msg) const;
    // The same for an event as JSON; reads only its "type" and "msg".
    QString localize_event_message(const Json::JsonValue& ev) const;

    // True while the start-up country lookup waits for its answer.
    bool is_country_lookup_pending() const { return !_lookup_reply.isNull(); }

signals:
    void language_changed(const QString& new_lang);

private:
    void start_country_lookup();
    void finish_country_lookup(QNetworkReply* reply);
    void cancel_country_lookup();
    void apply_language(const QString& lang);

    Settings _settings;
    QString _current_lang = QStringLiteral("tr");
    QNetworkAccessManager* _network = nullptr;
    QPointer<QNetworkReply> _lookup_reply;
};
