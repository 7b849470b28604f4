#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/pose_driver.h"

using namespace engine;

namespace {

class Driver : public Component, public PoseDriver {
  public:
    bool posesHierarchy() const override { return isActiveAndEnabled(); }
};
class Plain : public Component {};

// The physics asks this every step for every animation-driven body: drivers come and go on
// the object and its ancestors, and the answer must follow at once.
TEST(PoseDriverTest, DriversAddedSwitchedAndDestroyedAnywhereAboveAreSeen) {
    Engine engine;
    Scene& scene = engine.scene();
    GameObject& root = scene.createObject("Root");
    GameObject& hips = scene.createObject("Hips", &root);
    GameObject& leg = scene.createObject("Leg", &hips);
    leg.addComponent<Plain>();
    EXPECT_FALSE(isPosedByDriver(leg));

    Driver& onRoot = root.addComponent<Driver>();
    EXPECT_EQ(root.poseDrivers().size(), 1u);
    EXPECT_EQ(hips.poseDrivers().size(), 0u);
    EXPECT_TRUE(isPosedByDriver(leg));
    onRoot.setEnabled(false);
    EXPECT_FALSE(isPosedByDriver(leg));

    Driver& onHips = hips.addComponent<Driver>();
    EXPECT_TRUE(isPosedByDriver(leg));
    EXPECT_FALSE(isPosedByDriver(root));
    scene.destroy(onHips);
    engine.frame();  // destruction takes effect at the end of the frame
    EXPECT_EQ(hips.poseDrivers().size(), 0u);
    EXPECT_FALSE(isPosedByDriver(leg));
    onRoot.setEnabled(true);
    EXPECT_TRUE(isPosedByDriver(leg));
    leg.setParent(nullptr);
    EXPECT_FALSE(isPosedByDriver(leg));
}

}  // namespace
