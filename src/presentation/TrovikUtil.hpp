// TrovikUtil: conversions of points between the coordinate spaces of nodes in the interface tree,
// through each node's whole chain of positions, rotations and scales, and the folding of angles
// into the range the views use.
#pragma once

#include "engine/core/Types.hpp"

namespace engine {
class Node;
}

class TrovikUtil {
public:
    TrovikUtil() = delete;

    // The world point `position` in the local space of `ob`.
    static engine::Vec3 worldToLocalPosition(const engine::Node* ob, engine::Vec3 position);
    // The point `position` of `ob`'s local space in world space.
    static engine::Vec3 localToWorldPosition(const engine::Node* ob, engine::Vec3 position);
    // A point of `orgOb`'s local space in `dstOb`'s local space, through world space.
    static engine::Vec3 localToLocalPosition(const engine::Node* orgOb, engine::Vec3 position,
                                             const engine::Node* dstOb);
    // Degrees above 180 come back as value - 360, the rest pass through unchanged but for float
    // rounding (the sum is taken through value - 180); values above 540 are reduced only once.
    static float toLocalAngle(float value);
};
