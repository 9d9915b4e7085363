#pragma once
// Loads a screen's widget tree from a Qt Designer layout file.

#include <QString>

#include <functional>

class QWidget;

class LayoutLoader {
public:
    // Accepts "scenes/ArenaGame" (a layout in the program's resource bundle), ":/scenes/ArenaGame.ui"
    // or a file path ending in ".ui". Returns nullptr, with a warning, when the layout is missing or
    // cannot be read; the caller owns the returned tree unless a parent was given.
    static QWidget* load(const QString& layout_path, QWidget* parent = nullptr);

    // The file a layout path names: short names go to the resource bundle.
    static QString resolve_path(const QString& layout_path);

    // A layout may name a widget class of the program (a window that several screens hold in
    // their layouts); once registered, load() makes that class wherever a layout names it.
    // Registering a name again replaces its factory.
    using WidgetFactory = std::function<QWidget*(QWidget* parent)>;
    static void register_widget_class(const QString& class_name, WidgetFactory factory);
    static bool has_widget_class(const QString& class_name);
};
