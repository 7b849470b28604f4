#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/task/task.h"
#include "recorder.h"

using namespace engine;

namespace {

// Records every hook the engine calls on a module, and the frame points it reaches.
class RecordingModule : public EngineModule {
  public:
    explicit RecordingModule(std::vector<std::string>& log) : log_(log) {}
    void physicsStep(float) override { log_.push_back("physicsStep"); }
    void atFramePoint(FramePoint point) override {
        static const char* const kNames[] = {"AfterPhysicsStep", "AfterUpdate", "EndOfFrame",
                                             "AfterRemoval"};
        log_.push_back(kNames[int(point)]);
    }
    void beginFrame() override { log_.push_back("beginFrame"); }
    void advanceTweens(float) override { log_.push_back("advanceTweens"); }
    void advanceAnimation(float) override { log_.push_back("advanceAnimation"); }
    void render() override { log_.push_back("render"); }
    void endFrame() override { log_.push_back("endFrame"); }

  private:
    std::vector<std::string>& log_;
};

Task stepThenEndOfFrame(std::vector<std::string>& log) {
    co_await nextPhysicsStep();
    log.push_back("task.step");
    co_await endOfFrame();
    log.push_back("task.end");
}

TEST(FrameOrderTest, ModulesAndTasksRunAtTheFramePointsInTheDocumentedOrder) {
    std::vector<std::string> log;
    Engine engine;
    engine.addModule(std::make_unique<RecordingModule>(log));
    GameObject& go = engine.scene().createObject("Host");
    Recorder::log = &log;
    go.addComponent<Recorder>();
    engine.frame();  // 1/30 s: one 0.02 s step, 0.0133 s left over
    Recorder::log = nullptr;
    startTask(*go.getComponent<Recorder>(), stepThenEndOfFrame(log));
    log.clear();

    Recorder::log = &log;
    engine.frame();  // 0.0467 s: two steps; the task resumes after the first
    Recorder::log = nullptr;
    // The task scheduler is a standard module: it reaches each point before modules added
    // later, so a task resumes before the recording module hears of that point.
    const std::vector<std::string> expected = {
        "physicsStep",   "task.step",        "AfterPhysicsStep",  // 1. physics, step one
        "physicsStep",   "AfterPhysicsStep",                      //    step two
        "beginFrame",                                             // 2. input
        "r.update",                                               // 3. per-frame hooks
        "AfterUpdate",                                            // 4. async results, waits
        "advanceTweens", "advanceAnimation", "render",            // 5.-7.
        "task.end",      "EndOfFrame",       "endFrame",          // 8. end of frame
        "AfterRemoval",                                           // 9. after removal
    };
    EXPECT_EQ(log, expected);
}

}  // namespace

namespace {

struct FirstModule : EngineModule {};
// Asks, as it goes, whether the module added before it is still there.
struct SecondModule : EngineModule {
    explicit SecondModule(EngineModule** seen) : seen_(seen) {}
    ~SecondModule() override { *seen_ = Engine::current().module<FirstModule>(); }
    EngineModule** seen_;
};
struct ThirdModule : SecondModule {
    using SecondModule::SecondModule;
};

}  // namespace

TEST(FrameOrderTest, ModulesAreFoundByTypeWhileTheyLiveAndNotOnceTheyAreGone) {
    EngineModule* seenBySecond = reinterpret_cast<EngineModule*>(1);
    EngineModule* seenByThird = reinterpret_cast<EngineModule*>(1);
    {
        Engine engine;
        EXPECT_EQ(engine.module<FirstModule>(), nullptr);
        auto& first = engine.addModule(std::make_unique<FirstModule>());
        auto& second = engine.addModule(std::make_unique<SecondModule>(&seenBySecond));
        auto& third = engine.addModule(std::make_unique<ThirdModule>(&seenByThird));
        for (int i = 0; i < 2; ++i) {  // found, then remembered
            EXPECT_EQ(engine.module<FirstModule>(), &first);
            EXPECT_EQ(engine.module<SecondModule>(), &second);  // the first that is one
            EXPECT_EQ(engine.module<ThirdModule>(), &third);
        }
    }
    // The modules go in the order they were added: the first is gone before the others ask.
    EXPECT_EQ(seenBySecond, nullptr);
    EXPECT_EQ(seenByThird, nullptr);
}
