// LightSweep: the geometry of the soft diagonal band of light that crosses an image as its
// material's "_LightPosition" goes from 0 to 1.
#pragma once

#include "engine/core/Types.hpp"

#include <vector>

namespace engine {

struct Material;

// The band is laid out in the image's own rectangle, so every image that shares one material
// shows it at the same place at the same time: a board full of tiles sweeps together. At 0 the
// band lies just off the lower left corner, at 1 just off the upper right one; in between it runs
// from lower right to upper left, tilted. Its brightness rises and falls smoothly across its
// width, which the renderer gets exactly by interpolating vertex intensities, since the profile
// is piecewise linear along the sweep direction.
class LightSweep {
public:
    static constexpr const char* kShader = "LightSweep";
    static constexpr const char* kPosition = "_LightPosition";

    struct Vertex {
        Vec2 local;      // in the node's local space
        float intensity; // 0..1 before the peak brightness
    };

    // Half the band's width, in sweep units (0 at the lower left corner, 1 at the upper right).
    static constexpr float kHalfWidth = 0.22f;
    // How much of the height counts against the width along the sweep: the band's tilt.
    static constexpr float kTilt = 0.55f;
    // Brightness added at the band's centre.
    static constexpr float kPeak = 0.6f;

    // Whether a material asks for the sweep.
    static bool applies(const Material* material);
    // Sweep coordinate of a point of `frame`: 0 at its lower left corner, 1 at its upper right.
    static float sweepCoordinate(const Rect& frame, Vec2 point);
    // Brightness of the band at a point of `frame` for a position, 0..1.
    static float intensityAt(const Rect& frame, float position, Vec2 point);
    // Appends triangles (three vertices each) covering the part of the band that falls inside
    // `clip`, with the band laid out over `frame`. Nothing when the band is off the clip.
    static void build(const Rect& frame, const Rect& clip, float position, std::vector<Vertex>& triangles);
};

} // namespace engine
