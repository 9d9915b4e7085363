#pragma once
// The peer server's one worn-item model: a small top hat in binary glTF, made here from our own geometry.

#include <QByteArray>

class PeerHatModel {
public:
    PeerHatModel() = delete;

    // Where the server offers it: under "/cosmetics/", as the store's model addresses name it.
    static constexpr const char* PATH = "/cosmetics/peer_top_hat.glb";

    // A crown (dark) and a brim (red), 0.72 m across, its base at y = 0; the same bytes every call.
    static QByteArray glb();
    // The same hat under a node scaled by (x, y, z): a negative scale mirrors it, as exporters
    // write a mirrored part.
    static QByteArray glb(float x, float y, float z);
};
