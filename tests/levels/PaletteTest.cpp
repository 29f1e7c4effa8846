// The pictures' packing: a drawn picture reduced to a palette keeps every colour that fills an
// area exactly and its edges close, and the indexed PNG reads back, through the game's own image
// decoder, as exactly the reduced picture, transparency included.
#include "art/Palette.hpp"
#include "art/Canvas.hpp"
#include "art/IndexedPng.hpp"
#include "art/Pictures.hpp"
#include "engine/resources/ImageDecoder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

namespace {

std::vector<std::uint8_t> decoded(const IndexedPicture& picture) {
    const std::string png = IndexedPng::encode(picture);
    EXPECT_FALSE(png.empty());
    std::string why;
    auto texture = engine::ImageDecoder::decode(png, &why);
    EXPECT_TRUE(texture) << why;
    if (!texture)
        return {};
    EXPECT_EQ(texture->width, picture.width);
    EXPECT_EQ(texture->height, picture.height);
    EXPECT_EQ(texture->format, engine::Texture::Format::RGBA32);
    return texture->pixels;
}

TEST(PaletteTest, FewColoursAreKeptExactlyAndReadBackAsDrawn) {
    // Three opaque colours, a half-clear one and clear pixels whose colour varies.
    const int w = 7, h = 5;
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int k = (x + y) % 5;
            const std::uint8_t colours[5][4] = {{230, 57, 70, 255},
                                                {82, 183, 136, 255},
                                                {29, 53, 87, 255},
                                                {255, 255, 255, 128},
                                                {9, 8, 7, 0}};
            rgba.insert(rgba.end(), colours[k], colours[k] + 4);
        }
    const IndexedPicture reduced = Palette::reduce(rgba, w, h);
    EXPECT_EQ(reduced.palette.size(), 5u);
    std::vector<std::uint8_t> expected = rgba;
    for (size_t i = 3; i < expected.size(); i += 4)
        if (expected[i] == 0)
            expected[i - 3] = expected[i - 2] = expected[i - 1] = 0; // a clear pixel is just clear
    EXPECT_EQ(Palette::expand(reduced), expected);
    EXPECT_EQ(decoded(reduced), expected);
}

TEST(PaletteTest, ADrawnPictureKeepsItsAreaColoursAndCloseEdges) {
    Canvas canvas(300, 304, true);
    ASSERT_TRUE(Pictures::draw("butterfly", canvas));
    const std::vector<std::uint8_t> rgba = canvas.rgba8();
    std::map<std::uint32_t, size_t> counts;
    auto key = [&](size_t i) {
        return static_cast<std::uint32_t>(rgba[i * 4]) << 24 | rgba[i * 4 + 1] << 16 | rgba[i * 4 + 2] << 8 |
               rgba[i * 4 + 3];
    };
    const size_t pixels = 300u * 304u;
    for (size_t i = 0; i < pixels; ++i)
        ++counts[key(i)];
    ASSERT_GT(counts.size(), 256u) << "the picture must need reducing for this test to mean anything";

    const IndexedPicture reduced = Palette::reduce(rgba, 300, 304);
    ASSERT_LE(reduced.palette.size(), 256u);
    const std::vector<std::uint8_t> shown = Palette::expand(reduced);
    double error = 0;
    for (size_t i = 0; i < pixels; ++i) {
        // A colour filling a square of 20 pixels or more is exact.
        if (counts[key(i)] >= 400) {
            for (size_t c = 0; c < 4; ++c)
                ASSERT_EQ(shown[i * 4 + c], rgba[i * 4 + c]) << "pixel " << i;
        }
        for (size_t c = 0; c < 4; ++c)
            error += std::abs(static_cast<int>(shown[i * 4 + c]) - static_cast<int>(rgba[i * 4 + c]));
    }
    EXPECT_LT(error / static_cast<double>(pixels * 4), 0.5) << "the mean error of a channel";
    EXPECT_EQ(decoded(reduced), shown);
}

} // namespace
