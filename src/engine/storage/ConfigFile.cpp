/*
 * Turns settings text into typed values held in memory and back into text. Loading cuts the bytes
 * into lines, and the text after each entry's "=" becomes a text, qint64, double or bool in an
 * ordered list of sections; saving writes that list out whole. Writing and parsing are a matched
 * pair: what value_text() produces, parse_value() has to read back as the same type and value, so
 * a change to one needs a change to the other. The typed getters share one lookup and convert on
 * the way out, leaving the stored value as it was.
 */
#include "engine/storage/ConfigFile.h"

#include "engine/os/Log.h"
#include "engine/storage/AtomicFile.h"

#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

#include <cmath>
#include <limits>

namespace {

// The line numbers a warning about skipped lines names, at most.
constexpr int MAX_REPORTED_LINES = 10;

QString hex4(char16_t unit)
{
    return QStringLiteral("\\u%1").arg(static_cast<uint>(unit), 4, 16, QChar(u'0'));
}

// Every character that could end the line or the string is escaped, so no text can forge a key.
QString quoted(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t unit = c.unicode();
        switch (unit) {
        // "continue" belongs to the for loop, so an escaped character skips the range checks
        // below; only the default case reaches them.
        case u'\\': out += QLatin1String("\\\\"); continue;
        case u'"': out += QLatin1String("\\\""); continue;
        case u'\n': out += QLatin1String("\\n"); continue;
        case u'\r': out += QLatin1String("\\r"); continue;
        case u'\t': out += QLatin1String("\\t"); continue;
        default: break;
        }
        if (unit < 0x20 || unit == 0x7F) {
            out += hex4(unit);
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            // Steps past the second half as well, or the next round would take it for a lone half
            // and escape it.
            out += text.at(++i);
        } else if (c.isSurrogate()) {
            // A lone half of a pair has no UTF-8 form; the escape keeps it exactly.
            out += hex4(unit);
        } else {
            out += c;
        }
    }
    out += u'"';
    return out;
}

// The digit's value from 0 to 15 in either letter case, or -1 for a character that is no hex
// digit.
int hex_digit(QChar c)
{
    if (c >= u'0' && c <= u'9') {
        return c.unicode() - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c.unicode() - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c.unicode() - u'A' + 10;
    }
    return -1;
}

// Undoes quoted(). The value must start with a quote and end with the matching one; an unknown
// escape, a cut-off escape or an unclosed text gives nullopt rather than a partial text.
std::optional<QString> unquoted(const QString& value)
{
    if (value.size() < 2 || value.front() != u'"') {
        return std::nullopt;
    }
    QString out;
    out.reserve(value.size());
    qsizetype i = 1;
    for (; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'"') {
            break;
        }
        if (c != u'\\') {
            out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape.
        if (++i >= value.size()) {
            return std::nullopt;
        }
        switch (value.at(i).unicode()) {
        case u'\\': out += u'\\'; break;
        case u'"': out += u'"'; break;
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        case u't': out += u'\t'; break;
        case u'u': {
            // The four digits sit at i + 1 to i + 4, so i + 4 must still be a valid index.
            if (i + 4 >= value.size()) {
                return std::nullopt;
            }
            char16_t unit = 0;
            for (qsizetype k = i + 1; k <= i + 4; ++k) {
                const int digit = hex_digit(value.at(k));
                if (digit < 0) {
                    return std::nullopt;
                }
                // Shifts the earlier digits up by one hex place: "00e9" runs through 0, 0, 14 and
                // ends at 14 * 16 + 9 = 233.
                unit = static_cast<char16_t>(unit * 16 + digit);
            }
            // Units are appended one by one, so a lone surrogate that quoted() escaped comes back
            // unchanged.
            out += QChar(unit);
            i += 4;
            break;
        }
        // One unknown escape rejects the whole value: "C:\dir" in quotes fails at \d, while the
        // same text without quotes is kept as it stands.
        default: return std::nullopt;
        }
    }
    // The closing quote must end the value: nothing may follow it.
    if (i != value.size() - 1) {
        return std::nullopt;
    }
    return out;
}

// Uses the fewest digits that still read back as the same double. A result that looks whole gets
// ".0", because 3.0 comes out as "3" and would otherwise be loaded as an integer; "1e+20" already
// shows its type by the "e".
QString float_text(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'E')) {
        text += QLatin1String(".0");
    }
    return text;
}

// An optional sign followed by at least one ASCII digit and nothing else. "-" alone, "4 2" and
// "4.0" are refused; the size is not checked here.
bool is_integer_text(const QString& text)
{
    qsizetype start = (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) ? 1 : 0;
    if (start >= text.size()) {
        return false;
    }
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) < u'0' || text.at(i) > u'9') {
            return false;
        }
    }
    return true;
}

// The shape is tested first because toLongLong() by itself also tolerates surrounding spaces. A
// well-formed number outside the 64-bit range gives nullopt as well.
std::optional<qint64> integer_from_text(const QString& text)
{
    if (!is_integer_text(text)) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Takes whole numbers too, so "42" gives 42.0; parse_value() therefore has to try integers first.
std::optional<double> float_from_text(const QString& text)
{
    bool has_digit = false;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            has_digit = true;
        } else if (c != u'.' && c != u'e' && c != u'E' && c != u'+' && c != u'-') {
            return std::nullopt;  // keeps out "inf", "nan" and hex forms
        }
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!has_digit || !ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// A quoted text, true or false, a whole number or a float; anything else is text as it stands
// ("server_host=example.com", as a person writes it). nullopt for a value that is damaged.
std::optional<QVariant> parse_value(const QString& text)
{
    // A leading quote commits the value to being quoted text: if it is broken, the entry is
    // skipped and never falls back to plain text. It also keeps types apart, as "42" in quotes
    // stays text while a bare 42 becomes an integer.
    if (text.startsWith(u'"')) {
        const std::optional<QString> string = unquoted(text);
        return string ? std::optional<QVariant>(QVariant(*string)) : std::nullopt;
    }
    if (text == QLatin1String("true") || text == QLatin1String("false")) {
        return QVariant(text == QLatin1String("true"));
    }
    if (is_integer_text(text)) {
        // An integer too large for 64 bits is damage, not a value to guess at.
        const std::optional<qint64> integer = integer_from_text(text);
        return integer ? std::optional<QVariant>(QVariant(*integer)) : std::nullopt;
    }
    if (const std::optional<double> number = float_from_text(text)) {
        return QVariant(*number);
    }
    // An empty value ends up here too, so "key=" stores an empty text.
    return QVariant(text);
}

// The written form of a stored value. It covers just the four types that storable() and
// parse_value() let in; text is the default case and is always quoted, so that a text such as true
// or 42 does not change type on the next load.
QString value_text(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::LongLong: return QString::number(value.toLongLong());
    case QMetaType::Double: return float_text(value.toDouble());
    default: return quoted(value.toString());
    }
}

// The value in the stored form (QString, qint64, double, bool), or nullopt when not storable.
std::optional<QVariant> storable(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QString: return value;
    case QMetaType::Bool: return QVariant(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return QVariant(value.toLongLong());
    case QMetaType::ULongLong: {
        const qulonglong unsigned_value = value.toULongLong();
        // qint64 holds only half of the unsigned range; a larger number would turn negative in the
        // cast, so it is refused.
        if (unsigned_value > static_cast<qulonglong>(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return QVariant(static_cast<qint64>(unsigned_value));
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        // A float is widened exactly, so 0.1f is stored as the nearby double 0.10000000149011612,
        // not as 0.1.
        const double number = value.toDouble();
        return std::isfinite(number) ? std::optional<QVariant>(QVariant(number)) : std::nullopt;
    }
    default: return std::nullopt;
    }
}

// Cuts the fraction off towards zero: 3.7 gives 3 and -3.7 gives -3.
std::optional<qint64> float_to_int(double value)
{
    // Only a finite value inside the 64-bit range may be truncated; the cast is undefined otherwise.
    constexpr double LIMIT = 9223372036854775808.0;
    // LIMIT is 2^63, one more than the largest qint64, which a double cannot hold exactly. The
    // upper test therefore includes LIMIT, while -LIMIT itself is a valid qint64 and passes.
    if (!std::isfinite(value) || value >= LIMIT || value < -LIMIT) {
        return std::nullopt;
    }
    return static_cast<qint64>(std::trunc(value));
}

}  // namespace

ConfigFile::LoadResult ConfigFile::load(const QString& path)
{
    // Cleared before anything can fail, so no early return leaves values of an earlier load
    // behind.
    _sections.clear();
    const QFileInfo info(path);
    // exists() follows links, so a link to a vanished target counts as not existing. Testing for
    // the link as well sends it on to the read, and update() then refuses to write instead of
    // treating it as a new file.
    if (!info.exists() && !info.isSymLink()) {
        return LoadResult::Missing;
    }
    const std::optional<QByteArray> bytes = AtomicFile::read(path);
    if (!bytes) {
        Log::warning("ConfigFile: cannot read " + path);
        return LoadResult::Unreadable;
    }
    const QList<int> skipped = parse(*bytes);
    if (!skipped.isEmpty()) {
        QStringList numbers;
        // With 12 skipped lines the warning gives the count 12, the first ten numbers and "...".
        for (int number : skipped.mid(0, MAX_REPORTED_LINES)) {
            numbers.append(QString::number(number));
        }
        if (skipped.size() > MAX_REPORTED_LINES) {
            numbers.append(QStringLiteral("..."));
        }
        Log::warning("ConfigFile: skipped " + QString::number(skipped.size()) + " unreadable line(s) of " + path
                     + " (line " + numbers.join(QStringLiteral(", ")) + "); the rest is kept.");
    }
    return LoadResult::Ok;
}

bool ConfigFile::save(const QString& path) const
{
    return AtomicFile::write(path, serialize(), AtomicFile::Access::OwnerOnly);
}

// A missing file is no error: the change is applied to an empty object and the file is created by
// the save. An empty "apply" still saves what was loaded.
bool ConfigFile::update(const QString& path, const std::function<void(ConfigFile&)>& apply)
{
    ConfigFile config;
    if (config.load(path) == LoadResult::Unreadable) {
        Log::warning("ConfigFile: not overwriting " + path + ": its contents cannot be read.");
        return false;
    }
    if (apply) {
        apply(config);
    }
    return config.save(path);
}

// Works line by line, so damage stays within its line, except that a bad header also costs the
// keys below it. Comments and blank lines are passed over without being stored, so a later save
// does not write them.
QList<int> ConfigFile::parse(const QByteArray& bytes)
{
    // A UTF-8 byte order mark is dropped, so that the first line begins with its own text.
    const QByteArray data = bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
    QList<int> skipped;
    // Keys under a section header that could not be read belong to no known section.
    Section* current = nullptr;
    int number = 0;
    const QList<QByteArray> lines = data.split('\n');
    for (const QByteArray& raw : lines) {
        ++number;
        // A new decoder for each line keeps a decoding error from carrying over to the next one.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString line = QString(decoder(raw)).trimmed();
        // The decoder does its work when the QString above is built, so the error flag means
        // something only after that line. trimmed() there also takes off the "\r" of Windows line
        // ends.
        if (decoder.hasError()) {
            skipped.append(number);
            continue;
        }
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) {
            continue;
        }
        if (line.startsWith(u'[')) {
            // "[ net ]" gives "net". A header without its closing bracket gives an empty name,
            // which is_valid_name() refuses.
            const QString name = line.endsWith(u']') ? line.mid(1, line.size() - 2).trimmed() : QString();
            // Reset before the name is checked: after a bad header the following keys are skipped
            // instead of landing in the section above it.
            current = nullptr;
            if (!is_valid_name(name)) {
                skipped.append(number);
                continue;
            }
            // A header that appears twice continues the first section, so section names stay
            // unique in the list.
            current = find_section(name);
            if (!current) {
                _sections.append(Section{name, {}});
                // Appending may move the list's elements, so this pointer holds only until the
                // next append; that happens only at another header, where it is set anew.
                current = &_sections.last();
            }
            continue;
        }
        if (!current || !parse_entry(*current, line)) {
            skipped.append(number);
        }
    }
    return skipped;
}

// Splits at the first "=", so "url=a=b" gives the key "url" and the text "a=b". Nothing is changed
// unless both key and value are valid.
bool ConfigFile::parse_entry(Section& section, const QString& line)
{
    const qsizetype equals = line.indexOf(u'=');
    // Covers both a line without "=" (-1) and one with nothing before it (0).
    if (equals <= 0) {
        return false;
    }
    const QString key = line.left(equals).trimmed();
    const std::optional<QVariant> value = parse_value(line.mid(equals + 1).trimmed());
    if (!is_valid_name(key) || !value) {
        return false;
    }
    for (Entry& entry : section.entries) {
        if (entry.key == key) {
            // A repeated key takes the later value but keeps its first place in the order.
            entry.value = *value;
            return true;
        }
    }
    section.entries.append(Entry{key, *value});
    return true;
}

// Sections and entries go out in list order with a blank line between sections. Names are written
// without escaping, which works because is_valid_name() keeps "=", "]" and line breaks out of
// them.
QByteArray ConfigFile::serialize() const
{
    QString out;
    for (const Section& section : _sections) {
        if (!out.isEmpty()) {
            out += u'\n';
        }
        out += u'[' + section.name + QLatin1String("]\n");
        for (const Entry& entry : section.entries) {
            out += entry.key + u'=' + value_text(entry.value) + u'\n';
        }
    }
    return out.toUtf8();
}

// Only ASCII letters and digits count, not those of other alphabets. Both the parser and
// set_value() rely on this check, so every name that can be set can also be loaded again.
bool ConfigFile::is_valid_name(const QString& name)
{
    if (name.isEmpty()) {
        return false;
    }
    for (const QChar c : name) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                             || c == u'_' || c == u'.' || c == u'-';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

// Compares names exactly, case included. The pointer refers into _sections and must not be kept
// across a change to that list.
const ConfigFile::Section* ConfigFile::find_section(const QString& name) const
{
    for (const Section& section : _sections) {
        if (section.name == name) {
            return &section;
        }
    }
    return nullptr;
}

ConfigFile::Section* ConfigFile::find_section(const QString& name)
{
    // as_const picks the const overload, without which this would call itself for ever. Casting
    // the const away is allowed because this object is not const.
    return const_cast<Section*>(std::as_const(*this).find_section(name));
}

const ConfigFile::Entry* ConfigFile::find_entry(const QString& section, const QString& key) const
{
    const Section* found = find_section(section);
    if (!found) {
        return nullptr;
    }
    for (const Entry& entry : found->entries) {
        if (entry.key == key) {
            return &entry;
        }
    }
    return nullptr;
}

bool ConfigFile::has_section(const QString& section) const
{
    return find_section(section) != nullptr;
}

bool ConfigFile::has_section_key(const QString& section, const QString& key) const
{
    return find_entry(section, key) != nullptr;
}

QVariant ConfigFile::get_value(const QString& section, const QString& key, const QVariant& default_value) const
{
    const Entry* entry = find_entry(section, key);
    return entry ? entry->value : default_value;
}

QString ConfigFile::get_text(const QString& section, const QString& key, const QString& default_value) const
{
    const Entry* entry = find_entry(section, key);
    if (!entry) {
        return default_value;
    }
    if (entry->value.metaType().id() == QMetaType::QString) {
        return entry->value.toString();
    }
    // Numbers and booleans read as they would stand in the file: 3.0 gives "3.0". Text is returned
    // above because value_text() would add quotes and escapes.
    return value_text(entry->value);
}

// The default stands in for a missing key and also for a value that does not convert, such as the
// text "3.5". A stored 3.7 does convert, to 3.
qint64 ConfigFile::get_int(const QString& section, const QString& key, qint64 default_value) const
{
    const Entry* entry = find_entry(section, key);
    if (!entry) {
        return default_value;
    }
    const QVariant& value = entry->value;
    switch (value.metaType().id()) {
    case QMetaType::LongLong: return value.toLongLong();
    case QMetaType::Bool: return value.toBool() ? 1 : 0;
    case QMetaType::Double: return float_to_int(value.toDouble()).value_or(default_value);
    case QMetaType::QString: return integer_from_text(value.toString()).value_or(default_value);
    default: return default_value;
    }
}

double ConfigFile::get_float(const QString& section, const QString& key, double default_value) const
{
    const Entry* entry = find_entry(section, key);
    if (!entry) {
        return default_value;
    }
    const QVariant& value = entry->value;
    switch (value.metaType().id()) {
    case QMetaType::Double: return value.toDouble();
    // A double holds whole numbers exactly only up to 2^53; larger ones are rounded to a near
    // value.
    case QMetaType::LongLong: return static_cast<double>(value.toLongLong());
    case QMetaType::Bool: return value.toBool() ? 1.0 : 0.0;
    case QMetaType::QString: return float_from_text(value.toString()).value_or(default_value);
    default: return default_value;
    }
}

bool ConfigFile::get_bool(const QString& section, const QString& key, bool default_value) const
{
    const Entry* entry = find_entry(section, key);
    if (!entry) {
        return default_value;
    }
    const QVariant& value = entry->value;
    switch (value.metaType().id()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::LongLong: {
        const qint64 number = value.toLongLong();
        // Only 0 and 1 count as booleans; 2 gives the default, as does any float.
        return (number == 0 || number == 1) ? number == 1 : default_value;
    }
    case QMetaType::QString: {
        const QString text = value.toString();
        if (text == QLatin1String("true") || text == QLatin1String("false")) {
            return text == QLatin1String("true");
        }
        return default_value;
    }
    default: return default_value;
    }
}

bool ConfigFile::set_value(const QString& section, const QString& key, const QVariant& value)
{
    // Name and value are both checked before a section is looked up or added, so a refused call
    // leaves no empty section behind.
    if (!is_valid_name(section) || !is_valid_name(key)) {
        // The refused names are logged through quoted(), so a line break in them cannot split the
        // message.
        Log::warning("ConfigFile: refused the name [" + quoted(section) + "] " + quoted(key)
                     + ": names use only letters, digits, '_', '.' and '-'.");
        return false;
    }
    const std::optional<QVariant> stored = storable(value);
    if (!stored) {
        Log::warning("ConfigFile: refused the value for [" + section + "] " + key
                     + ": only text, whole numbers, finite floats and booleans are stored.");
        return false;
    }
    Section* found = find_section(section);
    if (!found) {
        _sections.append(Section{section, {}});
        found = &_sections.last();
    }
    for (Entry& entry : found->entries) {
        if (entry.key == key) {
            entry.value = *stored;
            return true;
        }
    }
    found->entries.append(Entry{key, *stored});
    return true;
}

void ConfigFile::erase_section_key(const QString& section, const QString& key)
{
    Section* found = find_section(section);
    if (!found) {
        return;
    }
    found->entries.removeIf([&key](const Entry& entry) { return entry.key == key; });
    // A section that has no keys left goes too. This also holds when the key was absent and the
    // section was already empty, as a bare header in the file leaves it.
    if (found->entries.isEmpty()) {
        erase_section(section);
    }
}

void ConfigFile::erase_section(const QString& section)
{
    _sections.removeIf([&section](const Section& s) { return s.name == section; });
}

QStringList ConfigFile::sections() const
{
    QStringList names;
    for (const Section& section : _sections) {
        names.append(section.name);
    }
    return names;
}

QStringList ConfigFile::section_keys(const QString& section) const
{
    QStringList keys;
    if (const Section* found = find_section(section)) {
        for (const Entry& entry : found->entries) {
            keys.append(entry.key);
        }
    }
    return keys;
}
