#pragma once
// What the last frame drew: for tests, the benchmark and a debug overlay.

struct RenderStats {
    int draw_calls = 0;
    // Mesh instances drawn, over all batches.
    int instances = 0;
    // Mesh triangles drawn, over all instances.
    int triangles = 0;
    // Mesh instances and sprites left out because they were outside the camera's view.
    int culled = 0;
    // Mesh instances left out because they were wholly behind solid boxes (walls, blocks).
    int occluded = 0;
    // Sprites and labels drawn.
    int sprites = 0;
    int particles = 0;
};
