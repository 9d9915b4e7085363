/*
 * Checks typed sign-in text by cleaning it first and then passing it to one shared digit check;
 * the calling code is picked out of a caption separately.
 */
#include "signin/PhoneNumberRules.h"

#include <QStringList>

namespace {

// Compares with "0" to "9" directly, so digits of other scripts fail. An empty text passes; the
// minimum length in digits_within turns it away.
bool all_ascii_digits(const QString& text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

std::optional<QString> digits_within(const QString& text, int min, int max)
{
    if (text.size() < min || text.size() > max || !all_ascii_digits(text)) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

QString PhoneNumberRules::calling_code(const QString& caption)
{
    for (const QString& word : caption.split(u' ')) {
        if (word.startsWith(u'+')) {
            return word;
        }
    }
    return DEFAULT_CALLING_CODE;
}

std::optional<QString> PhoneNumberRules::national_number(const QString& typed)
{
    QString number = typed.trimmed();
    // Separators go before the length is counted: "532 123-45 67" becomes "5321234567", 10 digits.
    // A "+" or a bracket stays and makes the result empty.
    number.remove(u' ');
    number.remove(u'-');
    return digits_within(number, MIN_PHONE_DIGITS, MAX_PHONE_DIGITS);
}

std::optional<QString> PhoneNumberRules::one_time_code(const QString& typed)
{
    return digits_within(typed.trimmed(), MIN_CODE_DIGITS, MAX_CODE_DIGITS);
}
