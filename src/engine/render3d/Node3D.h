#pragma once
// A node of the 3D scene: a named place in the tree with a local transform, visibility and an on/off switch.

#include <QMatrix4x4>
#include <QObject>
#include <QString>
#include <QVector3D>

#include <vector>

// Transforms compose as parent * translate(position) * rotate(yaw Y, pitch X, roll Z) * scale, the
// Euler order YXZ. A node's forward is its local +Z: a yaw of y degrees faces (sin y, 0, cos y),
// and cameras and lights point along their forward too.
//
// A parent owns its children (Qt parenting) and deleting a child takes it out of its parent's
// list. A hidden node is not drawn with its subtree; a switched-off node is neither drawn nor,
// for the modules that read is_enabled_in_tree(), solid.
class Node3D : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVector3D position READ position WRITE set_position)
    Q_PROPERTY(QVector3D rotation_degrees READ rotation_degrees WRITE set_rotation_degrees)
    Q_PROPERTY(QVector3D scale READ scale WRITE set_scale)
    Q_PROPERTY(bool visible READ is_visible WRITE set_visible)

public:
    explicit Node3D(Node3D* parent = nullptr);
    ~Node3D() override;

    // Takes ownership; a child of another node moves here, keeping its local transform.
    void add_child(Node3D* child);
    // Hands ownership back to the caller.
    void remove_child(Node3D* child);
    Node3D* parent_node() const { return _parent; }
    const std::vector<Node3D*>& child_nodes() const { return _children; }

    void set_name(const QString& name) { setObjectName(name); }
    QString name() const { return objectName(); }
    // Follows child names separated by '/' ("VisualRoot/HealthBar3D"); nullptr when one is missing.
    Node3D* find_child(const QString& path) const;

    QVector3D position() const { return _position; }
    void set_position(const QVector3D& position);
    QVector3D rotation_degrees() const { return _rotation_degrees; }
    void set_rotation_degrees(const QVector3D& degrees);
    QVector3D scale() const { return _scale; }
    void set_scale(const QVector3D& scale);

    // Relative to the parent.
    const QMatrix4x4& transform() const;
    QMatrix4x4 global_transform() const;
    QVector3D global_position() const;
    void set_global_position(const QVector3D& position);
    // The global +Z axis, unit length.
    QVector3D forward() const;
    // Turns the forward towards the target by yaw and pitch only, so the node stays upright
    // in its parent's frame. Does nothing when the target is at the node's position.
    void look_at(const QVector3D& target);

    bool is_visible() const { return _visible; }
    void set_visible(bool visible) { _visible = visible; }
    bool is_visible_in_tree() const;
    bool is_enabled() const { return _enabled; }
    void set_enabled(bool enabled) { _enabled = enabled; }
    bool is_enabled_in_tree() const;

private:
    void mark_transform_dirty() { _transform_dirty = true; }

    Node3D* _parent = nullptr;
    std::vector<Node3D*> _children;
    QVector3D _position;
    QVector3D _rotation_degrees;
    QVector3D _scale{1.0f, 1.0f, 1.0f};
    mutable QMatrix4x4 _transform;
    mutable bool _transform_dirty = true;
    bool _visible = true;
    bool _enabled = true;
};
