// The paged scroll view's layout, on a small view of its own.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/widgets/rect_transform.h"
#include "platform/widgets/scroll_rect.h"
#include "ui/scroll_snapping.h"

namespace {

using engine::GameObject;
using engine::RectTransform;

// One view width and page count with the positions expected from them. A content x is the negative
// of the page's own x, since the content moves left to bring a page on the right into view.
struct Layout {
    float viewWidth;
    int pages;
    std::vector<float> pagePos;  // content x that shows each page
    float firstPageX;            // where the first page sits in the content
};

class ScrollSnappingLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(ScrollSnappingLayout, PagesStandOneAndAHalfViewsApartAndTheFirstShows) {
    const Layout& l = GetParam();
    engine::Engine eng;
    GameObject& view = eng.scene().createObject("View");
    auto& viewRect = view.addComponent<RectTransform>();
    viewRect.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    viewRect.setSizeDelta({l.viewWidth, 100});
    GameObject& content = eng.scene().createObject("Pages", &view);
    auto& contentRect = content.addComponent<RectTransform>();
    contentRect.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    // The width of 10 fits none of the cases, so the width checked below must have been set by the
    // layout.
    contentRect.setSizeDelta({10, 100});
    std::vector<RectTransform*> pages;
    for (int i = 0; i < l.pages; ++i) {
        auto& r = eng.scene().createObject("Page", &content).addComponent<RectTransform>();
        r.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        pages.push_back(&r);
    }
    view.addComponent<engine::ScrollRect>().content = &contentRect;
    auto& snapping = view.addComponent<ScrollSnapping>();
    // The layout is read only after this frame, with the pages, the content and the ScrollRect
    // already in place.
    eng.runFrames(1);

    std::vector<float> xs;
    for (glm::vec2 p : snapping.pagePositions()) xs.push_back(p.x);
    EXPECT_EQ(xs, l.pagePos);
    EXPECT_EQ(pages.front()->anchoredPosition().x, l.firstPageX);
    EXPECT_EQ(contentRect.anchoredPosition().x, l.pagePos.front());
    // The page step is cut to a whole number before it is multiplied: 201 * 1.5 = 301.5 becomes
    // 301, and three pages give 903, not 904.5.
    EXPECT_EQ(contentRect.size().x, float(int(l.viewWidth * 1.5f) * l.pages));
    EXPECT_EQ(snapping.currentPage(), 0);
}

// An even width, an odd width whose step is rounded down, and a single page that stays centred at
// 0.
INSTANTIATE_TEST_SUITE_P(Views, ScrollSnappingLayout,
                         ::testing::Values(Layout{200, 3, {300, 0, -300}, -300},
                                           Layout{201, 3, {301, 0, -301}, -301},
                                           Layout{200, 1, {0}, 0}));

}  // namespace
