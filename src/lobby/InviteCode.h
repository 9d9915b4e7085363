#pragma once
// Invite codes of private rooms: how a new one is drawn and how a pasted text becomes one.

#include <QString>

class InviteCode {
public:
    static constexpr int LENGTH = 4;
    // A to Z without I and O, and 2 to 9: no character that reads like another.
    static inline const QString ALPHABET = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");

    // A new code, each character drawn on its own from the system's secure random source, so a
    // code cannot be foretold from the codes seen before it.
    static QString generate();

    // What the code input receives from a pasted text: trimmed and upper case; a longer text is
    // reduced to its letters and digits when at least four remain; at most four characters.
    static QString from_pasted_text(const QString& clipboard_text);
};
