#pragma once
// Fills printf-style placeholders of a text-table pattern from a list of values, without printf.

#include <QString>
#include <QVariantList>

// The pattern is walked here, character by character; neither the pattern nor any value ever
// reaches printf or QString::asprintf, so a text that came from the server can be passed as a
// value (or even as the pattern) without being able to read memory or crash the client.
//
// Understood: %d / %i (whole number), %s (text), %f (number, six decimals unless a precision is
// given: %.1f), each with an optional '-' (left-align) or '0' (zero-pad) flag and a width
// (%02d), and %% for a percent sign. Values fill the placeholders in order; extra values are
// ignored. A placeholder without a value stays in the text as written, so a missing value shows
// instead of vanishing. Anything else after a '%' is copied unchanged. Values are never read as
// patterns themselves. Numbers use '.' as the decimal point in every language.
class SafeFormat {
public:
    SafeFormat() = delete;

    static QString format(const QString& pattern, const QVariantList& args);

    // Widths beyond this are cut down to it, so a hostile pattern cannot ask for a huge text.
    static constexpr int MAX_WIDTH = 256;
    // Precisions beyond this are cut down to it.
    static constexpr int MAX_PRECISION = 32;
};
