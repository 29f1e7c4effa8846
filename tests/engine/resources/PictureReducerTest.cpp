// PictureReducer: each new pixel is the average of the pixels it covers, fractions included,
// and clear pixels lend no colour to the ones beside them.
#include "engine/resources/PictureReducer.hpp"

#include <gtest/gtest.h>

#include <array>

using namespace engine;

namespace {

using Pixel = std::array<int, 4>;

Texture picture(int w, int h, const std::vector<Pixel>& pixels) {
    Texture t;
    t.width = w;
    t.height = h;
    for (const Pixel& p : pixels)
        for (int c : p)
            t.pixels.push_back(static_cast<std::uint8_t>(c));
    return t;
}

Pixel at(const Texture& t, int x, int y) {
    const auto* p = t.pixels.data() + (static_cast<size_t>(y) * t.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

struct Case {
    const char* name;
    int w, h;
    std::vector<Pixel> pixels;
    int toW, toH;
    std::vector<Pixel> expected;
};

class Reduced : public ::testing::TestWithParam<Case> {};

TEST_P(Reduced, AveragesWhatEachPixelCovers) {
    const Case& c = GetParam();
    auto out = PictureReducer::reduce(picture(c.w, c.h, c.pixels), c.toW, c.toH);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width, c.toW);
    EXPECT_EQ(out->height, c.toH);
    EXPECT_EQ(out->format, Texture::Format::RGBA32);
    for (int y = 0; y < c.toH; ++y)
        for (int x = 0; x < c.toW; ++x)
            EXPECT_EQ(at(*out, x, y), c.expected[static_cast<size_t>(y * c.toW + x)]) << x << "," << y;
}

const Pixel kRed{200, 0, 0, 255}, kBlue{0, 0, 100, 255}, kClear{0, 0, 0, 0}, kWhite{255, 255, 255, 255};

INSTANTIATE_TEST_SUITE_P(
    Cases, Reduced,
    ::testing::Values(
        // Two by two blocks become one pixel each.
        Case{"Blocks", 4, 2, {kRed, kRed, kBlue, kBlue, kRed, kRed, kBlue, kBlue}, 2, 1, {kRed, kBlue}},
        // Half red, half blue.
        Case{"Mixed", 2, 1, {kRed, kBlue}, 1, 1, {{100, 0, 50, 255}}},
        // Three pixels into two: the middle one is shared half and half.
        Case{"Fractions", 3, 1, {kRed, kWhite, kBlue}, 2, 1, {{218, 85, 85, 255}, {85, 85, 152, 255}}},
        // A clear pixel beside a red one: half as opaque, and still red, not darkened.
        Case{"ClearLendsNoColour", 2, 1, {kRed, kClear}, 1, 1, {{200, 0, 0, 128}}},
        Case{"AllClear", 2, 2, {kClear, kClear, kClear, kClear}, 1, 1, {kClear}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(PictureReducer, RefusesToGrowOrToReduceWhatHasNoPixels) {
    const Texture t = picture(2, 1, {kRed, kBlue});
    EXPECT_FALSE(PictureReducer::reduce(t, 3, 1));
    EXPECT_FALSE(PictureReducer::reduce(t, 0, 1));
    Texture vector;
    vector.width = 10;
    vector.height = 10;
    vector.svgSource = "<svg/>";
    EXPECT_FALSE(PictureReducer::reduce(vector, 5, 5));
    Texture empty;
    empty.width = 4;
    empty.height = 4;
    EXPECT_FALSE(PictureReducer::reduce(empty, 2, 2)) << "a picture the platform keeps has no pixels here";
}

} // namespace
