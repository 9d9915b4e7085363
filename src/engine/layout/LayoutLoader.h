#pragma once
// Loads a screen's widget tree from a Qt Designer layout file.

#include <QString>

class QWidget;

class LayoutLoader {
public:
    // Accepts "scenes/ArenaGame" (a layout in the program's resource bundle), ":/scenes/ArenaGame.ui"
    // or a file path ending in ".ui". Returns nullptr, with a warning, when the layout is missing or
    // cannot be read; the caller owns the returned tree unless a parent was given.
    static QWidget* load(const QString& layout_path, QWidget* parent = nullptr);

    // The file a layout path names: short names go to the resource bundle.
    static QString resolve_path(const QString& layout_path);
};
