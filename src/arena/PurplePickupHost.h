#pragma once
// What the live arena offers the purple-snowball pickup: who can take it, and the snowballs it gives.

#include <QString>
#include <QVector3D>

#include <optional>
#include <vector>

// The arena screen implements this and registers itself with set_instance() while it is live.
// Without a live arena (the lobby's map preview) instance() is nullptr and the pile can never be
// taken.
class PurplePickupHost {
public:
    // A living remote player whose character is in the scene, at its feet.
    struct Collector {
        QString id;
        QVector3D position;
    };

    PurplePickupHost() = default;
    // Clears the instance when it still points here.
    virtual ~PurplePickupHost();
    PurplePickupHost(const PurplePickupHost&) = delete;
    PurplePickupHost& operator=(const PurplePickupHost&) = delete;

    static PurplePickupHost* instance();
    // nullptr clears it.
    static void set_instance(PurplePickupHost* host);

    // The own player's feet, while it lives and its character exists.
    virtual std::optional<QVector3D> local_collector_position() const = 0;
    // The living remote players with a character, in the order the arena holds them.
    virtual std::vector<Collector> remote_collectors() const = 0;
    // The own player took the pile: its next `amount` shots are purple.
    virtual void add_purple_snowballs(int amount) = 0;
};
