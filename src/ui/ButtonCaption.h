#pragma once
// Puts a text on a button exactly as written: a button reads "&" as the mark of its shortcut key,
// so "Veri & Hesap Silme" must be set as "Veri && Hesap Silme" to show its "&".

#include <QString>

class QAbstractButton;

class ButtonCaption {
public:
    ButtonCaption() = delete;

    static void set(QAbstractButton* button, const QString& text);
    // The text the button shows (its "&&" read back as "&").
    static QString shown(const QAbstractButton* button);
};
