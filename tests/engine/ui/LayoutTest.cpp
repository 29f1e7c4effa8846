// Layout groups and content size fitters: where the children land, frame by frame.
#include "UiFixture.hpp"

#include "engine/ui/ContentSizeFitter.hpp"
#include "engine/ui/GridLayoutGroup.hpp"
#include "engine/ui/HorizontalLayoutGroup.hpp"
#include "engine/ui/VerticalLayoutGroup.hpp"

namespace engine::testing {
namespace {

// Checks where layout groups put their children and how content size fitters resize their nodes.
// The tests hang a small tree under the fixture's canvas, set the fields of a group or fitter, and
// then run the layout with driver.step(), as part of a frame, or with layoutNow() and fitNow(),
// without one. Positions are read back through upperLeft(), so the expected numbers are rectangle
// edges whatever the pivots. A node with the default centre pivot has its local origin in the
// middle, so a 600-wide row runs from -300 to 300.
class LayoutTest : public UiFixture {
protected:
    // The upper left corner of a child's rectangle in its parent's space.
    static Vec2 upperLeft(const Node* n) {
        // rect() is measured from the node's own pivot, so the local position shifts it into the
        // parent's space. With y pointing up the top edge is y + height: a centred 100 x 50 child
        // at (-240, 5) gives (-290, 30). Scale and rotation are not taken into account.
        Rect r = n->rect();
        Vec3 p = n->localPosition();
        return {p.x + r.x, p.y + r.y + r.height};
    }
    Node* plain(Node* parent, std::string name, Vec2 size) {
        Node* n = parent->createChild(std::move(name));
        n->setSizeDelta(size);
        return n;
    }
};

TEST_F(LayoutTest, HorizontalGroupPlacesChildrenInARowWithPaddingAndSpacing) {
    Node* row = plain(canvas, "Row", {600, 200}); // local x -300..300, y -100..100
    auto* group = row->addComponent<HorizontalLayoutGroup>();
    // The order is left, right, top, bottom, as the padded area worked out below shows.
    group->padding = {10, 20, 5, 15};
    group->spacing = 8;
    group->childAlignment = Alignment::MiddleLeft;
    Node* a = plain(row, "A", {100, 50});
    Node* b = plain(row, "B", {60, 120});
    b->setPivot({0.f, 0.f}); // pivots must not matter
    Node* c = plain(row, "C", {40, 40});
    driver.step();

    // Padded area: x -290..280, y -85..95, middle at y 5.
    EXPECT_EQ(upperLeft(a), Vec2(-290, 5 + 25));
    // B starts at -182, after A and one gap; its top is half its own height above the middle line,
    // at 65.
    EXPECT_EQ(upperLeft(b), Vec2(-290 + 100 + 8, 5 + 60));
    EXPECT_EQ(upperLeft(c), Vec2(-290 + 100 + 8 + 60 + 8, 5 + 20));
    // The width is the sum of the children, gaps and padding, 246; the height takes only the
    // tallest child, B, plus padding, 140.
    EXPECT_EQ(group->preferredSize(), Vec2(10 + 100 + 8 + 60 + 8 + 40 + 20, 5 + 120 + 15));

    // An inactive child takes no place; nor does one being destroyed this frame.
    a->setActive(false);
    driver.step();
    EXPECT_EQ(upperLeft(b).x, -290);
    b->destroy();
    driver.step();
    EXPECT_EQ(upperLeft(c).x, -290);
}

TEST_F(LayoutTest, HorizontalGroupAlignsAShortRow) {
    Node* row = plain(canvas, "Row", {600, 200});
    auto* group = row->addComponent<HorizontalLayoutGroup>();
    group->childAlignment = Alignment::LowerRight;
    Node* a = plain(row, "A", {100, 50});
    group->layoutNow();
    // Without padding the right edge is 300 - 100 = 200 and the bottom rests on -100, which puts
    // the top at -50.
    EXPECT_EQ(upperLeft(a), Vec2(200, -50));
}

// Adds one 100 x 50 child to its node in its first update, as a controller filling a tray does.
struct Spawner : ComponentOf<Spawner> {
    static constexpr const char* kClassName = "Spawner";
    Node* made = nullptr;
    void update() override {
        // update() runs again in later frames, so the pointer doubles as the flag that keeps it to
        // one child.
        if (made)
            return;
        made = node()->createChild("Made");
        made->setSizeDelta({100, 50});
    }
};

TEST_F(LayoutTest, AChildAddedByAnUpdateIsPlacedBeforeThatFrameIsDrawn) {
    Node* row = plain(canvas, "Row", {600, 200});
    row->addComponent<HorizontalLayoutGroup>()->spacing = 10;
    plain(row, "A", {100, 50});
    // A first frame settles the row with A alone, so the child spawned later has to bring about a
    // new layout by itself.
    driver.step();
    auto* spawner = row->addComponent<Spawner>();
    long drawnBefore = driver.backend().framesDrawn();
    driver.step();
    ASSERT_NE(spawner->made, nullptr);
    // Exactly one frame was drawn, so the position checked next cannot come from a second frame's
    // layout.
    EXPECT_EQ(driver.backend().framesDrawn(), drawnBefore + 1);
    EXPECT_EQ(upperLeft(spawner->made).x, -300 + 110);
}

TEST_F(LayoutTest, VerticalGroupStacksFromTheTop) {
    Node* col = plain(canvas, "Column", {300, 600});
    auto* group = col->addComponent<VerticalLayoutGroup>();
    group->spacing = 10;
    group->padding.top = 20;
    group->childAlignment = Alignment::UpperCenter;
    Node* a = plain(col, "A", {100, 50});
    Node* b = plain(col, "B", {200, 80});
    group->layoutNow();
    // The top padding lowers the first child to 280; the second follows at 280 - 50 - 10 = 220.
    EXPECT_EQ(upperLeft(a), Vec2(-50, 300 - 20));
    EXPECT_EQ(upperLeft(b), Vec2(-100, 300 - 20 - 50 - 10));
}

TEST_F(LayoutTest, FiveColumnGridOfTwentyOneLevelsGrowsItsContent) {
    Node* list = plain(canvas, "List", {700, 100});
    // With the pivot on the top edge the top stays at local y 0 while the height changes, so the
    // first row is always at minus the top padding.
    list->setPivot({0.5f, 1.f}); // grows downwards
    auto* grid = list->addComponent<GridLayoutGroup>();
    grid->cellSize = {120, 130};
    grid->spacing = {10, 20};
    grid->columns = 5;
    grid->padding = {15, 15, 30, 30};
    grid->childAlignment = Alignment::UpperCenter;
    auto* fitter = list->addComponent<ContentSizeFitter>();
    fitter->verticalFit = FitMode::PreferredSize;
    std::vector<Node*> items;
    for (int i = 0; i < 21; ++i)
        items.push_back(plain(list, "Item" + std::to_string(i), {10, 10}));
    driver.step();

    EXPECT_EQ(grid->columnCount(), 5);
    // 21 items fill four rows of five and leave one for a fifth row.
    EXPECT_EQ(grid->rowCount(), 5);
    const float height = 30 + 5 * 130 + 4 * 20 + 30;
    EXPECT_FLOAT_EQ(list->size().y, height);
    EXPECT_FLOAT_EQ(list->size().x, 700) << "only the vertical fit was asked for";
    // The grid replaces the 10 x 10 the items were created with by its cell size.
    for (Node* item : items)
        EXPECT_EQ(item->size(), Vec2(120, 130));

    // Block of 5 cells = 640 wide, centred in the padded 670: starts at -350 + 15 + 15.
    const float left = -320, top = -30;
    struct Cell {
        int index, col, row;
    };
    // The steps are cell plus spacing, 130 across and 150 down. Item 12 is in column 2 of row 2,
    // so its corner is at (-320 + 260, -30 - 300) = (-60, -330).
    for (Cell c : {Cell{0, 0, 0}, Cell{4, 4, 0}, Cell{5, 0, 1}, Cell{12, 2, 2}, Cell{20, 0, 4}})
        EXPECT_EQ(upperLeft(items[c.index]), Vec2(left + c.col * 130.f, top - c.row * 150.f))
            << "item " << c.index;

    // 90 levels: 18 rows.
    for (int i = 21; i < 90; ++i)
        plain(list, "Item" + std::to_string(i), {10, 10});
    driver.step();
    EXPECT_EQ(grid->rowCount(), 18);
    EXPECT_FLOAT_EQ(list->size().y, 30 + 18 * 130 + 17 * 20 + 30);
}

TEST_F(LayoutTest, GridWithoutAColumnCountFitsTheWidth) {
    Node* list = plain(canvas, "List", {500, 400});
    auto* grid = list->addComponent<GridLayoutGroup>();
    grid->cellSize = {100, 100};
    grid->spacing = {20, 20};
    for (int i = 0; i < 7; ++i)
        plain(list, "Item", {1, 1});
    grid->layoutNow();
    // A fifth column would need 580. Seven items in four columns then make two rows.
    EXPECT_EQ(grid->columnCount(), 4); // 4 x 100 + 3 x 20 = 460 <= 500
    EXPECT_EQ(grid->rowCount(), 2);
}

TEST_F(LayoutTest, TrayContentFitsARowOfScaledSlots) {
    Node* content = plain(canvas, "Content", {0, 200});
    content->setPivot({0.f, 0.5f});
    auto* row = content->addComponent<HorizontalLayoutGroup>();
    // Slots count with their scaled width, 210 x 0.5 = 105, instead of 210.
    row->useChildScale = true;
    row->spacing = 20;
    content->addComponent<ContentSizeFitter>()->horizontalFit = FitMode::PreferredSize;
    for (int i = 0; i < 3; ++i) {
        Node* slot = plain(content, "Slot", {210, 142});
        slot->setLocalScale({0.5f, 0.5f, 1.f});
    }
    driver.step();
    EXPECT_FLOAT_EQ(content->size().x, 3 * 105 + 2 * 20);
    // Two slots with their gaps take 250, and half a scaled slot, 52.5, leads to the third one's
    // centre pivot at 302.5.
    EXPECT_FLOAT_EQ(content->child(2)->localPosition().x, 2 * 125 + 52.5f) << "pivot of the third slot";
    EXPECT_FLOAT_EQ(content->localPosition().x, 0.f) << "growing kept the pivot in place";
}

TEST_F(LayoutTest, NestedFittedRowsSettleInOneFrame) {
    Node* list = plain(canvas, "List", {600, 800}); // y -400..400
    auto* column = list->addComponent<VerticalLayoutGroup>();
    column->spacing = 10;
    std::vector<Node*> rows;
    for (int i = 0; i < 3; ++i) {
        Node* row = plain(list, "Row", {600, 10});
        row->addComponent<HorizontalLayoutGroup>();
        row->addComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
        // The cells are 50, 100 and 150 high, while the rows start out at 10.
        plain(row, "Cell", {100, 50.f + 50.f * i});
        rows.push_back(row);
    }
    // The rows must have their fitted heights before the column stacks them: with the initial 10
    // the second row would land at 380 instead of 340.
    driver.step();
    EXPECT_FLOAT_EQ(rows[1]->size().y, 100);
    EXPECT_FLOAT_EQ(upperLeft(rows[1]).y, 400 - 50 - 10);
    EXPECT_FLOAT_EQ(upperLeft(rows[2]).y, 400 - 50 - 10 - 100 - 10);
}

TEST_F(LayoutTest, FitterWithoutGroupSpansItsChildren) {
    Node* holder = plain(canvas, "Holder", {10, 10});
    auto* fitter = holder->addComponent<ContentSizeFitter>();
    fitter->horizontalFit = fitter->verticalFit = FitMode::PreferredSize;
    Node* a = plain(holder, "A", {100, 40});
    a->setLocalPosition({-100, 0, 0});
    Node* b = plain(holder, "B", {60, 60});
    b->setLocalPosition({200, 50, 0});
    fitter->fitNow();
    // A covers x -150..-50 and y -20..20, B covers x 170..230 and y 20..80; together they span 380
    // x 100.
    EXPECT_EQ(holder->size(), Vec2(380, 100));
}

TEST_F(LayoutTest, AnUnchangedLayoutLeavesTheScreenClean) {
    Node* row = plain(canvas, "Row", {600, 200});
    row->addComponent<HorizontalLayoutGroup>();
    plain(row, "A", {100, 50});
    // The first frames lay out and draw the new nodes. After that, running the group again over
    // unchanged children must not mark the screen dirty.
    driver.step(3);
    long dirty = driver.backend().dirtyFrames();
    driver.step(5);
    EXPECT_EQ(driver.backend().dirtyFrames(), dirty);
}

} // namespace
} // namespace engine::testing
