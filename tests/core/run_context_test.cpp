/*
 * Checks that per-run state lives exactly as long as an Engine: slots made through its RunContext
 * are destroyed with it, and PerRun values start over. Destructors report into a file-level list,
 * which is still readable once the engine is gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/run_context.h"

using namespace engine;

namespace {

std::vector<std::string> gone;

template <char Name>
struct Noted {
    ~Noted() { gone.push_back(std::string(1, Name)); }
};
// While the slots go, no run is current: other threads no longer find the ending one.
struct Ending {
    ~Ending() { gone.push_back(RunContext::active() ? "still current" : "ending"); }
};

TEST(RunContextTest, SlotsAreMadeOnFirstUseAndGoWithTheEngineNewestFirst) {
    gone.clear();
    {
        Engine eng;
        RunContext& run = eng.run();
        EXPECT_EQ(run.find<Noted<'a'>>(), nullptr) << "finding makes nothing";
        Noted<'a'>& a = run.get<Noted<'a'>>();
        EXPECT_EQ(&run.get<Noted<'a'>>(), &a) << "one slot per type";
        run.get<Ending>();
        run.get<Noted<'b'>>();
        EXPECT_EQ(run.find<Noted<'a'>>(), &a);
        EXPECT_TRUE(gone.empty());
    }
    // Made in the order a, Ending, b, so destroyed in reverse; "ending" rather than "still
    // current" shows that active() was already null by then.
    EXPECT_EQ(gone, (std::vector<std::string>{"b", "ending", "a"}));
    EXPECT_EQ(RunContext::active(), nullptr);
}

TEST(RunContextTest, APerRunValueStartsFromItsInitialValueInEveryRun) {
    static PerRun<int> value{7};
    EXPECT_EQ(value.value(), 7) << "outside a run";
    for (int run = 0; run < 2; ++run) {
        Engine eng;
        EXPECT_EQ(value.value(), 7) << "run " << run;
        // The first run leaves 41 behind, so the 7 expected at the top of the second proves the
        // reset.
        value = 40 + run;
        value.get() += 1;
        EXPECT_EQ(int(value), 41 + run);
    }
    EXPECT_EQ(value.value(), 7) << "after the last run";
}

}  // namespace
