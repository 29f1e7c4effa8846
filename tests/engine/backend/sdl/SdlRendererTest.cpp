// The renderer on a software canvas: what lands on which pixels, in which colour.
#include "SoftwareCanvas.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Screen.hpp"
#include "engine/render/LightSweep.hpp"
#include "engine/resources/ImageDecoder.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RawImage.hpp"
#include "engine/ui/RectMask2D.hpp"
#include "engine/ui/Text.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

using namespace sdltest;
using engine::Color;
using engine::Node;

namespace {

const Rgba kWhite{255, 255, 255, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kBlue{0, 0, 255, 255};

// 300 x 400 pixels: 0.4 pixels per unit, the canvas is 750 x 1000 units.
class Renderer : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test starts with its own canvas and
    // renderer. That is why some tests can compare counters such as rasterisations() with absolute
    // values instead of a difference.
    SoftwareCanvas canvas;
};

TEST_F(Renderer, PlainImageFillsItsRectangleWithItsColour) {
    rect(canvas.root(), "Red", {0, 0}, {100, 100}, {1, 0, 0, 1});
    canvas.draw();
    EXPECT_TRUE(near(canvas.pixelAtWorld(0, 0), kRed)) << str(canvas.pixelAtWorld(0, 0));
    // The square reaches 50 units from the centre, so 45 is just inside it and 60 is outside. In
    // pixels that is 18 and 24 against a half width of 20.
    EXPECT_TRUE(near(canvas.pixelAtWorld(45, 45), kRed));
    EXPECT_TRUE(near(canvas.pixelAtWorld(60, 0), kWhite));
    EXPECT_TRUE(near(canvas.pixelAtWorld(0, -60), kWhite));
    // 100 units at 0.4 pixels per unit: 40 x 40 pixels.
    EXPECT_EQ(canvas.countDifferent(0, 0, 300, 400, kWhite), 40 * 40);
}

// Red spans x from -100 to 100 and blue from 0 to 200, so (50, 0) lies in both and shows which was
// drawn last. The green child spans -75 to -25, clear of blue, so it tests only the order of
// parent and child.
TEST_F(Renderer, LaterSiblingsAndChildrenDrawOverEarlierOnes) {
    Node* red = rect(canvas.root(), "Red", {0, 0}, {200, 200}, {1, 0, 0, 1});
    rect(canvas.root(), "Blue", {100, 0}, {200, 200}, {0, 0, 1, 1});
    rect(red, "Child", {-50, 0}, {50, 50}, {0, 1, 0, 1});
    canvas.draw();
    EXPECT_TRUE(near(canvas.pixelAtWorld(50, 0), kBlue)) << "the later sibling covers the overlap";
    EXPECT_TRUE(near(canvas.pixelAtWorld(-80, 80), kRed));
    EXPECT_TRUE(near(canvas.pixelAtWorld(-50, 0), {0, 255, 0, 255}));

    // Red held index 0 and blue index 1. Moving red to 1 puts it after blue, and the next draw has
    // to pick up the new order although no graphic changed.
    red->setSiblingIndex(1);
    canvas.draw();
    EXPECT_TRUE(near(canvas.pixelAtWorld(50, 0), kRed)) << "moved last, red draws on top";
}

TEST_F(Renderer, ColourAlphaAndGroupAlphasMultiply) {
    Node* outer = canvas.root()->createChild("Outer");
    // The groups are nested, so the black square gets 0.5 * 0.5 * 1 = 0.25 opacity. If only the
    // nearest group counted, the pixel would be near 128 instead of 191.
    outer->addComponent<engine::CanvasGroup>()->setAlpha(0.5f);
    Node* inner = outer->createChild("Inner");
    inner->addComponent<engine::CanvasGroup>()->setAlpha(0.5f);
    rect(inner, "Black", {0, 0}, {100, 100}, {0, 0, 0, 1});
    rect(canvas.root(), "HalfBlack", {0, 200}, {100, 100}, {0, 0, 0, 0.5f});
    canvas.draw();
    // Black over white at a quarter: 255 * 0.75.
    EXPECT_TRUE(near(canvas.pixelAtWorld(0, 0), {191, 191, 191, 255}, 4)) << str(canvas.pixelAtWorld(0, 0));
    // This square stands outside both groups, so only the alpha of its own colour acts: 255 * 0.5
    // is 127.5. The tolerance of 4 leaves room for rounding in the blend.
    EXPECT_TRUE(near(canvas.pixelAtWorld(0, 200), {128, 128, 128, 255}, 4))
        << str(canvas.pixelAtWorld(0, 200));
}

// Four ways of being hidden, each at a place of its own: an inactive node, an inactive parent, a
// disabled component and a group with alpha 0. The squares don't overlap, so none could cover up
// another that was drawn by mistake, and one count over the whole canvas checks them together.
TEST_F(Renderer, InactiveNodesDisabledGraphicsAndZeroAlphaDrawNothing) {
    rect(canvas.root(), "Off", {-200, 0}, {100, 100}, {1, 0, 0, 1})->setActive(false);
    Node* parentOff = canvas.root()->createChild("ParentOff");
    rect(parentOff, "Child", {0, 0}, {100, 100}, {1, 0, 0, 1});
    parentOff->setActive(false);
    rect(canvas.root(), "Disabled", {200, 0}, {100, 100}, {1, 0, 0, 1})
        ->getComponent<engine::Image>()
        ->setEnabled(false);
    Node* faded = canvas.root()->createChild("Faded");
    faded->addComponent<engine::CanvasGroup>()->setAlpha(0.f);
    rect(faded, "Child", {0, 300}, {100, 100}, {1, 0, 0, 1});
    canvas.draw();
    EXPECT_EQ(canvas.countDifferent(0, 0, 300, 400, kWhite), 0);
}

TEST_F(Renderer, RotationAndScaleTransformTheQuad) {
    Node* bar = rect(canvas.root(), "Bar", {0, 0}, {300, 20}, {1, 0, 0, 1});
    // Turned by 90 degrees, the 300 x 20 bar covers y from -150 to 150 and x from -10 to 10. The
    // point (120, 0) would be red without the rotation and (0, 120) would be white, so the two
    // checks together prove the turn.
    bar->setLocalEulerAngles({0, 0, 90});
    Node* grown = rect(canvas.root(), "Grown", {0, -300}, {50, 50}, {0, 0, 1, 1});
    // The scale acts on x alone: 50 * 3 = 150 units wide, so x runs from -75 to 75 and 65 is
    // inside. The height stays 50, from -325 to -275, which leaves -335 white.
    grown->setLocalScale({3, 1, 1});
    canvas.draw();
    EXPECT_TRUE(near(canvas.pixelAtWorld(0, 120), kRed)) << "turned upright";
    EXPECT_TRUE(near(canvas.pixelAtWorld(120, 0), kWhite));
    EXPECT_TRUE(near(canvas.pixelAtWorld(65, -300), kBlue)) << "three times as wide";
    EXPECT_TRUE(near(canvas.pixelAtWorld(0, -335), kWhite));
}

TEST_F(Renderer, RectMaskClipsItsSubtreeAndNestedMasksIntersect) {
    // The mask's own image has alpha 0, so it adds no pixels to the count below, yet its rectangle
    // still clips. It spans -100 to 100 on both axes.
    Node* mask = rect(canvas.root(), "Mask", {0, 0}, {200, 200}, {1, 1, 1, 0});
    mask->addComponent<engine::RectMask2D>();
    Node* inner = mask->createChild("Inner");
    inner->setSizeDelta({200, 200});
    // The inner mask is centred on (100, 100) and spans 0 to 200, so the two masks share 0 to 100
    // on both axes.
    inner->setAnchoredPosition({100, 100});
    inner->addComponent<engine::RectMask2D>();
    // Positions are relative to the parent: (-100, -100) inside a mask centred on (100, 100) is
    // the world's origin. The square therefore spans -300 to 300 and covers both masks, so any
    // edge seen in the picture comes from clipping and not from the square itself. The pixel count
    // starts at row 100 to leave out the blue square, which fills rows 60 to 99.
    rect(inner, "Big", {-100, -100}, {600, 600}, {1, 0, 0, 1});
    rect(canvas.root(), "After", {0, -300}, {100, 100}, {0, 0, 1, 1});
    canvas.draw();
    EXPECT_TRUE(near(canvas.pixelAtWorld(50, 50), kRed)) << "inside both masks";
    EXPECT_TRUE(near(canvas.pixelAtWorld(-50, -50), kWhite)) << "inside the outer mask only";
    EXPECT_TRUE(near(canvas.pixelAtWorld(150, 150), kWhite)) << "inside the inner mask only";
    // Exactly the 100 x 100 units both masks share: 40 x 40 pixels.
    EXPECT_EQ(canvas.countDifferent(0, 100, 300, 400, kWhite), 40 * 40);
    EXPECT_TRUE(near(canvas.pixelAtWorld(0, -300), kBlue)) << "the clip ends with the mask's subtree";
}

TEST_F(Renderer, SpritesAreDrawnRightSideUpAndTinted) {
    // Rows from the top: red, green over blue, white.
    auto tex = texture(2, 2, {kRed, {0, 255, 0, 255}, kBlue, kWhite});
    Node* n = canvas.root()->createChild("Picture");
    n->setSizeDelta({400, 400});
    auto* img = n->addComponent<engine::Image>();
    img->setSprite(sprite(tex));
    canvas.draw();
    // Each colour fills a quadrant of 200 x 200 units, and the samples lie 150 units from the
    // seams, where filtering between neighbouring colours has little effect. Four different
    // colours reveal a flip on either axis.
    EXPECT_TRUE(near(canvas.pixelAtWorld(-150, 150), kRed, 10)) << str(canvas.pixelAtWorld(-150, 150));
    EXPECT_TRUE(near(canvas.pixelAtWorld(150, 150), {0, 255, 0, 255}, 10))
        << str(canvas.pixelAtWorld(150, 150));
    EXPECT_TRUE(near(canvas.pixelAtWorld(-150, -150), kBlue, 10)) << str(canvas.pixelAtWorld(-150, -150));
    EXPECT_TRUE(near(canvas.pixelAtWorld(150, -150), kWhite, 10)) << str(canvas.pixelAtWorld(150, -150));

    // The white quadrant shows the tint directly: 255 * 0.5 is 127.5. The sprite is left alone, so
    // this also shows that a change of colour alone reaches the next frame.
    img->setColor({0.5f, 0.5f, 0.5f, 1.f});
    canvas.draw();
    EXPECT_TRUE(near(canvas.pixelAtWorld(150, -150), {128, 128, 128, 255}, 6))
        << "the colour tints the picture";
}

TEST_F(Renderer, SpriteRectSelectsItsPartOfTheTexture) {
    auto tex = texture(2, 1, {kRed, kBlue});
    auto right = std::make_shared<engine::Sprite>();
    right->texture = tex;
    // The texture is one row of two square cells with sides of kCell. Starting at x = kCell skips
    // the red cell and selects the blue one.
    right->rect = {kCell, 0, kCell, kCell};
    Node* n = canvas.root()->createChild("Right");
    n->setSizeDelta({200, 200});
    n->addComponent<engine::Image>()->setSprite(right);
    canvas.draw();
    EXPECT_TRUE(near(canvas.pixelAtWorld(0, 0), kBlue, 10)) << str(canvas.pixelAtWorld(0, 0));
    // This point is 10 units, or 4 pixels, from the left edge, which is the side that borders the
    // red cell in the texture. The wider tolerance accepts a little filtering there but still
    // rejects red.
    EXPECT_TRUE(near(canvas.pixelAtWorld(-90, 0), kBlue, 40));
}

TEST_F(Renderer, RawImageShowsItsUvRectWithYFromTheBottom) {
    // Rows from the top: red over blue. The lower half in uv terms is blue.
    auto tex = texture(1, 2, {kRed, kBlue});
    Node* n = canvas.root()->createChild("Raw");
    n->setSizeDelta({200, 200});
    auto* raw = n->addComponent<engine::RawImage>();
    raw->setTexture(tex);
    // The fields are x, y, width and height as fractions of the texture, so this takes the lower
    // half. With y counted from the top it would show red. Checking both near the top and near the
    // bottom proves that the half is stretched over the whole rectangle.
    raw->uvRect = {0.f, 0.f, 1.f, 0.5f};
    canvas.draw();
    EXPECT_TRUE(near(canvas.pixelAtWorld(0, 80), kBlue, 10)) << str(canvas.pixelAtWorld(0, 80));
    EXPECT_TRUE(near(canvas.pixelAtWorld(0, -80), kBlue, 10));
}

TEST_F(Renderer, ImageWithAMissingPictureDrawsNothingAndSaysSoOnce) {
    engine::Log::Capture log;
    auto broken = std::make_shared<engine::Texture>();
    broken->path = "sprites/broken";
    broken->width = 64;
    broken->height = 64; // but no pixels
    Node* n = rect(canvas.root(), "Broken", {0, 0}, {200, 200}, {1, 1, 1, 1});
    n->getComponent<engine::Image>()->setSprite(sprite(broken));
    // An image with no sprite fills its rectangle with its colour, as the first test shows. A
    // sprite without a texture is a different case: it draws nothing, although this image's colour
    // is an opaque red.
    auto emptySprite = std::make_shared<engine::Sprite>(); // no texture at all
    rect(canvas.root(), "NoTexture", {0, 300}, {100, 100}, {1, 0, 0, 1})
        ->getComponent<engine::Image>()
        ->setSprite(emptySprite);
    // Two frames, because a message logged on each draw would be counted twice below.
    canvas.draw();
    canvas.draw();
    EXPECT_EQ(canvas.countDifferent(0, 0, 300, 400, kWhite), 0);
    EXPECT_EQ(log.count("sprites/broken"), 1u);
}

TEST_F(Renderer, DamagedVectorImageDrawsNothingAndSaysSoOnce) {
    engine::Log::Capture log;
    auto svg = engine::ImageDecoder::decodeSvg(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="#f00"/></svg>)");
    ASSERT_TRUE(svg);
    // The picture is decoded from valid source first, which gives the texture a proper size. Then
    // the source is replaced and the pixels are cleared, so a rendering could come only from the
    // damaged source. Three frames follow, to show that the failure is remembered and not reported
    // each time.
    svg->path = "sprites/damaged";
    svg->svgSource = "<svg this is not a picture";
    svg->pixels.clear();
    Node* n = rect(canvas.root(), "Damaged", {0, 0}, {200, 200}, {1, 1, 1, 1});
    n->getComponent<engine::Image>()->setSprite(sprite(svg));
    for (int i = 0; i < 3; ++i)
        canvas.draw();
    EXPECT_EQ(canvas.countDifferent(0, 0, 300, 400, kWhite), 0);
    EXPECT_EQ(log.count("sprites/damaged"), 1u);
}

// Red, with a corner a shade off: a picture of one flat colour is drawn from its natural rendering.
const char* kRedSquareSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
    R"(<rect width="10" height="10" fill="#ff0000"/><rect width="2" height="2" fill="#f80000"/></svg>)";

TEST_F(Renderer, VectorImageIsRasterisedAtTheSizeItIsDrawnAt) {
    auto svg = engine::ImageDecoder::decodeSvg(kRedSquareSvg);
    ASSERT_TRUE(svg);
    Node* n = canvas.root()->createChild("Vector");
    n->setSizeDelta({500, 500}); // 200 pixels
    n->addComponent<engine::Image>()->setSprite(sprite(svg));
    canvas.draw();
    EXPECT_EQ(canvas.renderer().textures().rasterisations(), 1);
    // 500 units are 200 pixels, so the picture ends 100 pixels from the centre and this sample is
    // 4 pixels inside that edge. The natural picture is 10 pixels wide and would be stretched 20
    // times.
    EXPECT_TRUE(near(canvas.pixelAtWorld(240, 240), kRed, 6)) << "crisp to the edge";
    EXPECT_TRUE(near(canvas.pixelAtWorld(0, 0), kRed));
    canvas.draw();
    EXPECT_EQ(canvas.renderer().textures().rasterisations(), 1) << "cached while the size stays";
    // wantsRedraw() is how the renderer asks for another frame when a picture still has to be
    // sharpened. Here the rendering already fits the drawn size, so a still screen can rest.
    EXPECT_FALSE(canvas.renderer().wantsRedraw());
}

TEST_F(Renderer, VectorImageScaledEveryFrameIsStretchedUntilItSettles) {
    auto svg = engine::ImageDecoder::decodeSvg(kRedSquareSvg);
    ASSERT_TRUE(svg);
    Node* n = canvas.root()->createChild("Vector");
    n->setSizeDelta({250, 250});
    n->addComponent<engine::Image>()->setSprite(sprite(svg));
    canvas.draw();
    // The first draw makes a rendering of its own, so the baseline is taken after it and the loop
    // measures only what scaling adds.
    const long first = canvas.renderer().textures().rasterisations();
    for (int i = 1; i <= 10; ++i) {
        // 250 units are 100 pixels, so the picture grows from 110 to 200 pixels in steps of 10. No
        // two frames in a row have the same size, which keeps the picture unsettled throughout the
        // loop.
        n->setLocalScale({1.f + 0.1f * i, 1.f + 0.1f * i, 1.f});
        canvas.draw();
        EXPECT_TRUE(canvas.renderer().wantsRedraw()) << "frame " << i;
        EXPECT_TRUE(near(canvas.pixelAtWorld(0, 0), kRed));
    }
    EXPECT_EQ(canvas.renderer().textures().rasterisations(), first)
        << "no rasterisation while the size moves";
    canvas.draw(); // the same size a second time: now it is rasterised
    EXPECT_EQ(canvas.renderer().textures().rasterisations(), first + 1);
    EXPECT_FALSE(canvas.renderer().wantsRedraw());
    // Past sizes may stay cached, but their number for one texture is capped, so a picture that
    // keeps changing size can't pile up renderings.
    EXPECT_LE(canvas.renderer().textures().rasterisationCount(svg.get()),
              engine::SdlTextureCache::kMaxVariants);
}

TEST_F(Renderer, StretchedVectorImagesAreRasterisedForWhatIsNotStretched) {
    // A 40 x 40 picture: as a nine-slice 1500 units wide its corners are drawn at 0.4 pixels per
    // picture pixel, and that is all it needs; as a simple image stretched into a thin bar, it
    // needs its long side, but not a square of that size.
    const char* svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40">
<rect width="40" height="40" rx="10" fill="#c8501e"/></svg>)";
    Node* sliced = canvas.root()->createChild("Sliced");
    sliced->setSizeDelta({1500, 100});
    auto* s = sliced->addComponent<engine::Image>();
    s->setSprite(sprite(engine::ImageDecoder::decodeSvg(svg)));
    s->type = engine::ImageType::Sliced;
    // The borders equal the corner radius of the picture, so the rounded parts lie wholly in the
    // corners and only plain colour is stretched.
    s->border = {10, 10, 10, 10};
    canvas.draw();
    // The slice covers 600 x 40 pixels on screen. A rendering of that size would hold 24000
    // pixels, far above the limit of 3200.
    EXPECT_LE(canvas.renderer().textures().pixelsHeld(), 2 * 40 * 40)
        << "the natural picture and one small one";
    EXPECT_TRUE(near(canvas.pixelAtWorld(0, 0), {200, 80, 30, 255}, 4)) << str(canvas.pixelAtWorld(0, 0));

    // The nine-slice must go before the bar is measured: pixelsHeld() is a total over the cache,
    // and the limit further down covers the bar alone.
    sliced->destroyNow();
    Node* bar = canvas.root()->createChild("Bar");
    bar->setSizeDelta({2000, 20}); // 800 x 8 pixels
    bar->addComponent<engine::Image>()->setSprite(sprite(engine::ImageDecoder::decodeSvg(svg)));
    canvas.draw();
    canvas.draw();
    // The bar is 8 pixels high and four times that is 32, so the rendering may hold 32 * 32 = 1024
    // pixels. A square with the long side of 800 would hold 640000.
    EXPECT_LE(canvas.renderer().textures().pixelsHeld(), 40 * 40 + 32 * 32 + 1)
        << "four times the short side";
}

TEST_F(Renderer, TexturesOfDestroyedImagesAreForgotten) {
    auto svg = engine::ImageDecoder::decodeSvg(kRedSquareSvg);
    Node* n = canvas.root()->createChild("Vector");
    n->addComponent<engine::Image>()->setSprite(sprite(svg));
    canvas.draw();
    EXPECT_EQ(canvas.renderer().textures().entryCount(), 1u);
    n->destroyNow();
    // The test holds a reference of its own besides the image's. Both have to go before the
    // texture dies, and the next draw then finds its entry to be stale. If the cache itself kept
    // the texture alive, the count would stay at 1.
    svg.reset();
    canvas.draw();
    EXPECT_EQ(canvas.renderer().textures().entryCount(), 0u);
}

TEST_F(Renderer, StillVectorImageHoldsOnlyTheRenderingItIsDrawnWith) {
    canvas.root();
    canvas.draw();
    // The root draws something too, so what it holds is measured first and subtracted. Creating
    // and drawing it before the picture exists keeps the two apart.
    const long before = canvas.renderer().textures().pixelsHeld();
    const char* svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40">
<rect width="40" height="40" rx="10" fill="#c8501e"/></svg>)";
    auto texture = engine::ImageDecoder::decodeSvg(svg);
    ASSERT_TRUE(texture);
    Node* n = canvas.root()->createChild("Vector");
    n->setSizeDelta({500, 500}); // 200 pixels
    n->addComponent<engine::Image>()->setSprite(sprite(texture));
    for (int i = 0; i < 3; ++i)
        canvas.draw();
    // 500 units are 200 pixels, so one rendering is 40000 pixels. An extra natural copy would add
    // 40 * 40 = 1600 and break the equality.
    EXPECT_EQ(canvas.renderer().textures().pixelsHeld() - before, 200 * 200)
        << "no natural-size copy beside the rendering drawn";
    EXPECT_TRUE(near(canvas.pixelAtWorld(0, 0), {200, 80, 30, 255}, 4)) << str(canvas.pixelAtWorld(0, 0));
}

TEST_F(Renderer, PictureOfPlainRowsIsHeldAsOneColumnAndDrawnPixelForPixel) {
    // A vertical gradient over the whole canvas, as the game's background is.
    const char* svg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="75" height="100"><defs>
<linearGradient id="g" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="0" y2="100">
<stop offset="0" stop-color="#fff3df"/><stop offset="1" stop-color="#1f6c66"/></linearGradient></defs>
<rect width="75" height="100" fill="url(#g)"/></svg>)svg";
    canvas.root();
    canvas.draw();
    const long before = canvas.renderer().textures().pixelsHeld();
    auto texture = engine::ImageDecoder::decodeSvg(svg);
    ASSERT_TRUE(texture);
    Node* n = canvas.root()->createChild("Gradient");
    // The size is 300 x 400 pixels, in the same proportions as the 75 x 100 picture. Each row of
    // the gradient has a single colour, so 400 pixels are enough where the full picture would need
    // 120000.
    n->setSizeDelta({750, 1000});
    n->addComponent<engine::Image>()->setSprite(sprite(texture));
    canvas.draw();
    canvas.draw();
    EXPECT_EQ(canvas.renderer().textures().pixelsHeld() - before, 400) << "one column of 400 rows";

    // A height of 0 leaves it to follow from the width: 300 * 100 / 75 = 400. This is the full
    // rendering that the single column has to reproduce.
    auto raster = engine::ImageDecoder::rasterizeSvg(svg, 300, 0);
    ASSERT_TRUE(raster);
    ASSERT_EQ(raster->height, 400);
    int wrong = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 300; ++x) {
            // The raster's rows run from the top and the canvas's from the bottom, so canvas row 0
            // is raster row 399. Each pixel takes four bytes. The comparison allows no tolerance,
            // so a shift of the column by one row would show wherever neighbouring rows differ.
            const std::uint8_t* p = &raster->pixels[(static_cast<size_t>(399 - y) * 300 + x) * 4];
            if (!near(canvas.pixel(x, y), {p[0], p[1], p[2], 255}, 0))
                ++wrong;
        }
    EXPECT_EQ(wrong, 0) << "the same pixels as the whole picture";

    // Turned, it is drawn as triangles, which sample the column too.
    n->setLocalEulerAngles({0.f, 0.f, 30.f});
    canvas.draw();
    // Turning about the centre leaves the centre's colour as it was. The tolerance of 3 covers a
    // sample that falls on a neighbouring row, since the gradient changes by less than one step
    // per row: red goes from 255 to 31 over 400 rows.
    const std::uint8_t* middle = &raster->pixels[(static_cast<size_t>(200) * 300 + 150) * 4];
    EXPECT_TRUE(near(canvas.pixelAtWorld(0, 0), {middle[0], middle[1], middle[2], 255}, 3))
        << str(canvas.pixelAtWorld(0, 0));
}

TEST_F(Renderer, PlainLayerStretchedOverTheScreenIsDrawnFromItsNaturalRendering) {
    // A dimming layer: a small picture of one translucent colour, drawn over everything.
    auto texture = engine::ImageDecoder::decodeSvg(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill="#1b2733" fill-opacity="0.55"/></svg>)");
    ASSERT_TRUE(texture);
    canvas.root();
    canvas.draw();
    const long before = canvas.renderer().textures().pixelsHeld();
    Node* n = canvas.root()->createChild("Mask");
    n->setSizeDelta({750, 1000});
    n->addComponent<engine::Image>()->setSprite(sprite(texture));
    canvas.draw();
    canvas.draw();
    // A picture of one flat colour looks the same at any size, so its 8 x 8 rendering is stretched
    // to 300 x 400 pixels. A copy at screen size would cost 120000 pixels instead of 64.
    EXPECT_EQ(canvas.renderer().textures().rasterisations(), 0) << "nothing rendered at the screen's size";
    EXPECT_LE(canvas.renderer().textures().pixelsHeld() - before, 8 * 8);
    // 0.55 of the colour over white, alike from corner to corner.
    const Rgba want = canvas.pixel(150, 200);
    // For red, 27 * 55 / 100 is 14 and 255 * 45 / 100 is 114, which makes 128, where the exact
    // value is 129.6. Both integer divisions round down, so the sum can fall almost 2 short, and
    // the tolerance of 3 takes that in.
    EXPECT_TRUE(near(want,
                     {0x1b * 55 / 100 + 255 * 45 / 100, 0x27 * 55 / 100 + 255 * 45 / 100,
                      0x33 * 55 / 100 + 255 * 45 / 100, 255},
                     3))
        << str(want);
    // The reference is the pixel measured at the centre and the tolerance is 0, so a faded edge or
    // a seam anywhere on the canvas would be counted.
    EXPECT_EQ(canvas.countDifferent(0, 0, 300, 400, want, 0), 0);
}

// The box of dark pixels in the canvas, in screen pixels from the bottom left.
struct Box {
    // The minimums start above any pixel position and the maximums below, so the first dark pixel
    // sets all four. If none is found, x1 stays at -1, which is what empty() tests. The bounds are
    // inclusive: x1 is the last dark column.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
};
Box darkBox(const SoftwareCanvas& c) {
    Box b;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            Rgba p = c.pixel(x, y);
            // All three channels must be dark, so coloured text and the paler half of the smoothed
            // glyph edges don't count. The box can be slightly tighter than the drawn text.
            if (p.r < 128 && p.g < 128 && p.b < 128) {
                b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
                b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
            }
        }
    return b;
}

// Adds a black label of 600 x 800 units to the parent. Black matters because darkBox() finds
// nothing else; a test that needs another colour sets it afterwards on the returned component,
// which belongs to the node.
engine::Text* label(Node* parent, const std::string& s, engine::TextAlign align, int size = 80) {
    Node* n = parent->createChild("Label");
    n->setSizeDelta({600, 800});
    auto* t = n->addComponent<engine::Text>();
    t->setText(s);
    t->fontSize = size;
    t->alignment = align;
    t->setColor({0, 0, 0, 1});
    return t;
}

TEST_F(Renderer, TextIsDrawnInsideItsRectangleWhereItsAlignmentSays) {
    // The label's rectangle: 600 x 800 units around the centre = pixels 30..270 across, 40..360 up.
    auto* t = label(canvas.root(), "Hi", engine::TextAlign::UpperLeft);
    canvas.draw();
    Box b = darkBox(canvas);
    ASSERT_FALSE(b.empty());
    EXPECT_GE(b.x0, 30);
    // The slack of 15 pixels is for the blank space a font leaves beside its glyphs. The lower
    // bound of 30 is strict because text must not leave its rectangle.
    EXPECT_LT(b.x0, 45) << "starts at the left edge";
    EXPECT_LE(b.y1, 360);
    EXPECT_GT(b.y1, 330) << "hangs from the top";

    // Only the field is assigned, with no call to tell the renderer, so the next draw has to read
    // the alignment afresh and move the text.
    t->alignment = engine::TextAlign::LowerRight;
    canvas.draw();
    b = darkBox(canvas);
    EXPECT_LE(b.x1, 270);
    EXPECT_GT(b.x1, 255) << "ends at the right edge";
    EXPECT_GE(b.y0, 40);
    EXPECT_LT(b.y0, 60) << "sits on the bottom";

    t->alignment = engine::TextAlign::MiddleCenter;
    canvas.draw();
    b = darkBox(canvas);
    EXPECT_NEAR((b.x0 + b.x1) / 2.0, 150.0, 4.0);
    // The vertical tolerance is wider because a line also reserves room for descenders. "Hi" has
    // none, so its dark box sits off the middle of the line.
    EXPECT_NEAR((b.y0 + b.y1) / 2.0, 200.0, 8.0);
}

TEST_F(Renderer, TextTakesItsColourAndIsRenderedOncePerString) {
    auto* t = label(canvas.root(), "Colour", engine::TextAlign::MiddleCenter, 120);
    t->setColor({0, 0, 1, 1});
    canvas.draw();
    int blue = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 300; ++x)
            if (near(canvas.pixel(x, y), kBlue, 20))
                ++blue;
    // Glyph edges blend into the white canvas, so only pixels well inside the strokes come near
    // pure blue. The large font makes those strokes thick enough to be counted.
    EXPECT_GT(blue, 50);
    const long renderings = canvas.renderer().texts().renderings();
    t->setColor({1, 0, 0, 1});
    canvas.draw();
    // The colour is applied when the text is drawn and isn't part of the rendering. A label that
    // fades or changes colour therefore costs no new layout, while a new string costs exactly one.
    EXPECT_EQ(canvas.renderer().texts().renderings(), renderings) << "a colour change reuses the rendering";
    t->setText("Other");
    canvas.draw();
    EXPECT_EQ(canvas.renderer().texts().renderings(), renderings + 1);
}

TEST_F(Renderer, LongTextWrapsIntoSeveralLinesInsideItsWidth) {
    Node* n = canvas.root()->createChild("Narrow");
    n->setSizeDelta({300, 900});
    auto* t = n->addComponent<engine::Text>();
    t->setText("one two three four five six seven");
    t->fontSize = 60;
    t->setColor({0, 0, 0, 1});
    canvas.draw();
    Box b = darkBox(canvas);
    ASSERT_FALSE(b.empty());
    EXPECT_GE(b.x0, 90);
    EXPECT_LE(b.x1, 210) << "kept inside the 300 units (120 pixels) of width";
    // The font size of 60 units is 24 pixels, so a dark box more than 60 pixels tall can't be a
    // single line. The rectangle is 900 units, or 360 pixels, high and leaves room for the lines.
    EXPECT_GT(b.y1 - b.y0, 60) << "several lines tall";
}

TEST_F(Renderer, TextWithAMissingFontUsesTheDefaultAndSaysSoOnce) {
    engine::Log::Capture log;
    auto font = std::make_shared<engine::Font>();
    font->path = "fonts/Gone";
    font->filePath = "/nonexistent/fonts/Gone.ttf";
    auto* t = label(canvas.root(), "Still here", engine::TextAlign::MiddleCenter);
    t->font = font;
    canvas.draw();
    // The new string needs a rendering of its own, so the missing font is asked for again. The
    // fallback has to work a second time without a second message.
    t->setText("Still here again");
    canvas.draw();
    EXPECT_FALSE(darkBox(canvas).empty());
    EXPECT_EQ(log.count("Gone.ttf"), 1u);
}

TEST_F(Renderer, LightSweepBrightensTheBandAcrossEveryImageOfTheMaterial) {
    auto grey = texture(1, 1, {{100, 100, 100, 255}});
    auto material = std::make_shared<engine::Material>();
    material->shader = engine::LightSweep::kShader;
    // Both tiles share this one material, so setting the position moves the light in both of them
    // at once.
    material->setFloat(engine::LightSweep::kPosition, 0.f);
    std::vector<Node*> tiles;
    for (float x : {-200.f, 200.f}) {
        Node* n = canvas.root()->createChild("Tile");
        n->setSizeDelta({300, 300});
        n->setAnchoredPosition({x, 0});
        auto* img = n->addComponent<engine::Image>();
        img->setSprite(sprite(grey));
        img->setMaterial(material);
        tiles.push_back(n);
    }
    canvas.draw();
    EXPECT_TRUE(near(canvas.pixelAtWorld(-200, 0), {100, 100, 100, 255})) << "no light at 0";
    EXPECT_TRUE(near(canvas.pixelAtWorld(200, 0), {100, 100, 100, 255}));

    // Half way: the band runs through the middle of each tile and misses its far corners.
    material->setFloat(engine::LightSweep::kPosition, 0.5f);
    canvas.draw();
    // Each tile reaches 150 units from its centre, so the corner samples at 140 are just inside
    // it. The band has to light the middle while those two corners keep their grey of 100.
    for (float x : {-200.f, 200.f}) {
        Rgba centre = canvas.pixelAtWorld(x, 0);
        EXPECT_GT(centre.r, 160) << "lit at " << x << ": " << str(centre);
        // The picture is grey, so equal red and blue after lighting mean that the light adds no
        // tint.
        EXPECT_EQ(centre.r, centre.b) << "white light";
        EXPECT_TRUE(near(canvas.pixelAtWorld(x - 140, -140), {100, 100, 100, 255})) << "lower left corner";
        EXPECT_TRUE(near(canvas.pixelAtWorld(x + 140, 140), {100, 100, 100, 255})) << "upper right corner";
    }
    // The tiles cover -350 to -50 and 50 to 350, which leaves a gap at the origin. The two sweeps
    // counted next match the two tiles.
    EXPECT_TRUE(near(canvas.pixelAtWorld(0, 0), kWhite)) << "the light stays on the tiles";
    EXPECT_EQ(canvas.renderer().stats().sweeps, 2);

    material->setFloat(engine::LightSweep::kPosition, 1.008f);
    canvas.draw();
    EXPECT_TRUE(near(canvas.pixelAtWorld(200, 0), {100, 100, 100, 255})) << "gone past the end";
}

TEST_F(Renderer, LightSweepFollowsThePictureShape) {
    // On black, a picture whose left half is transparent: light lands on its right half only.
    rect(canvas.root(), "Black", {0, 0}, {750, 1000}, {0, 0, 0, 1});
    // The picture is 400 units wide and has four columns of 100 units, so everything left of x = 0
    // is transparent and everything right of it is grey.
    auto half = texture(4, 1, {{0, 0, 0, 0}, {0, 0, 0, 0}, {100, 100, 100, 255}, {100, 100, 100, 255}});
    auto material = std::make_shared<engine::Material>();
    material->shader = engine::LightSweep::kShader;
    Node* n = canvas.root()->createChild("Half");
    n->setSizeDelta({400, 400});
    auto* img = n->addComponent<engine::Image>();
    img->setSprite(sprite(half));
    img->setMaterial(material);

    // The band's centre passes through (-120, -26) at 0.35 and through (120, -56) at 0.6.
    material->setFloat(engine::LightSweep::kPosition, 0.35f);
    canvas.draw();
    EXPECT_TRUE(near(canvas.pixelAtWorld(-120, -26), {0, 0, 0, 255})) << str(canvas.pixelAtWorld(-120, -26));
    material->setFloat(engine::LightSweep::kPosition, 0.6f);
    canvas.draw();
    EXPECT_GT(canvas.pixelAtWorld(120, -56).r, 200)
        << str(canvas.pixelAtWorld(120, -56)) << " sweeps " << canvas.renderer().stats().sweeps;
}

TEST_F(Renderer, AFrameDrawnOnlyWhereSomethingMovedMatchesTheWholeFrameDrawnAgain) {
    // A scaled picture behind, a masked tray, a turned piece with the light over it, a text.
    Node* back = canvas.root();
    // The root carries an image of its own, which serves as the background here. A picture of
    // several colours shows up errors in scaling that a plain fill would hide.
    back->getComponent<engine::Image>()->setSprite(
        sprite(texture(3, 2, {kRed, kWhite, kBlue, kBlue, kRed, kWhite})));
    Node* tray = rect(back, "Tray", {0, -300}, {400, 150}, {0.2f, 0.6f, 0.2f, 1});
    tray->addComponent<engine::RectMask2D>();
    rect(tray, "Slot", {150, 0}, {300, 100}, {0.9f, 0.9f, 0.1f, 0.7f});
    Node* piece = rect(back, "Piece", {-100, 100}, {120, 120}, {1, 1, 1, 1});
    auto* image = piece->getComponent<engine::Image>();
    image->setSprite(sprite(texture(2, 2, {kRed, kBlue, kBlue, kRed})));
    auto material = std::make_shared<engine::Material>();
    material->shader = engine::LightSweep::kShader;
    material->setFloat(engine::LightSweep::kPosition, 0.5f);
    image->setMaterial(material);
    piece->setLocalEulerAngles({0, 0, 20});
    Node* label = back->createChild("Label");
    label->setSizeDelta({400, 80});
    label->setLocalPosition({0, 300, 0});
    label->addComponent<engine::Text>()->setText("Level 21");

    engine::SdlRenderer& renderer = canvas.renderer();
    // With this on, draw() repaints only the area that changed and returns false when there is
    // none. The test calls the renderer directly because it needs that result.
    renderer.reuseLastFrame = true;
    engine::ScreenFrame frame;
    frame.windowWidth = frame.width = canvas.width();
    frame.windowHeight = frame.height = canvas.height();
    renderer.draw(canvas.world(), frame);
    EXPECT_FALSE(renderer.draw(canvas.world(), frame)) << "nothing changed";
    // The first move overlaps the old place, the second goes over the masked tray and its
    // translucent slot, and the third returns to the start. Old and new places both have to be
    // repainted, with the clip and the blending intact.
    for (engine::Vec2 to : {engine::Vec2{-60, 40}, engine::Vec2{90, -260}, engine::Vec2{-100, 100}}) {
        piece->setLocalPosition({to.x, to.y, 0});
        ASSERT_TRUE(renderer.draw(canvas.world(), frame));
        const SDL_Rect damage = renderer.lastDamage();
        EXPECT_GT(damage.w, 0);
        // Turned by 20 degrees, the piece is about 154 units, or 62 pixels, across. The longest
        // move shifts it by 60 x 120 pixels, so a box around both places is near 122 x 182 = 22204
        // pixels, well below the limit of 60000.
        EXPECT_LT(damage.w * damage.h, canvas.width() * canvas.height() / 2) << "only around the piece";
        const auto partial = renderer.readOutputPixels();
        // The partial frame has to be read before this, since the next draw replaces it. After
        // invalidate() the same scene is drawn whole, which lastDamage() reports with a width of
        // 0.
        renderer.invalidate();
        renderer.draw(canvas.world(), frame);
        EXPECT_EQ(renderer.lastDamage().w, 0) << "drawn whole";
        const auto whole = renderer.readOutputPixels();
        ASSERT_TRUE(partial && whole);
        // The bytes are compared exactly. A small difference at the edge of the repainted area
        // would stay on the screen and could add up from move to move.
        EXPECT_TRUE(partial->pixels == whole->pixels) << "at " << to.x << ", " << to.y;
    }
}

// A piece held still draws frames in which nothing changes, for as long as the player holds it:
// what the screen shows stays kept through them, so the next move draws from what is kept
// instead of rasterising and laying out the whole screen again.
TEST_F(Renderer, WhatTheScreenShowsIsKeptThroughFramesThatChangeNothing) {
    Node* back = canvas.root();
    auto svg = engine::ImageDecoder::decodeSvg(kRedSquareSvg);
    Node* vector = back->createChild("Vector");
    vector->setSizeDelta({300, 300});
    vector->setLocalPosition({100, -200, 0});
    vector->addComponent<engine::Image>()->setSprite(sprite(svg));
    label(back, "Level 21", engine::TextAlign::UpperCenter);
    Node* piece = rect(back, "Piece", {-100, 100}, {120, 120}, {0, 0, 1, 1});

    engine::SdlRenderer& renderer = canvas.renderer();
    renderer.reuseLastFrame = true;
    engine::ScreenFrame frame;
    frame.windowWidth = frame.width = canvas.width();
    frame.windowHeight = frame.height = canvas.height();
    ASSERT_TRUE(renderer.draw(canvas.world(), frame));
    const long rasterised = renderer.textures().rasterisations();
    const long laidOut = renderer.texts().renderings();
    const long held = renderer.textures().pixelsHeld();
    // Without at least one rasterisation, the later check that the count hasn't moved would prove
    // nothing.
    ASSERT_GT(rasterised, 0);
    // Longer than the idle time (a second) of frames that change nothing.
    const auto start = std::chrono::steady_clock::now();
    // The loop runs on real time because draw() isn't given a time here. It has to keep calling
    // draw(): the point is that these unchanged frames count as use of what is shown.
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1300)) {
        EXPECT_FALSE(renderer.draw(canvas.world(), frame)) << "nothing changed";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(renderer.textures().pixelsHeld(), held) << "the shown renderings are kept";
    piece->setLocalPosition({-60, 40, 0});
    ASSERT_TRUE(renderer.draw(canvas.world(), frame));
    // A width above 0 means a partial repaint; a whole one would report 0. The vector picture's
    // top edge is at y = -50 and the piece goes no lower than -20, so the picture's pixels,
    // checked last, must survive the partial repaint.
    EXPECT_GT(renderer.lastDamage().w, 0) << "only around the piece";
    EXPECT_EQ(renderer.textures().rasterisations(), rasterised) << "no picture rasterised again";
    EXPECT_EQ(renderer.texts().renderings(), laidOut) << "no text laid out again";
    EXPECT_TRUE(near(canvas.pixelAtWorld(100, -200), kRed, 4)) << str(canvas.pixelAtWorld(100, -200));
}

TEST_F(Renderer, ReadPixelsCopiesARectangleWithRowsFromTheTop) {
    // Red over the upper half of the screen, blue over the lower half.
    rect(canvas.root(), "Upper", {0, 250}, {750, 500}, {1, 0, 0, 1});
    rect(canvas.root(), "Lower", {0, -250}, {750, 500}, {0, 0, 1, 1});
    canvas.draw();
    // The rectangle is x, y, width and height in screen pixels, with y from the bottom. 50.5 and
    // 100.9 are cut to 50 and 100, not rounded.
    auto shot = canvas.renderer().readPixels({10.f, 150.f, 50.5f, 100.9f});
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->format, engine::Texture::Format::RGB24);
    EXPECT_EQ(shot->width, 50) << "fractions dropped";
    EXPECT_EQ(shot->height, 100);
    ASSERT_EQ(shot->pixels.size(), 50u * 100u * 3u);
    // Screen rows 150..249 from the bottom: the texture's first rows are the upper ones (red).
    auto at = [&](int x, int row) {
        const std::uint8_t* p = &shot->pixels[(static_cast<size_t>(row) * 50 + x) * 3];
        return Rgba{p[0], p[1], p[2], 255};
    };
    EXPECT_TRUE(near(at(0, 0), kRed));
    EXPECT_TRUE(near(at(49, 49), kRed));
    // Texture row 49 is screen row 249 - 49 = 200, the lowest red one, and row 50 is screen row
    // 199, the highest blue one. An error of a single row, or a flip, would fail here.
    EXPECT_TRUE(near(at(0, 50), kBlue));
    EXPECT_TRUE(near(at(49, 99), kBlue));
}

TEST_F(Renderer, ReadPixelsOutsideTheFrameIsBlackAndKeepsTheAskedSize) {
    canvas.root();
    canvas.draw();
    auto shot = canvas.renderer().readPixels({250.f, 350.f, 100.f, 100.f});
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, 100);
    EXPECT_EQ(shot->height, 100);
    auto at = [&](int x, int row) {
        const std::uint8_t* p = &shot->pixels[(static_cast<size_t>(row) * 100 + x) * 3];
        return Rgba{p[0], p[1], p[2], 255};
    };
    // The rectangle covers columns 250 to 349 and rows 350 to 449 of a 300 x 400 screen. Texture
    // row 90 is screen row 359, on the screen, while row 10 is 439, above it; column 90 is 340, to
    // the right of it.
    EXPECT_TRUE(near(at(10, 90), kWhite)) << "on the screen";
    EXPECT_TRUE(near(at(90, 90), {0, 0, 0, 255})) << "right of the screen";
    EXPECT_TRUE(near(at(10, 10), {0, 0, 0, 255})) << "above the screen";

    // A width of 0.5 is cut to 0 and leaves nothing to copy, and NaN is no position at all. Both
    // give a null result instead of an empty texture, so callers have to check for it.
    EXPECT_FALSE(canvas.renderer().readPixels({0.f, 0.f, 0.5f, 10.f}));
    EXPECT_FALSE(canvas.renderer().readPixels({NAN, 0.f, 10.f, 10.f}));
}

} // namespace

// A still screen draws no frames: what the last frames left unused is dropped between frames once
// it has gone unused for the idle time, and what the latest frame drew stays.
TEST_F(Renderer, RenderingsLeftUnusedAreDroppedBetweenFramesWhenTheyTurnIdle) {
    canvas.root();
    canvas.draw();
    const long base = canvas.renderer().textures().pixelsHeld();
    auto svg = engine::ImageDecoder::decodeSvg(kRedSquareSvg);
    Node* gone = canvas.root()->createChild("Vector");
    gone->setSizeDelta({500, 500});
    gone->addComponent<engine::Image>()->setSprite(sprite(svg));
    auto* goneText = label(canvas.root(), "Loading", engine::TextAlign::MiddleCenter);
    label(canvas.root(), "Menu", engine::TextAlign::UpperCenter);
    canvas.draw();
    auto& renderer = canvas.renderer();
    // Infinity means that nothing is waiting to be dropped, so a caller that sleeps between frames
    // needs no wake-up for it.
    EXPECT_EQ(renderer.nextEviction(), std::numeric_limits<double>::infinity())
        << "everything was drawn in the latest frame";
    // The nodes are hidden, not destroyed, so the picture and the text stay alive. What is dropped
    // later goes because it is idle and not because its owner has died.
    gone->setActive(false);
    goneText->node()->setActive(false);
    canvas.draw();
    const long heldBefore = renderer.textures().pixelsHeld();
    const size_t textsBefore = renderer.texts().entryCount();
    ASSERT_GT(heldBefore, base);
    ASSERT_EQ(textsBefore, 2u);

    // The hidden items were left out of the latest frame, so there is now a finite time at which
    // they turn idle. The calls just before and just after it pin down the moment without any real
    // waiting.
    const double due = renderer.nextEviction();
    ASSERT_TRUE(std::isfinite(due));
    renderer.evictIdle(due - 0.01);
    EXPECT_EQ(renderer.textures().pixelsHeld(), heldBefore) << "not idle yet";
    EXPECT_EQ(renderer.texts().entryCount(), textsBefore);
    renderer.evictIdle(due + 0.01);
    EXPECT_EQ(renderer.textures().pixelsHeld(), base) << "the hidden picture's rendering is dropped";
    EXPECT_EQ(renderer.texts().entryCount(), 1u) << "the shown label stays";
    EXPECT_EQ(renderer.nextEviction(), std::numeric_limits<double>::infinity());

    // The next frame draws what stays shown from what is kept, and the hidden picture again
    // once it is shown.
    const long renderings = renderer.texts().renderings();
    // Only the picture is shown again; "Loading" stays hidden, so the count of text renderings
    // must not move. The picture's rendering was dropped, so it has to be made anew from its
    // source.
    gone->setActive(true);
    canvas.draw();
    EXPECT_EQ(renderer.texts().renderings(), renderings);
    EXPECT_TRUE(near(canvas.pixelAtWorld(0, 0), kRed, 4)) << str(canvas.pixelAtWorld(0, 0));
}
