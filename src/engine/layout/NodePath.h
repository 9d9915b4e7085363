#pragma once
// Finds a node of a loaded layout by its path of object names ("HUD/TopBar/CenterBox/MatchTimer").

#include <QObject>
#include <QString>

// Every lookup returns nullptr when the node is absent, so a screen can skip an optional feature.
class NodePath {
public:
    // Walks the path one objectName at a time from root. Each segment names a direct child; the
    // layouts Designer inserts and Qt's own inner containers (a scroll area's viewport, a tab
    // widget's page stack) are looked through, because a path names only the nodes one can see.
    static QObject* find(QObject* root, const QString& path);

    // Tries path first, then fallback_path.
    static QObject* find_either(QObject* root, const QString& path, const QString& fallback_path);

    // Searches the whole subtree below root for the first node with that objectName.
    static QObject* find_by_name(QObject* root, const QString& name);

    template <typename T>
    static T* find(QObject* root, const QString& path)
    {
        return qobject_cast<T*>(find(root, path));
    }

    template <typename T>
    static T* find_either(QObject* root, const QString& path, const QString& fallback_path)
    {
        if (T* node = find<T>(root, path)) {
            return node;
        }
        return find<T>(root, fallback_path);
    }

    template <typename T>
    static T* find_by_name(QObject* root, const QString& name)
    {
        return qobject_cast<T*>(find_by_name(root, name));
    }
};
