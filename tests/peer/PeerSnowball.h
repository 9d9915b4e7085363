#pragma once
// One snowball in flight on the server: who threw it, where it is, and when its flight ends.

#include "arena/sim/MapShape.h"
#include "arena/sim/MapSolidSet.h"

#include <QString>
#include <QVector3D>

// A ball flies straight for a while and then falls, as the client draws it, so the server's ball
// and the client's stay together between ticks. It ends on the ground, in a block, outside the
// play area or after a few seconds.
class PeerSnowball {
public:
    static constexpr float SPEED = 30.0f;
    static constexpr float GRAVITY = 9.8f;
    static constexpr float MAX_SECONDS = 4.0f;
    // A ball this close to a block's side counts as inside it.
    static constexpr float SOLID_MARGIN = 0.05f;

    // `judged_here`: the server decides whom the ball hits (a bot's throw); a person's own client
    // reports the hits of its balls instead.
    // It flies straight for `drop_start` metres (the map's drop start), then gravity pulls it down.
    PeerSnowball(int id, const QString& owner, int team, const QVector3D& start, const QVector3D& velocity,
                 bool judged_here, float drop_start);

    // The velocity of a throw along yaw (degrees, 0 = +z) and pitch (degrees, positive downward).
    static QVector3D throw_velocity(float yaw, float pitch);

    // One step of flight. Returns false once the ball has ended: on the ground, in a solid of
    // the map (a block, a bridge, a boat) or outside the play area.
    bool fly(float dt, const MapShape& map, const MapSolidSet& solids);

    int id() const { return _id; }
    const QString& owner() const { return _owner; }
    int team() const { return _team; }
    const QVector3D& position() const { return _position; }
    const QVector3D& velocity() const { return _velocity; }
    bool judged_here() const { return _judged_here; }

private:
    int _id = 0;
    QString _owner;
    int _team = 1;
    QVector3D _position;
    QVector3D _velocity;
    float _drop_start = 0.0f;
    float _travelled = 0.0f;
    float _age = 0.0f;
    bool _judged_here = false;
};
