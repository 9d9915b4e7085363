#pragma once
// A table of named input actions and the keys and mouse buttons bound to them; the game fills it.

#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

class InputMap {
public:
    void add_key(const QString& action, Qt::Key key);
    void add_mouse_button(const QString& action, Qt::MouseButton button);

    bool has_action(const QString& action) const;
    QStringList actions() const;
    QStringList actions_for_key(int key) const;
    QStringList actions_for_mouse_button(Qt::MouseButton button) const;
    QList<int> keys_for(const QString& action) const;
    Qt::MouseButtons mouse_buttons_for(const QString& action) const;

private:
    struct Binding {
        QString action;
        int key = 0;  // 0 for a mouse binding
        Qt::MouseButton button = Qt::NoButton;
    };
    QList<Binding> _bindings;
};
