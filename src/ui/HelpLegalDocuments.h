#pragma once
// The four documents of the help and legal window, each in Turkish and English, in the window's
// small markup: [b]...[/b], [color=#rrggbb]...[/color], line breaks and "•" bullet lines.

#include <QString>

class HelpLegalDocuments {
public:
    HelpLegalDocuments() = delete;

    // support_email is the contact address the documents name.
    static QString faq(bool is_tr, const QString& support_email);
    static QString privacy(bool is_tr, const QString& support_email);
    static QString terms(bool is_tr, const QString& support_email);
    static QString data_deletion(bool is_tr, const QString& support_email);

    // The markup as Qt rich text: every other character is escaped, so the text shows as written.
    static QString to_html(const QString& markup);
};
