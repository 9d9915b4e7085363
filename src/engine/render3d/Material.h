#pragma once
// How a mesh surface looks: a flat albedo colour, emission, blending, shading and face culling.

#include <QColor>

#include <cstring>

// A value type: instances hold their own copy. Instances whose materials differ only in albedo
// share one instanced draw call, since the albedo travels with each instance.
struct Material {
    enum class CullMode { Back, Disabled };

    QColor albedo = Qt::white;
    // Added on top of the lit colour, scaled by emission_energy; black emits nothing.
    QColor emission = Qt::black;
    float emission_energy = 1.0f;
    // Alpha-blended with the albedo's alpha and drawn after the opaque surfaces, back to front.
    // Opaque materials ignore the albedo's alpha.
    bool transparent = false;
    // Albedo (plus emission) as is, without light or ambient.
    bool unshaded = false;
    CullMode cull_mode = CullMode::Back;

    // An opaque material, or a transparent one when the colour has alpha.
    static Material coloured(const QColor& albedo)
    {
        Material m;
        m.albedo = albedo;
        m.transparent = albedo.alpha() < 255;
        return m;
    }

    // Everything but the albedo, packed without loss: equal keys draw in one batch.
    quint64 batch_key() const
    {
        quint32 energy_bits = 0;
        std::memcpy(&energy_bits, &emission_energy, sizeof(energy_bits));
        const quint64 flags = (transparent ? 1u : 0u) | (unshaded ? 2u : 0u) |
                              (cull_mode == CullMode::Disabled ? 4u : 0u);
        const quint64 rgb = emission.rgb() & 0xffffffu;
        return (flags << 56) | (rgb << 32) | energy_bits;
    }

    bool operator==(const Material& other) const = default;
};
