// The node tree: paths, order, transforms, layout rectangles and cloning.
#include "engine/core/Node.hpp"
#include "engine/backend/headless/TestDriver.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Screen.hpp"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Builds small node trees in a headless world and compares paths, sibling order, world transforms,
// layout rectangles and clones with values worked out by hand. Positions go through this helper,
// which compares each axis with a tolerance, since rotation and scaling leave rounding errors.
// Linker gives the cloning test pointers into and out of its own subtree. The layout and camera
// tests depend on the window size given to the driver, because the canvas is scaled by window
// width over 750.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A component with references inside and outside its subtree, scene fields and runtime ones.
class Linker : public ComponentOf<Linker> {
public:
    static constexpr const char* kClassName = "Linker";
    Node* inside = nullptr;
    Node* outside = nullptr;
    Linker* peer = nullptr;
    // Visited through runtime() and not by name, yet cloning copies it and redirects its pointers
    // like the named fields.
    std::vector<Node*> runtimeList;
    int value = 0;
    // Tells a visitor which members exist. The cloning test relies on the pointers listed here
    // being redirected when they lead into the copied subtree.
    void fields(FieldVisitor& v) override {
        v.field("inside", inside);
        v.field("outside", outside);
        v.field("peer", peer);
        v.field("value", value);
        v.runtime(runtimeList);
    }
};

TEST(Node, FindsByPathAndReportsItsPath) {
    TestDriver d;
    Node* canvas = d.world().createRoot("Canvas");
    Node* hint = canvas->createChild("GameIcon")->createChild("BtnHint");
    Node* vd = hint->createChild("vd");
    hint->createChild("vd"); // a second child with the same name is not the one found
    EXPECT_EQ(canvas->find("GameIcon/BtnHint/vd"), vd);
    // The driver's path starts with the root's name, while a node's find() starts below the node
    // itself.
    EXPECT_EQ(d.find("Canvas/GameIcon/BtnHint/vd"), vd);
    EXPECT_EQ(canvas->find("GameIcon/Missing/vd"), nullptr);
    EXPECT_EQ(vd->path(), "Canvas/GameIcon/BtnHint/vd");
    vd->setActive(false);
    EXPECT_EQ(canvas->find("GameIcon/BtnHint/vd"), vd) << "inactive nodes are found too";
}

TEST(Node, SiblingIndexMovesWithinTheParent) {
    TestDriver d;
    Node* p = d.world().createRoot("P");
    Node* a = p->createChild("a");
    Node* b = p->createChild("b");
    Node* c = p->createChild("c");
    // The order goes from a, b, c to c, a, b, and then to c, b, a once a is made last.
    c->setSiblingIndex(0);
    EXPECT_EQ(p->child(0), c);
    EXPECT_EQ(p->child(1), a);
    a->setAsLastSibling();
    EXPECT_EQ(p->child(2), a);
    EXPECT_EQ(b->siblingIndex(), 1);
    // An index past the end is held to the last place, giving c, a, b.
    b->setSiblingIndex(99);
    EXPECT_EQ(p->child(2), b);
}

TEST(Node, WorldPositionFollowsTheWholeChain) {
    TestDriver d;
    Node* a = d.world().createRoot("a");
    a->setLocalPosition({100, 50, 0});
    a->setLocalEulerAngles({0, 0, 90});
    a->setLocalScale({2, 2, 1});
    Node* b = a->createChild("b");
    b->setLocalPosition({10, 0, 0});
    // (10, 0) scaled by 2 is (20, 0), turned by 90 degrees is (0, 20), moved to (100, 70).
    expectNear(b->position(), {100, 70, 0});
    // The same steps undone: (100, 70) less (100, 50) is (0, 20), turned back is (20, 0), halved
    // is (10, 0).
    expectNear(a->inverseTransformPoint(b->position()), {10, 0, 0});
    // A world position is turned into a local one through the parent, here (-25, 50).
    b->setPosition({0, 0, 0});
    expectNear(b->position(), {0, 0, 0});
}

TEST(Node, SetParentKeepsTheWorldPositionScaleAndAngle) {
    TestDriver d;
    Node* from = d.world().createRoot("from");
    from->setLocalPosition({-200, 300, 0});
    from->setLocalScale({0.5f, 0.5f, 1});
    Node* to = d.world().createRoot("to");
    to->setLocalPosition({50, -40, 0});
    to->setLocalScale({1.5f, 1.5f, 1});
    to->setLocalEulerAngles({0, 0, 30});
    Node* piece = from->createChild("piece");
    piece->setLocalPosition({40, 20, 0});
    // The world position is (-200 + 40 * 0.5, 300 + 20 * 0.5) = (-180, 310), at scale 0.5.
    Vec3 before = piece->position();
    Vec3 lossyBefore = piece->lossyScale();

    // Keeping the world pose means new local values: a scale of 0.5 / 1.5, or one third, and an
    // angle of -30 degrees against the parent's 30.
    piece->setParent(to, true);
    EXPECT_EQ(piece->parent(), to);
    EXPECT_EQ(to->child(to->childCount() - 1), piece);
    expectNear(piece->position(), before);
    EXPECT_NEAR(piece->lossyScale().x, lossyBefore.x, 1e-4f);
    EXPECT_NEAR(piece->eulerAngles().z, 0.f, 1e-3f);

    Vec3 local = piece->localPosition();
    // With false the local values stay as they are, so the piece moves in the world instead.
    piece->setParent(from, false);
    expectNear(piece->localPosition(), local);
}

TEST(Node, AnchoredToAnEdgeStaysThereWhenTheScreenChanges) {
    TestDriver d(750, 1334);
    Node* canvas = d.world().createRoot("Canvas");
    canvas->setAnchors({0, 0}, {1, 1});
    // Anchors at opposite corners with no delta make the canvas exactly as large as the screen
    // area.
    canvas->setSizeDelta({0, 0});
    Node* top = canvas->createChild("Top");
    top->setAnchors({0.5f, 1}, {0.5f, 1});
    // Anchor and pivot are both the top centre, so an anchored position of zero puts the top edge
    // flush with the canvas's. Screen y grows upwards, which makes that edge max().y.
    top->setPivot({0.5f, 1});
    top->setSizeDelta({750, 120});
    top->setAnchoredPosition({0, 0});
    EXPECT_NEAR(canvas->size().y, 1334.f, 1e-3f);
    EXPECT_NEAR(d.screenRect(top).max().y, 1334.f, 0.01f);

    d.setWindowSize(1080, 2340); // a tall phone: the canvas is 750 x 1625
    EXPECT_NEAR(canvas->size().y, 1625.f, 1e-3f);
    EXPECT_NEAR(d.screenRect(top).max().y, 2340.f, 0.01f);
    // The scale is 1080 / 750 = 1.44, so 120 units become 172.8 pixels.
    EXPECT_NEAR(d.screenRect(top).height, 120.f * 1080.f / 750.f, 0.01f);
}

TEST(Node, StretchedRectangleTakesItsParentsSizeMinusTheDelta) {
    TestDriver d;
    Node* p = d.world().createRoot("p");
    p->setSizeDelta({400, 200});
    Node* c = p->createChild("c");
    c->setAnchors({0, 0}, {1, 1});
    c->setSizeDelta({-20, -10});
    EXPECT_EQ(c->size(), Vec2(380, 190));
    // The size is reached by solving for the delta against the stretched parent: 100 - 400 = -300
    // and 100 - 200 = -100.
    c->setSize({100, 100});
    EXPECT_EQ(c->sizeDelta(), Vec2(-300, -100));
    // The rectangle is measured from the pivot, here the centre, so it starts at minus half the
    // size.
    Rect r = c->rect();
    EXPECT_EQ(r, (Rect{-50, -50, 100, 100}));
}

TEST(Node, CloneRemapsReferencesInsideTheCopyOnly) {
    TestDriver d;
    Node* outside = d.world().createRoot("outside");
    // The template is held by this pointer and never joins the world; only its copy does.
    auto tpl = std::make_unique<Node>("Tile");
    Node* tplChild = tpl->createChild("Inner");
    Node* tplOther = tpl->createChild("Other");
    auto* a = tpl->addComponent<Linker>();
    auto* b = tplOther->addComponent<Linker>();
    a->inside = tplChild;
    a->outside = outside;
    a->peer = b;
    a->value = 7;
    a->runtimeList = {tplChild, outside};
    tplChild->setActive(false);

    // The new parent is also the node the template refers to from outside, so that pointer must
    // come through unchanged.
    Node* copy = Node::instantiate(*tpl, outside);
    auto* ca = copy->getComponent<Linker>();
    ASSERT_NE(ca, nullptr);
    EXPECT_EQ(ca->inside, copy->find("Inner"));
    EXPECT_EQ(ca->outside, outside);
    EXPECT_EQ(ca->peer, copy->find("Other")->getComponent<Linker>());
    EXPECT_EQ(ca->value, 7);
    EXPECT_EQ(ca->runtimeList[0], copy->find("Inner"));
    EXPECT_EQ(ca->runtimeList[1], outside);
    EXPECT_FALSE(copy->find("Inner")->activeSelf());
    EXPECT_EQ(a->inside, tplChild) << "the original is untouched";
}

TEST(Node, DestroyNowTakesTheSubtreeAndWeakHandlesSeeIt) {
    TestDriver d;
    Node* p = d.world().createRoot("p");
    Node* c = p->createChild("c");
    Node* g = c->createChild("g");
    Weak<Node> wc(c), wg(g);
    // Takes effect before the call returns, so the handles are checked without stepping a frame.
    c->destroyNow();
    EXPECT_FALSE(wc);
    EXPECT_FALSE(wg);
    EXPECT_EQ(p->childCount(), 0u);
}

TEST(Camera, MapsTheDesignCanvasOntoTheScreen) {
    TestDriver d(1080, 1920);
    EXPECT_FLOAT_EQ(Screen::scaleFactor(), 1080.f / 750.f);
    Vec2 centre = Camera::worldToScreen({0, 0, 0});
    EXPECT_EQ(centre, Vec2(540, 960));
    // At a scale of 1.44, 375 units are 540 pixels right of the centre and -100 units are 144
    // pixels below it.
    Vec2 rightEdge = Camera::worldToScreen({375, -100, 0});
    EXPECT_NEAR(rightEdge.x, 1080.f, 1e-3f);
    EXPECT_NEAR(rightEdge.y, 960.f - 144.f, 1e-3f);
    Vec3 back = Camera::screenToWorld(rightEdge);
    EXPECT_NEAR(back.x, 375.f, 1e-3f);
    EXPECT_NEAR(back.y, -100.f, 1e-3f);
}

} // namespace
