#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/time.h"
#include "platform/widgets/rect_mask.h"
#include "platform/widgets/scroll_rect.h"
#include "ui_fixture.h"

using namespace engine;

namespace {

// A 200 x 100 view at (100, 100) over a 600-wide content: the content's x runs from 0 (left
// end shown) to -400 (right end shown).
class Scrolling : public UiTest {
  protected:
    Scrolling() {
        RectTransform& v = element("View", canvas.gameObject(), {100, 100}, {200, 100});
        v.gameObject().addComponent<Image>();
        v.gameObject().addComponent<RectMask>();
        scroll = &v.gameObject().addComponent<ScrollRect>();
        auto& c = scene().createObject("Content", &v.gameObject()).addComponent<RectTransform>();
        c.setAnchors({0, 0}, {0, 1});
        c.setPivot({0, 0.5f});
        c.setSizeDelta({600, 0});
        scroll->content = &c;
        scroll->vertical = false;
        content = &c;
    }
    float x() const { return content->anchoredPosition().x; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng.frame();
    }

    Canvas& canvas = makeCanvas();
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
};

TEST_F(Scrolling, InertiaDecaysByTheDecelerationRatePerSecond) {
    scroll->movementType = ScrollRect::Movement::Unrestricted;
    scroll->setVelocity({-300, 0});
    frames(30);  // one second
    EXPECT_NEAR(scroll->velocity().x, -300 * 0.135f, 0.5f);
    // Distance of a velocity decaying as v0 r^t over one second: v0 (r - 1) / ln r.
    const float expected = -300 * (0.135f - 1) / std::log(0.135f);
    EXPECT_NEAR(x(), expected, std::abs(expected) * 0.05f);

    frames(90);
    EXPECT_EQ(scroll->velocity().x, 0.0f);  // stops below 1 unit per second
    const float rest = x();
    frames(10);
    EXPECT_EQ(x(), rest);
    EXPECT_EQ(content->anchoredPosition().y, 0.0f);  // vertical movement is off
}

TEST_F(Scrolling, ClampedContentStopsAtTheViewsEdge) {
    scroll->movementType = ScrollRect::Movement::Clamped;
    scroll->setVelocity({-3000, 0});
    for (int i = 0; i < 60; ++i) {
        eng.frame();
        ASSERT_GE(x(), -400.0f - 1e-3f);
    }
    EXPECT_NEAR(x(), -400.0f, 1e-3f);
    EXPECT_NEAR(scroll->normalizedPosition().x, 1.0f, 1e-5f);
}

TEST_F(Scrolling, ElasticContentSpringsBackInsideTheView) {
    scroll->movementType = ScrollRect::Movement::Elastic;
    content->setAnchoredPosition({80, 0});  // pulled past the left end
    float last = x();
    for (int i = 0; i < 30; ++i) {
        eng.frame();
        ASSERT_LE(x(), last);
        ASSERT_GE(x(), 0.0f);  // never overshoots
        last = x();
    }
    EXPECT_NEAR(x(), 0.0f, 0.5f);
    EXPECT_EQ(scroll->velocity().x, 0.0f);
}

TEST_F(Scrolling, DraggingMovesTheContentAndLeavesItGliding) {
    scroll->movementType = ScrollRect::Movement::Elastic;
    input->press({250, 150});
    eng.frame();
    for (int i = 1; i <= 4; ++i) {
        input->moveTo({250.0f - 20 * i, 150});
        eng.frame();
    }
    // The content follows the pointer exactly from where the drag began (20 pixels on).
    EXPECT_NEAR(x(), -60.0f, 1e-3f);
    EXPECT_TRUE(scroll->dragging());
    EXPECT_LT(scroll->velocity().x, -100.0f);
    input->release();
    eng.frame();
    EXPECT_FALSE(scroll->dragging());
    const float released = x();
    frames(5);
    EXPECT_LT(x(), released);  // inertia carries it on

    // Dragging past the left end: the content follows less than the pointer.
    content->setAnchoredPosition({0, 0});
    scroll->stopMovement();
    input->press({150, 150});
    eng.frame();
    input->moveTo({170, 150});
    eng.frame();
    input->moveTo({270, 150});
    eng.frame();
    EXPECT_GT(x(), 0.0f);
    EXPECT_LT(x(), 50.0f);
    input->release();
    frames(30);
    EXPECT_NEAR(x(), 0.0f, 0.5f);
}

TEST_F(Scrolling, PressStopsTheGlideAndMotionIgnoresTheTimeScale) {
    scroll->movementType = ScrollRect::Movement::Unrestricted;
    Time::setTimeScale(0);
    scroll->setVelocity({-300, 0});
    frames(3);
    EXPECT_LT(x(), 0.0f);
    input->press({200, 150});
    eng.frame();
    EXPECT_EQ(scroll->velocity().x, 0.0f);
}

TEST_F(Scrolling, NormalizedPositionMapsTheContentRange) {
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().x, 0.0f);
    scroll->setHorizontalNormalizedPosition(0.5f);
    EXPECT_NEAR(x(), -200.0f, 1e-3f);
    scroll->setNormalizedPosition({1, 0});
    EXPECT_NEAR(x(), -400.0f, 1e-3f);
    content->setAnchoredPosition({-100, 0});
    EXPECT_NEAR(scroll->normalizedPosition().x, 0.25f, 1e-5f);

    // A content narrower than the view reads by the side that sticks out.
    content->setSizeDelta({150, 0});
    content->setAnchoredPosition({0, 0});
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().x, 0.0f);
    content->setAnchoredPosition({-10, 0});
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().x, 1.0f);
}

}  // namespace
