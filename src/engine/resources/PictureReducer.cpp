// PictureReducer: a box filter, rows then columns, in premultiplied alpha.
#include "engine/resources/PictureReducer.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

// The source pixels one new pixel covers along an axis, with the share each has in it.
struct Span {
    // Index of the first source pixel covered; weights[k] belongs to pixel first + k.
    int first = 0;
    std::vector<float> weights;
};

// Weights are overlap divided by step, so each span's sum to about 1. From 5 pixels to 2 the step
// is 2.5: the first span takes pixels 0 to 2 at 0.4, 0.4, 0.2, the second pixels 2 to 4 at 0.2,
// 0.4, 0.4, sharing pixel 2.
std::vector<Span> spans(int from, int to) {
    std::vector<Span> out(static_cast<size_t>(to));
    const double step = static_cast<double>(from) / to;
    for (int o = 0; o < to; ++o) {
        const double lo = o * step, hi = (o + 1) * step;
        Span& s = out[static_cast<size_t>(o)];
        s.first = static_cast<int>(std::floor(lo));
        // Capped at `from`, since rounding can leave hi a hair above it and ceil would then add a
        // pixel past the edge.
        const int last = std::min(from, static_cast<int>(std::ceil(hi))) - 1;
        for (int i = s.first; i <= last; ++i)
            s.weights.push_back(
                static_cast<float>((std::min(hi, i + 1.0) - std::max(lo, static_cast<double>(i))) / step));
    }
    return out;
}

} // namespace

std::shared_ptr<Texture> PictureReducer::reduce(const Texture& t, int width, int height) {
    const size_t bpp = static_cast<size_t>(t.bytesPerPixel());
    // The raw pointer reads below rely on these checks: the buffer holds every row, and no span is
    // asked to enlarge.
    if (t.isVector() || width < 1 || height < 1 || width > t.width || height > t.height ||
        t.pixels.size() < static_cast<size_t>(t.width) * t.height * bpp)
        return nullptr;
    const bool alpha = t.format == Texture::Format::RGBA32;
    const std::vector<Span> across = spans(t.width, width), down = spans(t.height, height);

    auto out = t.blankAt(width, height);

    // One source row reduced across, premultiplied: red, green, blue (times alpha) and alpha.
    std::vector<float> row(static_cast<size_t>(width) * 4), sum(static_cast<size_t>(width) * 4);
    // Overwrites `row` on each call; a source row that straddles two new rows is reduced again for
    // the second.
    auto reduceRow = [&](int y) {
        const std::uint8_t* src = t.pixels.data() + static_cast<size_t>(y) * t.width * bpp;
        for (int x = 0; x < width; ++x) {
            const Span& s = across[static_cast<size_t>(x)];
            float acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < s.weights.size(); ++k) {
                const std::uint8_t* p = src + (static_cast<size_t>(s.first) + k) * bpp;
                // Without an alpha channel each pixel counts as opaque.
                const float a = alpha ? p[3] / 255.f : 1.f, w = s.weights[k];
                acc[0] += w * a * p[0];
                acc[1] += w * a * p[1];
                acc[2] += w * a * p[2];
                acc[3] += w * a;
            }
            std::copy_n(acc, 4, row.begin() + static_cast<long>(x) * 4);
        }
    };
    for (int y = 0; y < height; ++y) {
        std::fill(sum.begin(), sum.end(), 0.f);
        const Span& s = down[static_cast<size_t>(y)];
        for (size_t k = 0; k < s.weights.size(); ++k) {
            reduceRow(s.first + static_cast<int>(k));
            for (size_t i = 0; i < sum.size(); ++i)
                sum[i] += s.weights[k] * row[i];
        }
        std::uint8_t* dst = out->pixels.data() + static_cast<size_t>(y) * width * bpp;
        for (int x = 0; x < width; ++x) {
            const float* p = &sum[static_cast<size_t>(x) * 4];
            const float a = p[3];
            auto byte = [](float v) {
                return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 255.f)));
            };
            // Dividing by the averaged alpha undoes the premultiplying: red 200 opaque beside a
            // clear pixel, half each, sums to 100 with alpha 0.5, giving red 200 and alpha 128.
            // Wholly clear pixels become 0 instead of dividing by zero.
            for (size_t c = 0; c < 3; ++c)
                dst[static_cast<size_t>(x) * bpp + c] = a > 0.f ? byte(p[c] / a) : 0;
            if (alpha)
                dst[static_cast<size_t>(x) * bpp + 3] = byte(a * 255.f);
        }
    }
    return out;
}

} // namespace engine
