/*
 * Answers the program's questions to the operating system, mostly through Qt. One shared state
 * object holds the overrides: a test locale, link capture and a permission handler, which are
 * consulted before the real system. That state has no lock. The tick clock is separate from it and
 * does not follow the wall clock.
 */
#include "engine/os/OsServices.h"

#include "engine/os/Log.h"

#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocale>
#include <QSysInfo>

namespace {

// An empty test_locale means the system's own locale, and an empty permission_handler means the
// platform's default answer.
struct OsState {
    std::optional<QString> test_locale;
    bool capture_urls = false;
    QUrl last_url;
    OsServices::PermissionHandler permission_handler;
};

OsState& state()
{
    // Built at the first call, so it is ready even for code that runs during static
    // initialization.
    static OsState s;
    return s;
}

const QElapsedTimer& program_clock()
{
    // The initializer starts the timer exactly once, and that moment is the zero of ticks_msec().
    static const QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock;
}

// Starts the clock while the program loads rather than at the first question.
[[maybe_unused]] const bool g_program_clock_started = program_clock().isValid();

// Shifts the UTF-16 units from from_first to from_last by offset and leaves the others as they
// are. For lower case the offset is 97 - 65 = 32, so "I" (73) becomes "i" (105) whatever the
// locale.
QString map_ascii(const QString& text, char16_t from_first, char16_t from_last, int offset)
{
    QString result = text;
    for (QChar& c : result) {
        const char16_t u = c.unicode();
        if (u >= from_first && u <= from_last) {
            c = QChar(static_cast<char16_t>(u + offset));
        }
    }
    return result;
}

// False also before an application object exists, since qobject_cast turns null into null.
bool has_gui_application()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace

QString OsServices::platform_name()
{
#if defined(Q_OS_ANDROID)
    return QStringLiteral("Android");
#elif defined(Q_OS_IOS)
    return QStringLiteral("iOS");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macOS");
#elif defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("Linux");
#else
    return QSysInfo::productType();
#endif
}

bool OsServices::is_mobile()
{
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    return true;
#else
    return false;
#endif
}

QString OsServices::device_locale()
{
    if (state().test_locale) {
        return *state().test_locale;
    }
    return QLocale::system().name();
}

QString OsServices::device_language_code()
{
    const QString locale = device_locale();
    const qsizetype separator = locale.indexOf(QLatin1Char('_'));
    // "tr_TR" has its separator at 2 and gives "tr"; a name without one, such as "C", is used
    // whole and gives "c".
    return ascii_lower(separator < 0 ? locale : locale.left(separator));
}

void OsServices::set_device_locale_for_tests(std::optional<QString> locale_name)
{
    state().test_locale = std::move(locale_name);
}

QString OsServices::ascii_lower(const QString& text)
{
    return map_ascii(text, u'A', u'Z', u'a' - u'A');
}

QString OsServices::ascii_upper(const QString& text)
{
    return map_ascii(text, u'a', u'z', u'A' - u'a');
}

QString OsServices::clipboard_text()
{
    // Qt's clipboard belongs to the GUI application, so a console program reads an empty text
    // here.
    if (!has_gui_application()) {
        return {};
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

void OsServices::set_clipboard_text(const QString& text)
{
    if (!has_gui_application()) {
        Log::warning(QStringLiteral("[OsServices] No clipboard without a GUI application."));
        return;
    }
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(text);
    }
}

bool OsServices::open_url(const QUrl& url)
{
    // Checked before capturing, so a refused link is not recorded and last_url keeps its earlier
    // value.
    if (!url.isValid() || url.isEmpty()) {
        Log::warning(QStringLiteral("[OsServices] Refusing to open an invalid link."));
        return false;
    }
    if (state().capture_urls) {
        state().last_url = url;
        return true;
    }
    // The link itself stays out of the log: a mail link can carry the player's details.
    if (!QDesktopServices::openUrl(url)) {
        Log::warning(QStringLiteral("[OsServices] The system could not open the link."));
        return false;
    }
    return true;
}

void OsServices::set_capture_urls_for_tests(bool capture)
{
    state().capture_urls = capture;
    // Cleared when capture is switched off as well as on, so a test must read last_opened_url()
    // before it ends the capture.
    state().last_url.clear();
}

QUrl OsServices::last_opened_url()
{
    return state().last_url;
}

double OsServices::unix_time()
{
    // Dividing by 1000.0 keeps the fraction: 1500 ms gives 1.5 seconds.
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

qint64 OsServices::unix_time_msec()
{
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 OsServices::ticks_msec()
{
    return program_clock().elapsed();
}

bool OsServices::request_permission(const QString& name)
{
    // An installed handler decides on desktops too; the platform's default applies only without
    // one.
    if (state().permission_handler) {
        return state().permission_handler(name);
    }
    if (is_mobile()) {
        // A phone build without a handler cannot ask, so it must not claim the permission.
        Log::warning(QStringLiteral("[OsServices] No permission handler for %1.").arg(name));
        return false;
    }
    return true;
}

void OsServices::set_permission_handler(PermissionHandler handler)
{
    state().permission_handler = std::move(handler);
}
