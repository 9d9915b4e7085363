/*
 * Draws room codes from a fixed alphabet and cuts pasted text down to code length.
 */
#include "lobby/InviteCode.h"

#include <QRandomGenerator>

QString InviteCode::generate()
{
    QRandomGenerator* random = QRandomGenerator::system();
    QString code;
    for (int i = 0; i < LENGTH; ++i) {
        // The alphabet's 32 characters divide the generator's 2^32 values evenly, so the remainder
        // favours no character.
        code.append(ALPHABET.at(static_cast<qsizetype>(random->generate() % static_cast<quint32>(ALPHABET.size()))));
    }
    return code;
}

QString InviteCode::from_pasted_text(const QString& clipboard_text)
{
    QString clip = clipboard_text.trimmed().toUpper();
    // A pasted "ab-7k" is five characters in upper case, loses its dash here and becomes "AB7K".
    if (clip.size() > LENGTH) {
        QString kept;
        for (const QChar c : std::as_const(clip)) {
            if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) {
                kept.append(c);
            }
        }
        if (kept.size() >= LENGTH) {
            clip = kept.left(LENGTH);
        }
    }
    return clip.left(LENGTH);
}
