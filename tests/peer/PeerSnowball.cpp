/*
 * Moves one thrown ball in steps: throw_velocity turns the aim angles into a starting velocity,
 * and each fly call advances position, distance and age until it returns false.
 */
#include "peer/PeerSnowball.h"

#include <QtMath>

#include <cmath>

PeerSnowball::PeerSnowball(int id, const QString& owner, int team, const QVector3D& start, const QVector3D& velocity,
                           bool judged_here, float drop_start)
    : _id(id),
      _owner(owner),
      _team(team),
      _position(start),
      _velocity(velocity),
      _drop_start(drop_start),
      _judged_here(judged_here)
{
}

QVector3D PeerSnowball::throw_velocity(float yaw, float pitch)
{
    const float theta = qDegreesToRadians(yaw);
    // Pitch is positive downward, so the sign flips here: a pitch of -30 gives an elevation of 30
    // and an upward speed of 30 * 0.5 = 15.
    const float elevation = qDegreesToRadians(-pitch);
    const QVector3D direction(std::sin(theta) * std::cos(elevation), std::sin(elevation),
                              std::cos(theta) * std::cos(elevation));
    return direction * SPEED;
}

bool PeerSnowball::fly(float dt, const MapShape& map, const MapSolidSet& solids)
{
    // Kept so that solids.blocks gets both ends of the step, not just the new point.
    const QVector3D from = _position;
    // Tests the distance covered before this step, so the step that crosses _drop_start is still
    // flown straight.
    if (_travelled >= _drop_start) {
        _velocity.setY(_velocity.y() - GRAVITY * dt);
    }
    const QVector3D move = _velocity * dt;
    _position += move;
    _travelled += move.length();
    _age += dt;
    if (_age >= MAX_SECONDS || _position.y() <= map.ground_height(_position) || solids.blocks(from, _position)) {
        return false;
    }
    // The push-out moves a point that lies in or against a block, or outside the play area, and
    // hands every other point back exactly as it was.
    const QVector3D pushed = map.push_out(_position, SOLID_MARGIN);
    return pushed.x() == _position.x() && pushed.z() == _position.z();
}
