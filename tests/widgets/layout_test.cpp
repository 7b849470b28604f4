/*
 * Checks the arithmetic that turns canvas scaling, anchors, pivots and layout groups into screen
 * rectangles, with y growing upwards. The table-driven tests each build a fresh canvas, apply one
 * row of settings and compare the edges with worked numbers; the plain tests change a small tree
 * step by step and read it again after each change. Children of a group stay where they were
 * created until a layout runs, either through layoutNow() or as part of drawing the canvas, so
 * each group test triggers one before it reads positions.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/widgets/linear_layout_group.h"
#include "ui_fixture.h"

using namespace engine;

namespace {

// Compares edge by edge with EXPECT, so one run reports each edge that is off. The tolerance of a
// thousandth of a pixel absorbs float rounding from scales such as 0.9.
void expectRect(const UiRect& r, glm::vec2 min, glm::vec2 max) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.max.x, max.x, 1e-3f);
    EXPECT_NEAR(r.max.y, max.y, 1e-3f);
}

// With match 0 the scale is the width ratio to the reference, with 1 the height ratio; values
// between blend the two.
struct ScaleCase {
    glm::ivec2 screen;
    float match;
    float scale;
};

// gtest constructs a new fixture for each parameter, so no canvas or object carries over from one
// row to the next.
class CanvasScaling : public UiTest, public ::testing::WithParamInterface<ScaleCase> {};

// A reference of 600 x 960 scaled to the window; an element pinned to the top-right corner
// stays there, scaled.
TEST_P(CanvasScaling, ScalesTheReferenceResolutionToTheWindow) {
    const ScaleCase c = GetParam();
    screenSize() = c.screen;
    Canvas& canvas = makeCanvas();
    canvas.matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-4f);

    auto& corner =
        scene().createObject("Corner", &canvas.gameObject()).addComponent<RectTransform>();
    // Both anchors and the pivot sit at the top-right, so the element can only grow left and down
    // from the corner of the screen.
    corner.setAnchors({1, 1}, {1, 1});
    corner.setPivot({1, 1});
    corner.setSizeDelta({100, 50});
    const glm::vec2 screen(c.screen);
    // For a 540 x 960 window at scale 0.9 the 100 x 50 element covers 90 x 45 pixels, from (450,
    // 915) to (540, 960).
    expectRect(corner.screenRect(), screen - glm::vec2(100, 50) * c.scale, screen);
    // The root keeps the window's width in canvas units, not the reference's: 540 x 960 with match
    // 1 has scale 1 and is 540 units wide, not 600.
    EXPECT_NEAR(canvas.rootFrame().local.width(), screen.x / c.scale, 1e-2f);
}

// A match of 0.5 takes the geometric mean of the two ratios. 300 x 1920 has ratios 0.5 and 2,
// which give sqrt(0.5 * 2) = 1, where a plain average would give 1.25; 1080 x 960 has 1.8 and 1,
// hence sqrt(1.8).
INSTANTIATE_TEST_SUITE_P(Windows, CanvasScaling,
                         ::testing::Values(ScaleCase{{600, 960}, 0.0f, 1.0f},
                                           ScaleCase{{540, 960}, 0.0f, 0.9f},
                                           ScaleCase{{540, 960}, 1.0f, 1.0f},
                                           ScaleCase{{1200, 1920}, 0.5f, 2.0f},
                                           ScaleCase{{300, 1920}, 0.5f, 1.0f},
                                           ScaleCase{{1080, 960}, 0.5f, std::sqrt(1.8f)}));

struct PlacementCase {
    // Becomes part of the gtest test name, so it has to be unique within the table and hold no
    // spaces or punctuation.
    const char* name;
    // Filled positionally in the table: lower anchor, upper anchor, pivot, anchored position, size
    // delta. Reordering the members of RectPlacement would silently change the meaning of the
    // rows.
    RectPlacement placement;
    float scale;
    glm::vec2 min, max;
};

class RectPlacementTable : public UiTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(RectPlacementTable, PlacesTheRectangleInItsParent) {
    const PlacementCase& c = GetParam();
    Canvas& canvas = makeCanvas();
    auto& rt = scene().createObject("E", &canvas.gameObject()).addComponent<RectTransform>();
    rt.placement = c.placement;
    // The local scale acts around the pivot, on top of the size that anchors and size delta give.
    rt.transform().setLocalScale(glm::vec3(c.scale));
    expectRect(rt.screenRect(), c.min, c.max);
}

// The size is the anchor span plus the size delta. In stretchedWithInsets the anchors span 600 x
// 960 and the delta takes off (20, 40), leaving 580 x 920 centred on (300, 480), so the insets are
// 10 and 20 a side. In scaledAroundPivot the 100-unit square doubles around (300, 480) and reaches
// from 200 to 400 in x.
INSTANTIATE_TEST_SUITE_P(
    Canvas600x960, RectPlacementTable,
    ::testing::Values(
        PlacementCase{"centred",
                      {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}},
                      1,
                      {250, 430},
                      {350, 530}},
        PlacementCase{"stretchedWithInsets",
                      {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -40}},
                      1,
                      {10, 20},
                      {590, 940}},
        PlacementCase{
            "bottomLeftPivot", {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {30, 40}}, 1, {10, 20}, {40, 60}},
        PlacementCase{
            "topRight", {{1, 1}, {1, 1}, {1, 1}, {-5, -5}, {50, 50}}, 1, {545, 905}, {595, 955}},
        PlacementCase{
            "bottomBar", {{0, 0}, {1, 0}, {.5f, 0}, {0, 10}, {0, 80}}, 1, {0, 10}, {600, 90}},
        PlacementCase{"scaledAroundPivot",
                      {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}},
                      2,
                      {200, 380},
                      {400, 580}},
        PlacementCase{"scaledAroundCorner",
                      {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {100, 100}},
                      0.5f,
                      {100, 100},
                      {150, 150}}),
    [](const auto& test) { return std::string(test.param.name); });

using RectNesting = UiTest;

TEST_F(RectNesting, ChildrenFollowTheirParentsPlacementAndScale) {
    Canvas& canvas = makeCanvas();
    RectTransform& panel = element("Panel", canvas.gameObject(), {100, 100}, {200, 200});
    auto& child = scene().createObject("Child", &panel.gameObject()).addComponent<RectTransform>();
    child.setSizeDelta({50, 50});
    child.setAnchoredPosition({10, 0});
    // The child starts out anchored and pivoted at its parent's centre, (200, 200). The offset
    // moves its centre to (210, 200), and half of 50 goes to each side.
    expectRect(child.screenRect(), {185, 175}, {235, 225});

    // An object without a RectTransform fills its parent.
    GameObject& plain = scene().createObject("Plain", &panel.gameObject());
    expectRect(frameOf(plain).screen(), {100, 100}, {300, 300});

    // The panel shrinks towards its own pivot, the corner (100, 100). The child's centre goes from
    // (210, 200) to (155, 150) and its size on screen from 50 to 25.
    panel.transform().setLocalScale(glm::vec3(0.5f));
    expectRect(child.screenRect(), {142.5f, 137.5f}, {167.5f, 162.5f});
    EXPECT_NEAR(child.rect().width(), 50.0f, 1e-4f);  // own units are unscaled

    // With anchors stretched across the parent, the width is the parent's 200 units plus the size
    // delta, so a width of 80 needs a delta of 80 - 200 = -120. The panel's scale of 0.5 plays no
    // part in this.
    child.setAnchors({0, 0}, {1, 0});
    child.setSizeWithCurrentAnchors(0, 80);
    EXPECT_NEAR(child.rect().width(), 80.0f, 1e-4f);
    EXPECT_NEAR(child.sizeDelta().x, -120.0f, 1e-4f);
}

struct RowCase {
    const char* name;
    // In the order left, right, top, bottom.
    glm::vec4 padding;
    float spacing;
    // Runs from 0 at the left and top to 1 at the right and bottom, so its y points the opposite
    // way to screen y.
    glm::vec2 alignment;
    bool controlWidth, controlHeight, expandWidth;
    float x[3];  // left edges, in the group's units from its left
    float y0, y1;
};

class LayoutRow : public UiTest, public ::testing::WithParamInterface<RowCase> {};

// A 300 x 100 row with three 50 x 40 children.
TEST_P(LayoutRow, PlacesChildrenInChildOrder) {
    const RowCase& c = GetParam();
    Canvas& canvas = makeCanvas();
    RectTransform& row = element("Row", canvas.gameObject(), {0, 0}, {300, 100});
    auto& group = row.gameObject().addComponent<HorizontalLayoutGroup>();
    group.padding = c.padding;
    group.spacing = c.spacing;
    group.childAlignment = c.alignment;
    group.childControlWidth = c.controlWidth;
    group.childControlHeight = c.controlHeight;
    group.childForceExpandWidth = c.expandWidth;
    RectTransform* items[3];
    for (int i = 0; i < 3; ++i) {
        items[i] = &element("Item" + std::to_string(i), row.gameObject(), {0, 0}, {50, 40});
        // A centred pivot makes the group account for the pivot when it sets an edge: a 50-wide
        // child with its left edge at 60 has its pivot at 85.
        items[i]->setPivot({0.5f, 0.5f});
    }
    group.layoutNow();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const UiRect r = items[i]->screenRect();
        EXPECT_NEAR(r.min.x, c.x[i], 1e-3f);
        EXPECT_NEAR(r.min.y, c.y0, 1e-3f);
        EXPECT_NEAR(r.max.y, c.y1, 1e-3f);
    }
}

// In middleCenter the content is 3 * 50 + 2 * 10 = 170 wide, which leaves 65 on each side of 300.
// In controlBoth each child gets (300 - 20 - 10) / 3 = 90, so the left edges step by 95 with the
// spacing. In expandedSlots each child keeps its 50 and is centred in a slot of 100, hence 25.
INSTANTIATE_TEST_SUITE_P(
    Row300x100, LayoutRow,
    ::testing::Values(
        RowCase{"upperLeft", {0, 0, 0, 0}, 10, {0, 0}, false, false, false, {0, 60, 120}, 60, 100},
        RowCase{"middleCenter",
                {0, 0, 0, 0},
                10,
                {.5f, .5f},
                false,
                false,
                false,
                {65, 125, 185},
                30,
                70},
        RowCase{"paddedUpperRight",
                {5, 5, 10, 0},
                0,
                {1, 0},
                false,
                false,
                false,
                {145, 195, 245},
                50,
                90},
        RowCase{
            "lowerLeftPadded", {0, 0, 0, 7}, 0, {0, 1}, false, false, false, {0, 50, 100}, 7, 47},
        RowCase{
            "controlWidth", {0, 0, 0, 0}, 0, {0, 0}, true, false, false, {0, 100, 200}, 60, 100},
        RowCase{
            "controlBoth", {10, 10, 0, 0}, 5, {0, 0}, true, true, false, {10, 105, 200}, 0, 100},
        RowCase{"expandedSlots",
                {0, 0, 0, 0},
                0,
                {.5f, 0},
                false,
                false,
                true,
                {25, 125, 225},
                60,
                100}),
    [](const auto& test) { return std::string(test.param.name); });

struct ColumnCase {
    const char* name;
    glm::vec4 padding;
    float spacing;
    glm::vec2 alignment;
    // The control flags let the group size its children, expandHeight shares spare height out as
    // slots, and fitHeight resizes the group itself to its content.
    bool controlWidth, controlHeight, expandHeight, fitHeight;
    float top[3];  // top edges, down from the group's top
    float x0, x1;  // from the group's left
    float height;  // of the group after the layout
};

class LayoutColumn : public UiTest, public ::testing::WithParamInterface<ColumnCase> {};

// A 100 x 300 column with three 40 x 50 children.
TEST_P(LayoutColumn, StacksChildrenTopDownInChildOrder) {
    const ColumnCase& c = GetParam();
    Canvas& canvas = makeCanvas();
    RectTransform& column = element("Column", canvas.gameObject(), {0, 0}, {100, 300});
    auto& group = column.gameObject().addComponent<VerticalLayoutGroup>();
    group.padding = c.padding;
    group.spacing = c.spacing;
    group.childAlignment = c.alignment;
    group.childControlWidth = c.controlWidth;
    group.childControlHeight = c.controlHeight;
    group.childForceExpandHeight = c.expandHeight;
    group.fitHeight = c.fitHeight;
    RectTransform* items[3];
    for (int i = 0; i < 3; ++i) {
        items[i] = &element("Item" + std::to_string(i), column.gameObject(), {0, 0}, {40, 50});
        items[i]->setPivot({0.5f, 0.5f});
    }
    group.layoutNow();
    // Read after the layout because fitting changes the column's height; the children's offsets
    // are measured from these new edges.
    const UiRect own = column.screenRect();
    EXPECT_NEAR(own.height(), c.height, 1e-3f);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const UiRect r = items[i]->screenRect();
        EXPECT_NEAR(own.max.y - r.max.y, c.top[i], 1e-3f);
        EXPECT_NEAR(r.min.x - own.min.x, c.x0, 1e-3f);
        EXPECT_NEAR(r.max.x - own.min.x, c.x1, 1e-3f);
    }
}

// In paddedLowerRight the stack of 150 ends 5 above the bottom, so it starts 300 - 5 - 150 = 145
// down, and its right edge is at 100 - 7 = 93. In controlBoth each child is (300 - 10) / 3 =
// 96.6667 high. In fitted the height becomes 4 + 150 + 20 + 6 = 180.
INSTANTIATE_TEST_SUITE_P(
    Column100x300, LayoutColumn,
    ::testing::Values(
        ColumnCase{
            "upperLeft", {}, 10, {0, 0}, false, false, false, false, {0, 60, 120}, 0, 40, 300},
        ColumnCase{"middleCenter",
                   {},
                   10,
                   {.5f, .5f},
                   false,
                   false,
                   false,
                   false,
                   {65, 125, 185},
                   30,
                   70,
                   300},
        ColumnCase{"paddedLowerRight",
                   {0, 7, 10, 5},
                   0,
                   {1, 1},
                   false,
                   false,
                   false,
                   false,
                   {145, 195, 245},
                   53,
                   93,
                   300},
        ColumnCase{"controlBoth",
                   {10, 10, 0, 0},
                   5,
                   {0, 0},
                   true,
                   true,
                   false,
                   false,
                   {0, 101.6667f, 203.3333f},
                   10,
                   90,
                   300},
        ColumnCase{"expandedSlots",
                   {},
                   0,
                   {0, .5f},
                   false,
                   false,
                   true,
                   false,
                   {25, 125, 225},
                   0,
                   40,
                   300},
        ColumnCase{"fitted",
                   {0, 0, 4, 6},
                   10,
                   {.5f, 0},
                   false,
                   false,
                   false,
                   true,
                   {4, 64, 124},
                   30,
                   70,
                   180}),
    [](const auto& test) { return std::string(test.param.name); });

using LayoutRowOrder = UiTest;

TEST_F(LayoutRowOrder, FollowsSiblingOrderSkipsInactiveChildrenAndFitsItsWidth) {
    Canvas& canvas = makeCanvas();
    RectTransform& row = element("Row", canvas.gameObject(), {0, 0}, {10, 100});
    auto& group = row.gameObject().addComponent<HorizontalLayoutGroup>();
    group.spacing = 10;
    // The row starts only 10 wide and grows to 50 + 30 + 20 plus two gaps of 10, which is 120.
    group.fitWidth = true;
    RectTransform& a = element("A", row.gameObject(), {0, 0}, {50, 40});
    RectTransform& b = element("B", row.gameObject(), {0, 0}, {30, 40});
    RectTransform& c = element("C", row.gameObject(), {0, 0}, {20, 40});
    group.layoutNow();
    EXPECT_FLOAT_EQ(a.screenRect().min.x, 0);
    EXPECT_FLOAT_EQ(b.screenRect().min.x, 60);
    EXPECT_FLOAT_EQ(c.screenRect().min.x, 100);
    EXPECT_FLOAT_EQ(row.rect().width(), 120);

    // The order is now B, C, A with B inactive. B takes up neither width nor a gap, so C starts at
    // 0, A at 20 + 10 = 30, and the row shrinks to 80.
    a.gameObject().setAsLastSibling();
    b.gameObject().setActive(false);
    // The canvas arranges the row as its walk reaches it.
    RecordingPainter painter;
    canvas.drawOverlay(painter);
    EXPECT_FLOAT_EQ(c.screenRect().min.x, 0);
    EXPECT_FLOAT_EQ(a.screenRect().min.x, 30);
    EXPECT_FLOAT_EQ(row.rect().width(), 80);

    // Also when nothing drawn is kept (a headless run).
    c.gameObject().setAsLastSibling();
    // The sibling order changed just before this, so positions left from the previous draw, A at
    // 30 and C at 0, would fail the checks below.
    painter.discards = true;
    canvas.drawOverlay(painter);
    EXPECT_FLOAT_EQ(a.screenRect().min.x, 0);
    EXPECT_FLOAT_EQ(c.screenRect().min.x, 60);
}

}  // namespace
