#include <gtest/gtest.h>

#include "effects_fixture.h"
#include "platform/core/transform.h"
#include "platform/physics/box_collider.h"
#include "platform/render/camera.h"
#include "play/rotator.h"

using namespace engine;

namespace {

// A turntable at the origin seen from the front by the main camera; the pointer axis gives
// 0.1 per pixel.
class RotatorTest : public EffectsTest {
  protected:
    RotatorTest() {
        GameObject& cam = eng.scene().createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.transform().setPosition({0, 1, -6});
        camera = &cam.addComponent<Camera>();
        camera->orthographicSize = 2;

        GameObject& table = eng.scene().createObject("Turntable");
        box = &table.addComponent<BoxCollider>();
        box->setSize({2, 0.4f, 2});
        rotator = &table.addComponent<Rotator>();
        rotator->boxCollider = box;
        Input::setAxisSensitivity(0.1f);
        frames(1);
    }
    ~RotatorTest() override { Input::setAxisSensitivity(savedSensitivity); }

    glm::vec2 onTable() const { return glm::vec2(camera->worldToScreenPoint({0, 0, 0})); }
    // Press at a point, then move the pointer right by dx pixels in each of the next frames.
    void drag(glm::vec2 from, std::initializer_list<float> moves) {
        input->press(from);
        frames(1);
        glm::vec2 at = from;
        for (float dx : moves) {
            at.x += dx;
            input->moveTo(at);
            frames(1);
        }
        input->release();
        frames(1);
    }
    float heading() const {
        const glm::vec3 f = rotator->transform().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }

    const float savedSensitivity = Input::axisSensitivity();
    Camera* camera = nullptr;
    BoxCollider* box = nullptr;
    Rotator* rotator = nullptr;
};

TEST_F(RotatorTest, DragToTheRightTurnsByMinusAxisTimesSpeed) {
    EXPECT_FLOAT_EQ(rotator->rotateSpeed, 8.0f);
    drag(onTable(), {30});  // axis 3: -24 degrees
    EXPECT_NEAR(heading(), -24.0f, 1e-3f);
    drag(onTable(), {-10, -10, 5});  // axis -1, -1, 0.5: +12 degrees in all
    EXPECT_NEAR(heading(), -12.0f, 1e-3f);
    EXPECT_NEAR(rotator->transform().up().y, 1.0f, 1e-5f);  // about the world up axis only
    EXPECT_FLOAT_EQ(rotator->transform().position().x, 0.0f);
}

TEST_F(RotatorTest, OnlyAPressOnTheColliderDrags) {
    drag(onTable() + glm::vec2(0, 200), {30});  // above the table
    EXPECT_NEAR(heading(), 0.0f, 1e-4f);
    // Once it went down on the table, the drag goes on off it.
    drag(onTable(), {150, 150});
    EXPECT_NEAR(heading(), -240.0f + 360.0f, 1e-3f);
}

TEST_F(RotatorTest, EnableRotatorSwitchesTheAreaAndResetsTheRotation) {
    rotator->EnableRotator(true);
    drag(onTable(), {30});
    ASSERT_NEAR(heading(), -24.0f, 1e-3f);
    rotator->EnableRotator(false);
    EXPECT_FALSE(box->enabled());
    EXPECT_NEAR(heading(), 0.0f, 1e-5f);
    const glm::quat q = rotator->transform().rotation();
    EXPECT_NEAR(q.w, 1.0f, 1e-6f);
    // Switched off, a drag does nothing.
    drag(onTable(), {30});
    EXPECT_NEAR(heading(), 0.0f, 1e-5f);
    rotator->EnableRotator(true);
    EXPECT_TRUE(box->enabled());
    drag(onTable(), {-20});
    EXPECT_NEAR(heading(), 16.0f, 1e-3f);
}

}  // namespace
