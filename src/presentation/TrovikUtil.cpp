// TrovikUtil: point conversions through the node tree, and the angle fold.
#include "presentation/TrovikUtil.hpp"

#include "engine/core/Node.hpp"

using engine::Vec3;

Vec3 TrovikUtil::worldToLocalPosition(const engine::Node* ob, Vec3 position) {
    return ob->inverseTransformPoint(position);
}

Vec3 TrovikUtil::localToWorldPosition(const engine::Node* ob, Vec3 position) {
    return ob->transformPoint(position);
}

// Both nodes are dereferenced on the way, so neither may be null.
Vec3 TrovikUtil::localToLocalPosition(const engine::Node* orgOb, Vec3 position, const engine::Node* dstOb) {
    return worldToLocalPosition(dstOb, localToWorldPosition(orgOb, position));
}

float TrovikUtil::toLocalAngle(float value) {
    const float d = value - 180.f;
    // 270 gives d = 90 and comes back as -90. Exactly 180 gives d = 0 and stays 180. There is no
    // lower fold, so -200 stays -200.
    if (d > 0.f)
        return d + -180.f;
    return d + 180.f;
}
