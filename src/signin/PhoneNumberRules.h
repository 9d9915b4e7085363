#pragma once
// What the sign-in screen accepts as a phone number and a one-time code, and the calling code
// of a country picker caption.

#include <QString>

#include <optional>

class PhoneNumberRules {
public:
    PhoneNumberRules() = delete;

    static inline const QString DEFAULT_CALLING_CODE = QStringLiteral("+90");
    // The national number after the calling code, in digits.
    static constexpr int MIN_PHONE_DIGITS = 7;
    static constexpr int MAX_PHONE_DIGITS = 15;
    static constexpr int MIN_CODE_DIGITS = 4;
    static constexpr int MAX_CODE_DIGITS = 8;

    // The first word of the caption (split at single spaces) that begins with "+"; "+90" when none.
    static QString calling_code(const QString& caption);

    // The typed number without spaces and "-", when what is left is 7 to 15 digits; otherwise none.
    static std::optional<QString> national_number(const QString& typed);

    // The typed code trimmed, when it is 4 to 8 digits; otherwise none.
    static std::optional<QString> one_time_code(const QString& typed);
};
