/*
 * Checks on which frame scripted input becomes visible to game code. A test queues actions on the
 * script, engine.frame() runs, and a component in the scene copies what the static Input queries
 * answer into a list. Entry N of that list is therefore frame N, and the tests compare entries
 * with the calls made before that frame.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/input/input.h"

using namespace engine;

namespace {

// What the game saw in each frame's per-frame hook.
struct Seen {
    // Pressed and released are true for a single frame, while held lasts as long as the pointer is
    // down.
    bool pressed, held, released;
    glm::vec2 position;
    float mouseX;
    bool back, space, spaceHeld;
};

class Watcher : public Component {
  public:
    // Must be set before the first frame, since update() uses it unchecked.
    std::vector<Seen>* seen = nullptr;

  protected:
    void update() override {
        seen->push_back({Input::pointerPressed(), Input::pointerHeld(), Input::pointerReleased(),
                         Input::pointerPosition(), Input::axis("Mouse X"), Input::backPressed(),
                         Input::keyPressed("Space"), Input::keyHeld("Space")});
    }
};

class ScriptedInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto source = std::make_unique<ScriptedInput>();
        // The raw pointer is taken before ownership moves into the input module; it stays usable
        // because the engine outlives each test body.
        script = source.get();
        engine.addModule(std::make_unique<InputModule>(std::move(source)));
        engine.scene().createObject("W").addComponent<Watcher>().seen = &seen;
        Input::setAxisSensitivity(0.1f);
    }
    Engine engine;
    ScriptedInput* script = nullptr;
    std::vector<Seen> seen;
};

TEST_F(ScriptedInputTest, PressHoldAndReleaseLandOnTheirFrames) {
    script->press({100, 200});
    engine.frame();  // 0: went down
    engine.frame();  // 1: held
    script->moveTo({130, 190});
    engine.frame();  // 2: held, moved
    script->release();
    engine.frame();  // 3: went up
    engine.frame();  // 4: nothing
    script->press({10, 10});
    script->release();
    engine.frame();  // 5: down and up in one frame

    struct Expect {
        bool pressed, held, released;
    };
    // One row per frame. In the last, down and up arrive together: both edges show, but held is
    // already false because it tells the state after the release.
    const Expect expect[] = {{true, true, false},  {false, true, false},  {false, true, false},
                             {false, false, true}, {false, false, false}, {true, false, true}};
    ASSERT_EQ(seen.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].pressed, expect[i].pressed);
        EXPECT_EQ(seen[i].held, expect[i].held);
        EXPECT_EQ(seen[i].released, expect[i].released);
    }
    EXPECT_EQ(seen[0].position, glm::vec2(100, 200));
    EXPECT_EQ(seen[2].position, glm::vec2(130, 190));
    EXPECT_FLOAT_EQ(seen[2].mouseX, 3.0f);  // 30 pixels times the sensitivity
    // The axis is movement within one frame, so it falls back to zero once the pointer rests.
    EXPECT_FLOAT_EQ(seen[3].mouseX, 0.0f);
    EXPECT_EQ(seen[5].position, glm::vec2(10, 10));
}

// Space goes down in frame 0, stays held in frame 1 without a second press, and is up in frame 2,
// the same frame that reports back.
TEST_F(ScriptedInputTest, KeysAndTheBackKey) {
    script->pressKey("Space");
    engine.frame();
    engine.frame();
    script->releaseKey("Space");
    script->back();
    engine.frame();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].space && seen[0].spaceHeld);
    EXPECT_TRUE(!seen[1].space && seen[1].spaceHeld);
    EXPECT_TRUE(!seen[2].spaceHeld && seen[2].back);
    EXPECT_FALSE(seen[0].back);
}

}  // namespace
