/*
 * Walks a pattern once from left to right and builds the result as it goes. At each '%'
 * parse_placeholder turns the following characters into a Placeholder, the next argument is
 * converted by its conversion letter, and padded brings the text to the requested width. The
 * converters work on the QVariant's stored type and fall back to the value's plain text when it is
 * not a number. No state is kept between calls.
 */
#include "ui/SafeFormat.h"

#include <QMetaType>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

struct Placeholder {
    bool left_align = false;
    bool zero_pad = false;
    int width = 0;
    int precision = -1;  // -1: none given
    QChar conversion;
};

bool is_digit(QChar c)
{
    // Only ASCII digits count. QChar::isDigit also accepts digits of other scripts, for which
    // subtracting '0' in read_number would give a wrong value.
    return c >= u'0' && c <= u'9';
}

// Reads digits from text at i, capped so that a long run of digits cannot overflow.
int read_number(const QString& text, qsizetype& i, int cap)
{
    // With no digits at i the result is 0, so "%.f" means precision 0, while "%f" never gets here
    // for its precision and keeps -1.
    int value = 0;
    while (i < text.size() && is_digit(text.at(i))) {
        // Capping at every step keeps the product small, yet all digits are consumed. With cap
        // 256, "9999" goes 9, 99, 256, 256, and i ends after the last 9.
        value = std::min(cap, value * 10 + (text.at(i).unicode() - u'0'));
        ++i;
    }
    return value;
}

// Parses the placeholder that begins with the '%' at start; i ends just past it. Nothing when the
// text after the '%' is not a placeholder this formatter understands.
std::optional<Placeholder> parse_placeholder(const QString& pattern, qsizetype start, qsizetype& i)
{
    Placeholder ph;
    i = start + 1;
    // Flags come before the width, so in "%02d" the 0 sets zero_pad and the 2 becomes the width,
    // whereas in "%10d" the 0 belongs to the number.
    while (i < pattern.size() && (pattern.at(i) == u'-' || pattern.at(i) == u'0')) {
        (pattern.at(i) == u'-' ? ph.left_align : ph.zero_pad) = true;
        ++i;
    }
    ph.width = read_number(pattern, i, SafeFormat::MAX_WIDTH);
    if (i < pattern.size() && pattern.at(i) == u'.') {
        ++i;
        ph.precision = read_number(pattern, i, SafeFormat::MAX_PRECISION);
    }
    if (i >= pattern.size()) {
        return std::nullopt;
    }
    const QChar c = pattern.at(i);
    if (c != u'd' && c != u'i' && c != u's' && c != u'f') {
        return std::nullopt;
    }
    ph.conversion = c;
    ++i;
    return ph;
}

bool is_floating(const QVariant& value)
{
    const int id = value.metaType().id();
    return id == QMetaType::Double || id == QMetaType::Float;
}

// Bool is in the list, so true prints as 1 under %d.
bool is_integral(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

QString non_finite_text(double v)
{
    if (std::isnan(v)) {
        return QStringLiteral("nan");
    }
    return v < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
}

// The value as a number, when it is one or is text that reads as one.
std::optional<double> as_double(const QVariant& value)
{
    if (is_floating(value) || is_integral(value)) {
        return value.toDouble();
    }
    if (value.metaType().id() == QMetaType::QString) {
        bool ok = false;
        const double v = value.toString().trimmed().toDouble(&ok);
        if (ok) {
            return v;
        }
    }
    return std::nullopt;
}

QString whole_number_text(const QVariant& value)
{
    // Unsigned 64-bit values take their own path because those above the signed maximum do not fit
    // in qlonglong.
    if (value.metaType().id() == QMetaType::ULongLong || value.metaType().id() == QMetaType::ULong) {
        return QString::number(value.toULongLong());
    }
    // Integers are printed without passing through double, which cannot hold every whole number
    // above 2^53: 9007199254740993 would come out as 9007199254740992.
    if (is_integral(value)) {
        return QString::number(value.toLongLong());
    }
    if (value.metaType().id() == QMetaType::QString) {
        bool ok = false;
        // Whole-number text is tried first for the same exactness. "3.9" fails here, reads as a
        // double below and is cut to 3; "-3.9" gives -3, and "abc" is returned as it is.
        const qlonglong v = value.toString().trimmed().toLongLong(&ok);
        if (ok) {
            return QString::number(v);
        }
    }
    const std::optional<double> number = as_double(value);
    if (!number) {
        return value.toString();
    }
    // Like a cast to an integer: toward zero; beyond the 64-bit range the value is clamped.
    const double v = *number;
    if (!std::isfinite(v)) {
        return non_finite_text(v);
    }
    // As a double this literal rounds to 2^63, one more than the largest qint64. The >= test
    // therefore catches 2^63 itself, whose cast would be undefined.
    constexpr double LIMIT = 9223372036854775807.0;
    if (v >= LIMIT) {
        return QString::number(std::numeric_limits<qint64>::max());
    }
    if (v <= -LIMIT) {
        return QString::number(std::numeric_limits<qint64>::min());
    }
    return QString::number(static_cast<qint64>(std::trunc(v)));
}

QString fixed_text(const QVariant& value, int precision)
{
    const std::optional<double> number = as_double(value);
    if (!number) {
        return value.toString();
    }
    if (!std::isfinite(*number)) {
        return non_finite_text(*number);
    }
    return QString::number(*number, 'f', precision < 0 ? 6 : precision);
}

QString padded(QString text, const Placeholder& ph, bool numeric)
{
    // Width is a minimum: longer text is never cut. It counts UTF-16 units, so an emoji may count
    // as two.
    const qsizetype missing = ph.width - text.size();
    if (missing <= 0) {
        return text;
    }
    if (ph.left_align) {
        return text + QString(missing, u' ');
    }
    // Zeros go between the sign and the digits: "%05d" with -42 lacks two characters and gives
    // "-0042". The check on the last character makes "nan", "inf" and words such as "abc" fall
    // through to spaces.
    if (ph.zero_pad && numeric && !text.isEmpty() && (is_digit(text.back()) || text.back() == u'.')) {
        const qsizetype sign = (text.startsWith(u'-') || text.startsWith(u'+')) ? 1 : 0;
        text.insert(sign, QString(missing, u'0'));
        return text;
    }
    return QString(missing, u' ') + text;
}

}  // namespace

QString SafeFormat::format(const QString& pattern, const QVariantList& args)
{
    QString result;
    result.reserve(pattern.size());
    qsizetype next_arg = 0;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        if (c != u'%') {
            result.append(c);
            ++i;
            continue;
        }
        if (i + 1 < pattern.size() && pattern.at(i + 1) == u'%') {
            result.append(u'%');
            i += 2;
            continue;
        }
        qsizetype end = i;
        const std::optional<Placeholder> ph = parse_placeholder(pattern, i, end);
        if (!ph) {
            // Only the '%' is written and i moves by one, so the loop copies the rest as ordinary
            // text and "50% off" comes out unchanged. The end position from the failed parse is
            // ignored.
            result.append(u'%');
            ++i;
            continue;
        }
        if (next_arg >= args.size()) {
            result.append(pattern.mid(i, end - i));
            i = end;
            continue;
        }
        // next_arg moves only when a value is used, so %% and unrecognised sequences do not shift
        // later values.
        const QVariant& value = args.at(next_arg++);
        const QChar conversion = ph->conversion;
        if (conversion == u's') {
            result.append(padded(value.toString(), *ph, false));
        } else if (conversion == u'f') {
            result.append(padded(fixed_text(value, ph->precision), *ph, true));
        } else {
            result.append(padded(whole_number_text(value), *ph, true));
        }
        i = end;
    }
    return result;
}
