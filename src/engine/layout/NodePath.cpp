#include "engine/layout/NodePath.h"

#include <QLayout>
#include <QStringList>

namespace {

// Objects a path does not name: Designer's layouts and the inner widgets Qt creates for its
// containers, whose names all begin with "qt_".
bool is_see_through(const QObject* object)
{
    return qobject_cast<const QLayout*>(object) != nullptr
        || object->objectName().startsWith(QLatin1String("qt_"));
}

QObject* find_child(const QObject* parent, const QString& name)
{
    const QObjectList& children = parent->children();
    for (QObject* child : children) {
        if (child->objectName() == name) {
            return child;
        }
    }
    for (QObject* child : children) {
        if (is_see_through(child)) {
            if (QObject* found = find_child(child, name)) {
                return found;
            }
        }
    }
    return nullptr;
}

}  // namespace

QObject* NodePath::find(QObject* root, const QString& path)
{
    if (!root || path.isEmpty()) {
        return nullptr;
    }
    QObject* node = root;
    const QStringList segments = path.split(QLatin1Char('/'));
    for (const QString& segment : segments) {
        // An empty segment ("A//B", "A/") names nothing; it must not match an unnamed child.
        if (segment.isEmpty()) {
            return nullptr;
        }
        node = find_child(node, segment);
        if (!node) {
            return nullptr;
        }
    }
    return node;
}

QObject* NodePath::find_either(QObject* root, const QString& path, const QString& fallback_path)
{
    if (QObject* node = find(root, path)) {
        return node;
    }
    return find(root, fallback_path);
}

QObject* NodePath::find_by_name(QObject* root, const QString& name)
{
    // findChild with an empty name would return the first child of any name.
    if (!root || name.isEmpty()) {
        return nullptr;
    }
    return root->findChild<QObject*>(name, Qt::FindChildrenRecursively);
}
