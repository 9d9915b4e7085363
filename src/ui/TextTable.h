#pragma once
// The interface texts of both languages ("tr", "en") by text key, and the nickname word lists.

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

// Fixed data compiled into the program; nothing adds to it at run time. Keys are lower snake
// case and the first word names the area that shows the text. Some texts are patterns for
// SafeFormat (%d, %s, %.1f), filled by the caller in order.
class TextTable {
public:
    TextTable() = delete;

    using Texts = QHash<QString, QString>;          // text key -> text
    using Translations = QMap<QString, Texts>;     // language code -> texts

    // Both languages, each holding every key (TRANSLATIONS).
    static const Translations& translations();

    // The text of a key in a language: a language the table does not hold reads Turkish; a key
    // that the language lacks reads its Turkish text; a key that Turkish lacks reads as itself.
    static QString lookup(const Translations& table, const QString& lang, const QString& key);

    // Words of the random nicknames (NICK_PREFIXES, NICK_BEASTS) for a language; Turkish for a
    // language that has none.
    static const QStringList& nick_prefixes(const QString& lang);
    static const QStringList& nick_beasts(const QString& lang);
};
