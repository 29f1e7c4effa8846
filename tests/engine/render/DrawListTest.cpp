// The draw list as the headless backend keeps it: what a frame shows, in drawing order, in frame
// pixels, with the sizes pictures and texts are rendered at.
#include "engine/ui/UiFixture.hpp"

#include "engine/core/Assets.hpp"
#include "engine/render/CaptureArea.hpp"
#include "engine/render/DrawList.hpp"
#include "engine/render/LightSweep.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/RawImage.hpp"
#include "engine/ui/RectMask2D.hpp"
#include "engine/ui/Text.hpp"

#include <cmath>
#include <vector>

namespace engine::testing {
namespace {

using Kind = DrawCommand::Kind;

// Builds small scenes on a 750 x 1334 canvas, steps the driver one frame and checks the commands
// that frame left in the backend. A command carries its own mapping and colour, while its quads
// and its text are looked up through the list it belongs to. Canvas units count from the centre
// with y up and frame pixels from the top left with y down, so a node at (0, 0) lands on (375,
// 667). Where two frames are compared, or a layer is left out, the tests build lists of their own
// from the driver's world.
class DrawListTest : public UiFixture {
protected:
    // Steps first, so that changes made to nodes since the last call are in the list. The list is
    // handed on by reference, not copied: read what is needed from it before stepping again.
    const DrawList& frame() {
        driver.step();
        return driver.backend().drawList();
    }
    // Reduces a list to its kinds, so that one comparison checks both the number of commands and
    // their order.
    static std::vector<Kind> kinds(const DrawList& list) {
        std::vector<Kind> out;
        for (const DrawCommand& c : list.commands())
            out.push_back(c.kind);
        return out;
    }
    // An opaque white picture, four bytes a pixel, with a sprite that covers the whole of it. The
    // vector flag adds an SVG source and leaves the pixels filled, so the source is all that sets
    // the two sorts apart.
    static SpritePtr picture(int width, int height, bool vector = false) {
        auto texture = std::make_shared<Texture>();
        texture->width = width;
        texture->height = height;
        texture->pixels.assign(static_cast<size_t>(width) * height * 4, 255);
        if (vector)
            texture->svgSource = "<svg/>";
        auto sprite = std::make_shared<Sprite>();
        sprite->texture = texture;
        sprite->rect = {0.f, 0.f, static_cast<float>(width), static_cast<float>(height)};
        return sprite;
    }
};

TEST_F(DrawListTest, NodesAreListedInTreeOrderWithClipsAndGroupAlpha) {
    Node* back = box(canvas, "Back", {0.f, 0.f}, {750.f, 1334.f});
    back->getComponent<Image>()->setColor({0.f, 0.f, 1.f, 1.f});
    Node* masked = box(canvas, "Masked", {0.f, 0.f}, {100.f, 60.f});
    // The clip opens before this node's own fill and closes after its child's, so commands 1 to 4
    // come from here: Clip, two fills, NoClip.
    masked->addComponent<RectMask2D>();
    box(masked, "Inside", {40.f, 0.f}, {100.f, 100.f});
    Node* group = box(canvas, "Group", {0.f, 300.f}, {50.f, 50.f});
    group->addComponent<CanvasGroup>()->setAlpha(0.5f);
    group->getComponent<Image>()->setColor({1.f, 0.f, 0.f, 0.8f});
    Node* hidden = box(canvas, "Hidden", {0.f, 0.f}, {10.f, 10.f});
    // An inactive node adds no command, so the group's fill at index 5 stays the last.
    hidden->setActive(false);

    const DrawList& list = frame();
    // Canvas has no graphic; the mask's own image is clipped to itself, as is its child.
    EXPECT_EQ(kinds(list),
              (std::vector<Kind>{Kind::Fill, Kind::Clip, Kind::Fill, Kind::Fill, Kind::NoClip, Kind::Fill}));
    const auto& c = list.commands();
    // The mask in frame pixels (y down from the top): 100 x 60 around the centre (375, 667).
    EXPECT_EQ(c[1].pixels, (Rect{325.f, 637.f, 100.f, 60.f}));
    // The colour's own 0.8 times the group's 0.5. The colour below keeps its 0.8, so the group's
    // share shows only in alpha.
    EXPECT_FLOAT_EQ(c[5].alpha, 0.4f);
    EXPECT_FLOAT_EQ(c[5].color.a, 0.8f);
    EXPECT_EQ(c[0].color, (Color{0.f, 0.f, 1.f, 1.f}));
}

TEST_F(DrawListTest, EachNodeCarriesItsMappingToFramePixels) {
    Node* n = box(canvas, "Box", {100.f, 50.f}, {20.f, 10.f});
    const DrawList& list = frame();
    ASSERT_EQ(list.commands().size(), 1u);
    // This refers into the list, so it is read before frame() is called again further down.
    const DrawCommand& fill = list.commands()[0];
    EXPECT_TRUE(fill.m.axisAligned());
    // The top left corner of the rectangle: x 375 + 100 - 10, y 667 - 50 - 5.
    const Vec2 topLeft = fill.m.apply({fill.local.x, fill.local.y + fill.local.height});
    EXPECT_FLOAT_EQ(topLeft.x, 465.f);
    EXPECT_FLOAT_EQ(topLeft.y, 612.f);

    // Turned a quarter and doubled: no longer upright, one unit covers two pixels.
    n->setLocalEulerAngles({0.f, 0.f, 90.f});
    n->setLocalScale({2.f, 2.f, 1.f});
    const DrawCommand& turned = frame().commands()[0];
    EXPECT_FALSE(turned.m.axisAligned());
    EXPECT_NEAR(turned.m.xScale(), 2.f, 1e-5f);
    const Vec2 centre = turned.m.apply({0.f, 0.f});
    // Turning and scaling go about the node's own centre, which therefore stays at 375 + 100 and
    // 667 - 50.
    EXPECT_NEAR(centre.x, 475.f, 1e-3f);
    EXPECT_NEAR(centre.y, 617.f, 1e-3f);
}

TEST_F(DrawListTest, ASlicedPictureIsOneCommandOfNineQuadsAndItsSweepFollowsOnTheSameQuads) {
    Node* n = box(canvas, "Panel", {0.f, 0.f}, {300.f, 200.f});
    auto* image = n->getComponent<Image>();
    image->setSprite(picture(30, 30));
    image->type = ImageType::Sliced;
    // Ten pixels on each side of a 30 x 30 picture cut it three by three, which gives the nine
    // quads.
    image->border = {10.f, 10.f, 10.f, 10.f};
    auto material = std::make_shared<Material>();
    material->shader = LightSweep::kShader;
    material->setFloat(LightSweep::kPosition, 0.25f);
    image->setMaterial(material);

    const DrawList& list = frame();
    ASSERT_EQ(kinds(list), (std::vector<Kind>{Kind::Picture, Kind::Sweep}));
    const DrawCommand& pic = list.commands()[0];
    const DrawCommand& sweep = list.commands()[1];
    EXPECT_EQ(pic.quadCount, 9);
    EXPECT_EQ(pic.pixelWidth, 0.f); // a pixel picture is drawn from its own pixels
    // The sweep points at the picture's quads instead of adding its own, so the light falls on
    // just the area the slices cover.
    EXPECT_EQ(sweep.firstQuad, pic.firstQuad);
    EXPECT_EQ(sweep.quadCount, 9);
    EXPECT_EQ(sweep.texture, pic.texture);
    EXPECT_FLOAT_EQ(sweep.position, 0.25f);
    // The sweep's rectangle is the whole panel, not one slice, so a single band crosses all nine
    // quads.
    EXPECT_EQ(sweep.local, (Rect{-150.f, -100.f, 300.f, 200.f}));
    // The corners keep their size; the centre stretches over the rest.
    const DrawQuad* quads = list.quads(pic);
    // The first quad is the lower left corner. Its local y counts up from the centre, but its
    // source y counts down from the picture's top: 30 - 10 = 20.
    EXPECT_EQ(quads[0].local, (Rect{-150.f, -100.f, 10.f, 10.f}));
    EXPECT_EQ(quads[0].source, (Rect{0.f, 20.f, 10.f, 10.f}));
}

TEST_F(DrawListTest, AVectorPictureIsRenderedForThePixelsItCovers) {
    // The node's size in units, its scale, and the width in pixels the picture should be rendered
    // at.
    struct Case {
        Vec2 size;
        float scale;
        float pixelWidth;
    };
    // A 40-unit picture at one pixel a unit; twice as large; squeezed to half its height
    // (rendered for its width, at most four times finer than its height needs).
    for (const Case& k : {Case{{40.f, 40.f}, 1.f, 40.f}, Case{{40.f, 40.f}, 2.f, 80.f},
                          Case{{40.f, 20.f}, 1.f, 40.f}, Case{{40.f, 5.f}, 1.f, 20.f}}) {
        // The last case traced: 40 pixels wide, the square picture would also be 40 high, eight
        // times the 5 it covers. The limit of four times allows 20 high, and so 20 wide. At 40 x
        // 20 the excess is only twofold, and the full 40 stays.
        Node* n = box(canvas, "Vector", {0.f, 0.f}, k.size);
        n->setLocalScale({k.scale, k.scale, 1.f});
        n->getComponent<Image>()->setSprite(picture(20, 20, true));
        const DrawList& list = frame();
        ASSERT_EQ(list.commands().size(), 1u);
        EXPECT_FLOAT_EQ(list.commands()[0].pixelWidth, k.pixelWidth)
            << k.size.x << "x" << k.size.y << " at " << k.scale;
        // Removed at once, so that the next case again finds a single command in the list.
        n->destroyNow();
    }
}

TEST_F(DrawListTest, TextIsListedWithTheSizeItIsRenderedAt) {
    Node* n = canvas->createChild("Label");
    n->setSizeDelta({200.f, 50.f});
    auto* text = n->addComponent<Text>();
    text->setText("Level 12");
    text->fontSize = 30;
    text->alignment = Alignment::UpperRight;
    // Scaling the node enlarges the text on screen without touching its font size, so the list has
    // to work out the size to render at.
    n->setLocalScale({1.5f, 1.5f, 1.f});

    const DrawList& list = frame();
    ASSERT_EQ(list.commands().size(), 1u);
    const DrawCommand& c = list.commands()[0];
    EXPECT_EQ(c.kind, Kind::Text);
    EXPECT_EQ(list.text(c), "Level 12");
    EXPECT_FLOAT_EQ(c.scale, 1.5f);
    // 1.5 rounds up to the next quarter octave, 2^(3/4) = 1.68.
    EXPECT_NEAR(c.stepped, 1.68179f, 1e-4f);
    // The font size times the stepped scale, not the plain one: 30 x 1.68179 = 50.45, kept as 50.
    // The wrap width goes the same way: 200 x 1.68179 = 336.36, kept as 336. With both on one
    // scale, lines break in proportion to the letters.
    EXPECT_EQ(c.pixelSize, 50);
    EXPECT_EQ(c.wrap, 336);
    // Upper right is 1 on both axes, so y grows towards the top here.
    EXPECT_EQ(c.align, (Vec2{1.f, 1.f}));
}

TEST_F(DrawListTest, ARawImageShowsItsUvRectInPicturePixels) {
    Node* n = canvas->createChild("Preview");
    n->setSizeDelta({100.f, 100.f});
    auto* raw = n->addComponent<RawImage>();
    raw->setTexture(picture(200, 100)->texture);
    raw->uvRect = {0.5f, 0.25f, 0.5f, 0.5f}; // y from the bottom
    const DrawList& list = frame();
    ASSERT_EQ(kinds(list), (std::vector<Kind>{Kind::Picture}));
    // Fractions times the 200 x 100 picture: x 0.5 x 200 = 100, width 100, height 50. The top edge
    // is 1 - 0.25 - 0.5 = 0.25 of the height down, which is 25.
    EXPECT_EQ(list.quads(list.commands()[0])[0].source, (Rect{100.f, 25.f, 100.f, 50.f}));
}

TEST_F(DrawListTest, AStillFrameKeepsTheListAndAMoveIsInTheNextOne) {
    Node* n = box(canvas, "Piece", {0.f, 0.f}, {20.f, 20.f});
    EXPECT_FLOAT_EQ(frame().commands()[0].m.tx, 375.f);
    // Nothing changes during these steps, and the one command must still be there afterwards.
    driver.step(3);
    ASSERT_EQ(driver.backend().drawList().commands().size(), 1u);
    n->setLocalPosition({30.f, 0.f, 0.f});
    EXPECT_FLOAT_EQ(frame().commands()[0].m.tx, 405.f);
}

TEST_F(DrawListTest, TheHostsLayerIsLeftOutOfACapture) {
    box(canvas, "Game", {0.f, 0.f}, {20.f, 20.f});
    // A second root beside the canvas. The flag is set on the root alone, and the box under it is
    // left out with it.
    Node* host = driver.world().createRoot("Host");
    host->setHostLayer(true);
    box(host, "Ad", {0.f, 0.f}, {20.f, 20.f});
    driver.step();
    DrawList list;
    list.build(driver.world(), 750, 1334);
    EXPECT_EQ(list.commands().size(), 2u);
    // The last argument leaves the host's layer out. Building into a used list starts it afresh: 1
    // command, not 3.
    list.build(driver.world(), 750, 1334, true);
    EXPECT_EQ(list.commands().size(), 1u);
}

TEST_F(DrawListTest, AFrameDiffersFromTheLastWhereSomethingMovedAndNowhereElse) {
    box(canvas, "Board", {0.f, 0.f}, {600.f, 600.f})
        ->getComponent<Image>()
        ->setColor({0.2f, 0.2f, 0.2f, 1.f});
    Node* piece = box(canvas, "Piece", {0.f, 0.f}, {20.f, 20.f});
    Node* label = canvas->createChild("Label");
    label->setSizeDelta({200.f, 50.f});
    label->addComponent<Text>()->setText("0 moves");
    Node* masked = box(canvas, "Tray", {0.f, -500.f}, {100.f, 100.f});
    masked->addComponent<RectMask2D>();
    Node* inTray = box(masked, "Slot", {0.f, 0.f}, {300.f, 40.f});

    DrawList last;
    // The baseline for the comparisons below until it is built again for the picture. Moves, texts
    // and activity are put back between checks, so that one change does not show up in the next.
    last.build(driver.world(), 750, 1334);
    DrawList now;
    now.build(driver.world(), 750, 1334);
    EXPECT_FALSE(now.changedSince(last).any);

    // The piece moved 30 units right: its old and its new place, a pixel wider all round.
    piece->setLocalPosition({30.f, 0.f, 0.f});
    now.build(driver.world(), 750, 1334);
    Damage d = now.changedSince(last);
    ASSERT_TRUE(d.any);
    // The old place spans x 365 to 385 and the new one 395 to 415, together 365 to 415. A pixel
    // more on each side gives 364 and a width of 52; y 657 to 677 becomes 656 and a height of 22.
    EXPECT_EQ(d.pixels, (Rect{364.f, 656.f, 52.f, 22.f}));

    // A change under a mask counts only inside it.
    piece->setLocalPosition({0.f, 0.f, 0.f});
    inTray->getComponent<Image>()->setColor({1.f, 0.f, 0.f, 1.f});
    now.build(driver.world(), 750, 1334);
    d = now.changedSince(last);
    ASSERT_TRUE(d.any);
    // The slot is 300 wide, but the tray shows only x 325 to 425, and the extra pixel is cut off
    // there too. Its height lies inside the tray: y 1147 to 1187, widened to 1146 and 42.
    EXPECT_EQ(d.pixels, (Rect{325.f, 1146.f, 100.f, 42.f}));
    inTray->getComponent<Image>()->setColor({1.f, 1.f, 1.f, 1.f});

    // A text, a mask and the number of things drawn change the whole frame.
    const Rect whole{0.f, 0.f, 750.f, 1334.f};
    label->getComponent<Text>()->setText("1 move");
    now.build(driver.world(), 750, 1334);
    EXPECT_EQ(now.changedSince(last).pixels, whole);
    label->getComponent<Text>()->setText("0 moves");
    masked->setLocalPosition({0.f, -490.f, 0.f});
    now.build(driver.world(), 750, 1334);
    EXPECT_EQ(now.changedSince(last).pixels, whole);
    masked->setLocalPosition({0.f, -500.f, 0.f});
    // One command fewer than in the baseline, so the lists no longer pair up one to one.
    piece->setActive(false);
    now.build(driver.world(), 750, 1334);
    EXPECT_EQ(now.changedSince(last).pixels, whole);
    piece->setActive(true);

    // A picture whose pixels changed in place.
    auto sprite = picture(4, 4);
    piece->getComponent<Image>()->setSprite(sprite);
    // A new baseline that already holds the picture, so that the version is the only difference
    // left.
    last.build(driver.world(), 750, 1334);
    // The texture object and its bytes stay the same; the version alone reports new pixels.
    ++sprite->texture->version;
    now.build(driver.world(), 750, 1334);
    d = now.changedSince(last);
    ASSERT_TRUE(d.any);
    EXPECT_EQ(d.pixels, (Rect{364.f, 656.f, 22.f, 22.f}));
}

TEST(CaptureArea, EveryBackendReadsTheSameWholePixels) {
    // The rectangle asked for and the whole pixels expected. An empty area must equal the default
    // one in position as well as in size.
    struct Case {
        Rect asked;
        CaptureArea read;
    };
    // Comparisons with NaN are false, so it has to be caught on purpose before any conversion to
    // int.
    const float nan = std::nanf("");
    for (const Case& k : {
             Case{{10.f, 20.f, 100.f, 50.f}, {10, 20, 100, 50}},
             Case{{10.6f, 20.2f, 99.6f, 50.5f}, {10, 20, 99, 50}}, // corners floor, sizes drop fractions
             Case{{-3.5f, -0.5f, 10.f, 10.f}, {-4, -1, 10, 10}},
             Case{{0.f, 0.f, 0.9f, 10.f}, {}}, // under a pixel
             Case{{nan, 0.f, 10.f, 10.f}, {}}, Case{{0.f, 0.f, 10.f, nan}, {}},
             Case{{0.f, 0.f, 1e9f, 20.f}, {0, 0, 16384, 20}},
             Case{{3e38f, 0.f, 10.f, 10.f}, {1000000000, 0, 10, 10}}, // kept within an int
         }) {
        const CaptureArea a = CaptureArea::of(k.asked);
        EXPECT_EQ(a.x, k.read.x);
        EXPECT_EQ(a.y, k.read.y);
        EXPECT_EQ(a.width, k.read.width) << k.asked.width;
        EXPECT_EQ(a.height, k.read.height);
        const auto blank = a.blank(7);
        if (a.empty()) {
            // An empty area has no picture at all, so callers get null and not one of zero size.
            EXPECT_EQ(blank, nullptr);
            continue;
        }
        ASSERT_NE(blank, nullptr);
        EXPECT_EQ(blank->width, a.width);
        // Three bytes a pixel, without alpha, unlike the four of a texture: 99 x 49 would take
        // 14553. Widening to size_t first keeps the product out of int.
        EXPECT_EQ(blank->pixels.size(), static_cast<size_t>(a.width) * a.height * 3);
        EXPECT_EQ(blank->pixels[0], 7);
    }
}

TEST_F(DrawListTest, TheHeadlessCaptureHasTheSizeTheWindowsWouldRead) {
    // No window is involved, yet the fractions are dropped as in CaptureArea: 99.6 gives 99 and
    // 50.5 gives 50.
    const auto picture = driver.backend().capture({0.f, 0.f, 99.6f, 50.5f});
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 99);
    EXPECT_EQ(picture->height, 50);
}

} // namespace
} // namespace engine::testing
