/*
 * Works out which game server the client talks to and hands the result to the network manager.
 * Command line, environment and settings.cfg are asked in that order, and the text from each goes
 * through the same strict parser, so a host that reaches a URL has passed one set of checks. A
 * refused value is logged and the next source gets its turn, ending at the defaults in the header.
 * The encryption switch is looked up separately, and its fallback depends on the host already
 * chosen, so the host must be settled first.
 */
#include "network/ServerAddress.h"

#include "engine/os/Log.h"
#include "engine/storage/ConfigFile.h"
#include "engine/storage/UserData.h"
#include "network/NetworkManager.h"

#include <QHostAddress>

#include <algorithm>
#include <optional>

namespace {

const QString NETWORK = QStringLiteral("network");
constexpr int MAX_HOST_LENGTH = 253;
constexpr int MAX_LABEL_LENGTH = 63;

struct HostPort {
    QString host;
    int port = ServerAddress::DEFAULT_PORT;
};

// What a refused value looked like, safe to print: printable ASCII only, and short.
QString printable(const QString& value)
{
    QString shown;
    // Line breaks and control characters become '?', so a refused value cannot break up the log
    // line.
    for (const QChar c : value.left(80)) {
        shown.append(c.unicode() >= 0x20 && c.unicode() < 0x7F ? c : QChar(u'?'));
    }
    return shown;
}

void refuse(const QString& source, const QString& value)
{
    Log::warning(QStringLiteral("[ServerAddress] Ignoring the server address from %1: \"%2\" is not HOST[:PORT] "
                                "with a port from 1 to 65535.")
                     .arg(source, printable(value)));
}

// Checks the digits itself because toInt would also take a sign or surrounding spaces. With at
// most five digits the number cannot exceed 99999, so the conversion cannot overflow before the
// range check.
std::optional<int> parse_port(const QString& text)
{
    if (text.isEmpty() || text.size() > 5) {
        return std::nullopt;
    }
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
    }
    const int port = text.toInt();
    if (port < 1 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

bool is_digits(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool is_valid_ipv4(const QStringList& labels)
{
    if (labels.size() != 4) {
        return false;
    }
    return std::all_of(labels.begin(), labels.end(),
                       [](const QString& label) { return label.size() <= 3 && label.toInt() <= 255; });
}

bool is_valid_label(const QString& label)
{
    // An empty label comes from a doubled, leading or trailing dot, so "a..b" and "host." are both
    // refused.
    if (label.isEmpty() || label.size() > MAX_LABEL_LENGTH || label.startsWith(u'-') || label.endsWith(u'-')) {
        return false;
    }
    return std::all_of(label.begin(), label.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
    });
}

// "HOST", "HOST:PORT", "[IPV6]" or "[IPV6]:PORT".
std::optional<HostPort> parse_host_port(const QString& text)
{
    HostPort result;
    QString port_text;
    bool has_port = false;
    // An IPv6 address contains colons itself, so the port separator is looked for only after the
    // closing bracket: "[::1]:8080" gives host "[::1]" and port 8080. The brackets stay part of
    // the host because a URL needs them.
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0) {
            return std::nullopt;
        }
        result.host = text.left(close + 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':')) {
                return std::nullopt;
            }
            has_port = true;
            port_text = rest.mid(1);
        }
    } else {
        // Splits at the first colon. An IPv6 address without brackets, such as "::1", therefore
        // leaves an empty host and is refused below.
        const qsizetype colon = text.indexOf(u':');
        result.host = colon < 0 ? text : text.left(colon);
        if (colon >= 0) {
            has_port = true;
            port_text = text.mid(colon + 1);
        }
    }
    if (!ServerAddress::is_valid_host(result.host)) {
        return std::nullopt;
    }
    // Tracked apart from the port text so that "host:" with nothing after the colon is refused
    // instead of quietly taking the default port.
    if (has_port) {
        const std::optional<int> port = parse_port(port_text);
        if (!port) {
            return std::nullopt;
        }
        result.port = *port;
    }
    return result;
}

// Exact, case-sensitive match: "TRUE" or "yes" gives no value, which the caller reports before
// asking the next source.
std::optional<bool> parse_switch(const QString& text)
{
    if (text == QLatin1String("1") || text == QLatin1String("true")) {
        return true;
    }
    if (text == QLatin1String("0") || text == QLatin1String("false")) {
        return false;
    }
    return std::nullopt;
}

// The secure flag can only switch encryption on; false means the option was not given, not that
// plain transport was asked for.
struct CommandLine {
    std::optional<QString> server;
    bool secure = false;
};

CommandLine read_command_line(const QStringList& arguments)
{
    CommandLine line;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--secure")) {
            line.secure = true;
        } else if (arguments[i] == QLatin1String("--server")) {
            if (i + 1 < arguments.size()) {
                // The word after --server is consumed as its value whatever it looks like. If the
                // option is repeated, the last one wins.
                line.server = arguments[++i];
            } else {
                Log::warning(QStringLiteral("[ServerAddress] --server needs HOST[:PORT]."));
            }
        }
    }
    return line;
}

}  // namespace

bool ServerAddress::is_valid_host(const QString& host)
{
    if (host.startsWith(u'[')) {
        // Four characters is the shortest bracketed form, "[::]".
        if (!host.endsWith(u']') || host.size() < 4) {
            return false;
        }
        const QString inner = host.mid(1, host.size() - 2);
        // Hex digits, colons and an embedded IPv4 tail only: no zone ("%eth0"), which a URL cannot hold as is.
        const bool plain = std::all_of(inner.begin(), inner.end(), [](QChar c) {
            return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') || c == u':'
                   || c == u'.';
        });
        return plain && QHostAddress(inner).protocol() == QAbstractSocket::IPv6Protocol;
    }
    if (host.isEmpty() || host.size() > MAX_HOST_LENGTH) {
        return false;
    }
    const QStringList labels = host.split(u'.');
    if (!std::all_of(labels.begin(), labels.end(), is_valid_label)) {
        return false;
    }
    // All-numeric names are addresses and must be real ones ("300.1.1.1" is neither).
    if (std::all_of(labels.begin(), labels.end(), is_digits)) {
        // Names made only of numbers stop here, so "1234" is refused rather than treated as a host
        // name.
        return is_valid_ipv4(labels);
    }
    return true;
}

ServerAddress ServerAddress::resolve(const QStringList& arguments)
{
    const CommandLine command_line = read_command_line(arguments);
    const QString env_server = qEnvironmentVariable("KELVORA_SERVER");
    const QString env_secure = qEnvironmentVariable("KELVORA_SECURE");
    ConfigFile settings;
    settings.load(UserData::path(QStringLiteral("settings.cfg")));

    ServerAddress address;
    std::optional<HostPort> found;
    if (command_line.server) {
        found = parse_host_port(*command_line.server);
        if (!found) {
            refuse(QStringLiteral("the command line"), *command_line.server);
        }
    }
    // An empty variable counts as unset and gives no warning.
    if (!found && !env_server.isEmpty()) {
        found = parse_host_port(env_server);
        if (!found) {
            refuse(QStringLiteral("KELVORA_SERVER"), env_server);
        }
    }
    const bool file_has_host = settings.has_section_key(NETWORK, QStringLiteral("server_host"));
    const bool file_has_port = settings.has_section_key(NETWORK, QStringLiteral("server_port"));
    if (!found && (file_has_host || file_has_port)) {
        const QString host = settings.get_text(NETWORK, QStringLiteral("server_host"), DEFAULT_HOST);
        const QString port = settings.get_value(NETWORK, QStringLiteral("server_port"), DEFAULT_PORT).toString();
        // Joined into one text so the file obeys the same rules as the other sources. A port
        // written inside server_host is refused: "example.com:80" becomes "example.com:80:5000",
        // whose port part "80:5000" is not all digits.
        const QString value = host + u':' + port;
        found = parse_host_port(value);
        if (!found) {
            refuse(QStringLiteral("settings.cfg"), value);
        }
    }
    if (found) {
        address.host = found->host;
        address.port = found->port;
    }

    // Empty means no source has decided yet, which must stay distinct from an explicit false.
    std::optional<bool> secure;
    if (command_line.secure) {
        secure = true;
    }
    if (!secure && !env_secure.isEmpty()) {
        secure = parse_switch(env_secure);
        if (!secure) {
            Log::warning(QStringLiteral("[ServerAddress] Ignoring KELVORA_SECURE=\"%1\": use 1 or 0.")
                             .arg(printable(env_secure)));
        }
    }
    if (!secure && settings.has_section_key(NETWORK, QStringLiteral("secure"))) {
        // Reads the key twice with opposite fallbacks. A real boolean gives the same answer both
        // times; differing answers mean the fallback was returned, so the stored value is not a
        // boolean.
        const bool as_false = settings.get_bool(NETWORK, QStringLiteral("secure"), false);
        const bool as_true = settings.get_bool(NETWORK, QStringLiteral("secure"), true);
        if (as_false == as_true) {
            secure = as_true;
        } else {
            Log::warning(
                QStringLiteral("[ServerAddress] Ignoring \"secure\" in settings.cfg: it is not true or false."));
        }
    }
    // Off the machine, the session token and the player's identifiers travel encrypted unless a
    // setting says otherwise.
    const bool loopback = is_loopback_host(address.host);
    address.secure = secure.value_or(!loopback);
    if (!address.secure && !loopback) {
        Log::warning(QStringLiteral("[ServerAddress] Plain ws/http to ") + address.host
                     + QStringLiteral(" as the settings ask: the session token and the player's identifiers travel "
                                      "unencrypted."));
    }
    return address;
}

bool ServerAddress::is_loopback_host(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    // QHostAddress parses IPv6 without the brackets that the host carries for URLs.
    const QString bare = host.startsWith(u'[') && host.endsWith(u']') ? host.mid(1, host.size() - 2) : host;
    const QHostAddress address(bare);
    // A host name does not parse as an address and leaves this null, so no name lookup takes place
    // and names other than "localhost" count as remote.
    return !address.isNull() && address.isLoopback();
}

void ServerAddress::apply(NetworkManager& network, const QStringList& arguments)
{
    const ServerAddress address = resolve(arguments);
    // Filled by position: host, HTTP port, WebSocket port, scheme. One port serves both protocols,
    // and files_port keeps its default of 0.
    ServerEndpoints endpoints{address.host, address.port, address.port, address.secure};
    // KELVORA_FILES_PORT: music and cosmetic files from this port instead of the default one.
    if (const std::optional<int> files = parse_port(qEnvironmentVariable("KELVORA_FILES_PORT").trimmed())) {
        // An unset or unusable variable never gets here, so files then come from the host's
        // default HTTP port.
        endpoints.files_port = *files;
    }
    network.set_server(endpoints);
}
