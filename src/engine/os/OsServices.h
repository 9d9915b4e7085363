#pragma once
// What the program asks of the operating system: platform, locale, clipboard, links, clocks, permissions.

#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <functional>
#include <optional>

// Static services used from the main thread.
class OsServices {
public:
    // "Linux", "Windows", "macOS", "Android" or "iOS".
    static QString platform_name();
    static bool is_mobile();

    // The device's locale name ("tr_TR"), and its language part lower-cased ("tr").
    static QString device_locale();
    static QString device_language_code();
    // Tests pretend to run on a device with another locale; std::nullopt restores the real one.
    static void set_device_locale_for_tests(std::optional<QString> locale_name);

    // Case mapping of the letters A-Z only. Language and protocol codes must not follow the user's
    // locale: under Turkish rules "I" would become "ı" and "i" would become "İ".
    static QString ascii_lower(const QString& text);
    static QString ascii_upper(const QString& text);

    static QString clipboard_text();
    static void set_clipboard_text(const QString& text);

    // Opens a link (a mail link) with the system's handler; false when it could not be handed over.
    static bool open_url(const QUrl& url);
    // While capturing, open_url records the link instead of opening anything.
    static void set_capture_urls_for_tests(bool capture);
    static QUrl last_opened_url();

    static double unix_time();
    static qint64 unix_time_msec();
    // Milliseconds since the program started.
    static qint64 ticks_msec();

    // Desktops have no run-time permissions, so every request is granted there. Phone builds
    // install the handler that asks the system.
    using PermissionHandler = std::function<bool(const QString& name)>;
    static bool request_permission(const QString& name);
    static void set_permission_handler(PermissionHandler handler);
};
