/*
 * Keeps a scene tree in which the raw `_parent` and `_children` links mirror Qt's object
 * ownership, so both must change together. The setters only store a value and mark the local
 * matrix dirty; `transform()` rebuilds it on the next read. Global values are worked out afresh by
 * walking up the parents, so moving a node needs no notice to its descendants.
 */
#include "engine/render3d/Node3D.h"

#include <QStringList>
#include <QtMath>

#include <algorithm>
#include <cmath>

Node3D::Node3D(Node3D* parent) : QObject(nullptr)
{
    // Goes through `add_child` because passing the parent to QObject would leave this node out of
    // the parent's `_children`.
    if (parent != nullptr) {
        parent->add_child(this);
    }
}

Node3D::~Node3D()
{
    // QObject deletes the children after this body; by then this node is no longer a Node3D,
    // so they must not reach back into it.
    for (Node3D* child : _children) {
        child->_parent = nullptr;
    }
    _children.clear();
    // A parent being destroyed has already cleared this pointer, so its list is not altered while
    // its children go.
    if (_parent != nullptr) {
        auto& siblings = _parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

void Node3D::add_child(Node3D* child)
{
    if (child == nullptr || child == this || child->_parent == this) {
        return;
    }
    for (const Node3D* n = this; n != nullptr; n = n->_parent) {
        if (n == child) {
            return;  // would make a cycle
        }
    }
    // Detach first: `remove_child` clears `_parent` and the Qt parent, which would undo the new
    // links if it ran after them.
    if (child->_parent != nullptr) {
        child->_parent->remove_child(child);
    }
    child->_parent = this;
    child->setParent(this);
    _children.push_back(child);
}

void Node3D::remove_child(Node3D* child)
{
    if (child == nullptr || child->_parent != this) {
        return;
    }
    _children.erase(std::remove(_children.begin(), _children.end(), child), _children.end());
    child->_parent = nullptr;
    child->setParent(nullptr);
}

Node3D* Node3D::find_child(const QString& path) const
{
    const Node3D* node = this;
    const QStringList names = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& name : names) {
        const auto it = std::find_if(node->_children.begin(), node->_children.end(),
                                     [&](const Node3D* child) { return child->objectName() == name; });
        if (it == node->_children.end()) {
            return nullptr;
        }
        node = *it;
    }
    // An empty path, or one of slashes alone, finds nothing rather than this node.
    return names.isEmpty() ? nullptr : const_cast<Node3D*>(node);
}

void Node3D::set_position(const QVector3D& position)
{
    _position = position;
    mark_transform_dirty();
}

void Node3D::set_rotation_degrees(const QVector3D& degrees)
{
    _rotation_degrees = degrees;
    mark_transform_dirty();
}

void Node3D::set_scale(const QVector3D& scale)
{
    _scale = scale;
    mark_transform_dirty();
}

const QMatrix4x4& Node3D::transform() const
{
    // Each call multiplies on the right, so a point is scaled first, then rolled, pitched, yawed
    // and moved last.
    if (_transform_dirty) {
        _transform.setToIdentity();
        _transform.translate(_position);
        _transform.rotate(_rotation_degrees.y(), 0.0f, 1.0f, 0.0f);
        _transform.rotate(_rotation_degrees.x(), 1.0f, 0.0f, 0.0f);
        _transform.rotate(_rotation_degrees.z(), 0.0f, 0.0f, 1.0f);
        _transform.scale(_scale);
        _transform_dirty = false;
    }
    return _transform;
}

QMatrix4x4 Node3D::global_transform() const
{
    return _parent != nullptr ? _parent->global_transform() * transform() : transform();
}

QVector3D Node3D::global_position() const
{
    // A node's own rotation and scale do not move its origin, so the parent's matrix is enough.
    return _parent != nullptr ? _parent->global_transform().map(_position) : _position;
}

void Node3D::set_global_position(const QVector3D& position)
{
    if (_parent == nullptr) {
        set_position(position);
        return;
    }
    bool invertible = false;
    const QMatrix4x4 to_local = _parent->global_transform().inverted(&invertible);
    // A parent flattened by a zero scale has no inverse; the position then stays as it was.
    if (invertible) {
        set_position(to_local.map(position));
    }
}

QVector3D Node3D::forward() const
{
    return global_transform().mapVector({0.0f, 0.0f, 1.0f}).normalized();
}

void Node3D::look_at(const QVector3D& target)
{
    QVector3D direction = target - global_position();
    if (_parent != nullptr) {
        bool invertible = false;
        const QMatrix4x4 to_local = _parent->global_transform().inverted(&invertible);
        if (!invertible) {
            return;
        }
        // The angles are local, so the direction must be in the parent's frame; `mapVector` leaves
        // out translation.
        direction = to_local.mapVector(direction);
    }
    if (direction.lengthSquared() < 1e-12f) {
        return;
    }
    // A unit length keeps -y usable as a sine: direction (0, -0.6, 0.8) gives a pitch of about
    // 36.9 degrees and a yaw of 0.
    direction.normalize();
    // forward = Ry(yaw) * Rx(pitch) * +Z = (cos p sin y, -sin p, cos p cos y)
    const float pitch = qRadiansToDegrees(std::asin(std::clamp(-direction.y(), -1.0f, 1.0f)));
    // Straight up or down, x and z are almost zero and give no steady heading, so the current yaw
    // is kept.
    const bool vertical = std::abs(direction.y()) > 0.99999f;
    const float yaw = vertical ? _rotation_degrees.y() : qRadiansToDegrees(std::atan2(direction.x(), direction.z()));
    set_rotation_degrees({pitch, yaw, 0.0f});
}

bool Node3D::is_visible_in_tree() const
{
    for (const Node3D* n = this; n != nullptr; n = n->_parent) {
        if (!n->_visible) {
            return false;
        }
    }
    return true;
}

bool Node3D::is_enabled_in_tree() const
{
    for (const Node3D* n = this; n != nullptr; n = n->_parent) {
        if (!n->_enabled) {
            return false;
        }
    }
    return true;
}
