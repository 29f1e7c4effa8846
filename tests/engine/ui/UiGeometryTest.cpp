// What renderers read: group alpha, mask clipping, the walk in drawing order and image quads.
#include "UiFixture.hpp"

#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/RectMask2D.hpp"
#include "engine/ui/UiGeometry.hpp"

#include <string>
#include <vector>

namespace engine::testing {
namespace {

// Checks the values a renderer takes from the UI tree: how opaque a node is, what clips it, in
// which order nodes are drawn and which quads an image consists of. The trees come from the
// fixture's helpers and are queried without running a frame, so the answers have to follow from
// the nodes' present state. Sprites and textures are bare objects with just the sizes a test needs
// and no pixels.
class UiGeometryTest : public UiFixture {};

TEST_F(UiGeometryTest, CanvasGroupAlphasMultiplyDownTheTree) {
    Node* outer = box(canvas, "Outer", {0, 0}, {400, 400});
    Node* inner = box(outer, "Inner", {0, 0}, {200, 200});
    Node* leaf = box(inner, "Leaf", {0, 0}, {50, 50});
    outer->addComponent<CanvasGroup>()->setAlpha(0.5f);
    auto* innerGroup = inner->addComponent<CanvasGroup>();
    innerGroup->setAlpha(0.4f);

    // The groups on the way up multiply: 0.5 x 0.4 = 0.2, although the leaf has no group itself.
    EXPECT_FLOAT_EQ(UiGeometry::effectiveAlpha(*leaf), 0.2f);
    EXPECT_FLOAT_EQ(UiGeometry::effectiveAlpha(*inner), 0.2f) << "a group's own node is faded too";
    EXPECT_FLOAT_EQ(UiGeometry::effectiveAlpha(*outer), 0.5f);
    EXPECT_FLOAT_EQ(UiGeometry::state(*leaf).alpha, 0.2f);

    // A disabled group counts as 1, which leaves only the outer 0.5.
    innerGroup->setEnabled(false);
    EXPECT_FLOAT_EQ(UiGeometry::effectiveAlpha(*leaf), 0.5f);

    innerGroup->setAlpha(3.f);
    EXPECT_FLOAT_EQ(innerGroup->alpha(), 1.f) << "alpha stays within 0..1";
}

TEST_F(UiGeometryTest, WalkVisitsActiveNodesInDrawingOrderWithTheirState) {
    Node* a = box(canvas, "A", {0, 0}, {100, 100});
    box(a, "A1", {0, 0}, {10, 10});
    Node* hidden = box(a, "Hidden", {0, 0}, {10, 10});
    // Active itself, but it must be left out together with its inactive parent.
    box(hidden, "Under", {0, 0}, {10, 10});
    hidden->setActive(false);
    Node* b = box(canvas, "B", {100, 50}, {100, 100});
    b->addComponent<CanvasGroup>()->setAlpha(0.25f);
    box(b, "B1", {5, 0}, {10, 10});

    std::vector<std::string> order;
    std::vector<float> alphas;
    UiGeometry::walk(driver.world(), [&](Node& n, const UiNodeState& s) {
        order.push_back(n.name());
        alphas.push_back(s.alpha);
        // The matrix handed to the visitor has to agree with the node: applied to the origin, it
        // gives the node's world position.
        EXPECT_EQ(Vec3(s.world * glm::vec4(0, 0, 0, 1)), n.position()) << n.name();
    });
    // A parent comes before its children, and a whole subtree before the next sibling.
    EXPECT_EQ(order, (std::vector<std::string>{"Canvas", "A", "A1", "B", "B1"}));
    // The group on B fades B and its child, and leaves the nodes visited before it alone.
    EXPECT_EQ(alphas, (std::vector<float>{1, 1, 1, 0.25f, 0.25f}));
}

TEST_F(UiGeometryTest, NestedMasksClipToTheirIntersection) {
    Node* outer = canvas->createChild("Outer");
    outer->setSizeDelta({400, 200}); // x -200..200, y -100..100
    outer->addComponent<RectMask2D>();
    Node* inner = outer->createChild("Inner");
    inner->setSizeDelta({200, 400});
    inner->setLocalPosition({150, 0, 0}); // x 50..250, y -200..200
    inner->addComponent<RectMask2D>();
    Node* leaf = box(inner, "Leaf", {0, 0}, {10, 10});

    Rect clip;
    ASSERT_TRUE(UiGeometry::clipRect(*leaf, clip));
    // x 50..200 and y -100..100 are common to both masks. The leaf's own 10 x 10 size plays no
    // part.
    EXPECT_EQ(clip, (Rect{50, -100, 150, 200}));
    // No mask lies on or above the canvas, so there is no clip to report.
    EXPECT_FALSE(UiGeometry::clipRect(*canvas, clip));

    outer->setLocalScale({0.5f, 0.5f, 1.f});
    ASSERT_TRUE(UiGeometry::clipRect(*leaf, clip));
    // Scaling the outer node about the world origin halves the inner mask and its offset too: x
    // 25..100, y -50..50.
    EXPECT_EQ(clip, (Rect{25, -50, 75, 100}));
}

struct SliceCase {
    const char* name;
    Vec2 size;        // the image's rectangle
    int quads;        // how many quads it draws
    float leftWidth;  // width of the left column in design units
    float rightWidth; // width of the right column
};

class SlicedImageTest : public UiFixture, public ::testing::WithParamInterface<SliceCase> {};

TEST_P(SlicedImageTest, CornersKeepTheirSizeUntilTheyDoNotFit) {
    const SliceCase& c = GetParam();
    auto texture = std::make_shared<Texture>();
    texture->width = 64;
    texture->height = 64;
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = texture;
    sprite->rect = {0, 0, 64, 64};
    Node* n = box(canvas, "Panel", {0, 0}, c.size);
    auto* image = n->getComponent<Image>();
    image->setSprite(sprite);
    image->type = ImageType::Sliced;
    image->border = {20, 10, 12, 30}; // left, bottom, right, top in sprite pixels

    // Three columns by three rows is the most a sliced image can need.
    ImageQuad quads[9];
    int count = image->buildQuads(quads);
    ASSERT_EQ(count, c.quads);
    Rect r = n->rect();
    // Lower left quad first: the bottom-left corner of the sprite at the rectangle's corner.
    EXPECT_FLOAT_EQ(quads[0].local.x, r.x);
    EXPECT_FLOAT_EQ(quads[0].local.y, r.y);
    EXPECT_FLOAT_EQ(quads[0].local.width, c.leftWidth);
    // The bottom border is 10 of 64 rows; counted from the top, it begins at row 54.
    EXPECT_EQ(quads[0].source, (Rect{0, 54, 20, 10})) << "texture rows run from the top";
    float covered = 0;
    for (int i = 0; i < count; ++i)
        covered += quads[i].local.width * quads[i].local.height;
    // The areas add up to the whole rectangle, also when the borders are squeezed.
    EXPECT_FLOAT_EQ(covered, r.width * r.height);
    EXPECT_FLOAT_EQ(quads[count - 1].local.width, c.rightWidth);
    // The last quad is the upper right corner: x 64 - 12 = 52, from row 0, 30 rows high. The
    // source keeps its full size even where the drawn corner is narrower.
    EXPECT_EQ(quads[count - 1].source, (Rect{52, 0, 12, 30}));
}

// In the narrow case the side borders need 20 + 12 = 32 but have 16, so both are halved to 10 and
// 6. No width is left for the middle column, and two columns by three rows make 6 quads.
INSTANTIATE_TEST_SUITE_P(Cases, SlicedImageTest,
                         ::testing::Values(SliceCase{"Large", {200, 100}, 9, 20, 12},
                                           SliceCase{"Narrow", {16, 100}, 6, 10, 6}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(UiGeometryTest, PreserveAspectFitsTheSpriteInsideTheRectangle) {
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = std::make_shared<Texture>();
    // Twice as wide as high; the texture gets no size here, as the proportions come from this
    // rectangle.
    sprite->rect = {0, 0, 200, 100};
    Node* n = box(canvas, "Picture", {0, 0}, {100, 100});
    auto* image = n->getComponent<Image>();
    image->setSprite(sprite);
    EXPECT_EQ(image->drawRect(), (Rect{-50, -50, 100, 100}));
    image->preserveAspect = true;
    // The width of 100 is the limit, so the height becomes 50, centred from -25 to 25.
    EXPECT_EQ(image->drawRect(), (Rect{-50, -25, 100, 50}));
    image->setNativeSize();
    // The node itself is resized to the sprite's rectangle, not just what is drawn in it.
    EXPECT_EQ(n->size(), Vec2(200, 100));
}

} // namespace
} // namespace engine::testing
