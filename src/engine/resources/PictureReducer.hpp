// PictureReducer: makes a picture smaller the way a screen that shows it smaller should see it,
// each new pixel the average of the pixels it covers (fractions of them at its edges), with clear
// pixels lending no colour. A picture drawn for the largest phone, reduced once to the size a
// smaller screen shows it at, costs only those pixels and draws without the shimmer of a
// filtered reduction by several times.
#pragma once

#include "engine/core/Assets.hpp"

#include <memory>

namespace engine {

class PictureReducer {
public:
    PictureReducer() = delete;

    // `t` at `width` x `height` (each from 1 to the picture's own); null for a texture without
    // its pixels (a vector image, the browser's picture) or a size outside that range.
    static std::shared_ptr<Texture> reduce(const Texture& t, int width, int height);
};

} // namespace engine
