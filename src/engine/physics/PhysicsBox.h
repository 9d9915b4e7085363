#pragma once
// A solid axis-aligned box in a PhysicsWorld: a centre, half extents, an owner's tag and an on/off switch.

#include <QVector3D>

#include <functional>

// Static blocks keep their centre; moving ones (boats, platforms) get set_center() every frame.
//
// A box counts in queries only while it is solid: its own enabled flag is on and, when an
// enabled check is set, the check answers true. The check is asked at query time, so a box whose
// check reads its scene node's "enabled in tree" state is switched off together with that node's
// subtree without anyone having to visit the box.
class PhysicsBox {
public:
    // Negative half extents are taken by their size, so a box is never inside out.
    PhysicsBox(const QVector3D& center, const QVector3D& half_extents);

    QVector3D center() const { return _center; }
    void set_center(const QVector3D& center) { _center = center; }
    QVector3D half_extents() const { return _half_extents; }
    void set_half_extents(const QVector3D& half_extents);
    QVector3D min_corner() const { return _center - _half_extents; }
    QVector3D max_corner() const { return _center + _half_extents; }

    bool is_enabled() const { return _enabled; }
    void set_enabled(bool enabled) { _enabled = enabled; }
    // An empty function removes the check. The check must stay safe to call for as long as the
    // box lives (capture a QPointer, not a raw node pointer).
    void set_enabled_check(std::function<bool()> check) { _enabled_check = std::move(check); }
    bool is_solid() const;

    // Left to the owner, for finding its own object from a hit.
    void* user_data() const { return _user_data; }
    void set_user_data(void* user_data) { _user_data = user_data; }
    int user_id() const { return _user_id; }
    void set_user_id(int user_id) { _user_id = user_id; }

    // Closed box: points on a face count as inside.
    bool contains(const QVector3D& point) const;

private:
    QVector3D _center;
    QVector3D _half_extents;
    bool _enabled = true;
    std::function<bool()> _enabled_check;
    void* _user_data = nullptr;
    int _user_id = -1;
};
