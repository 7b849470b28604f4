/*
 * Tests how animation clips and animator controllers are read from JSON and from resources. The
 * curve test feeds fixed keys straight into the interpolation, while the clip tests parse inline
 * JSON and check the resulting curves, events and length. The controller tests then check the
 * layer above: states that refer to clips, to each other by index, and to behaviours by registered
 * name. Both parsers are also run over tables of broken input, where the result must be empty and
 * the error text must match in full, JSON path included.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "anim_fixture.h"
#include "platform/anim/animation_clip.h"
#include "platform/anim/animator_controller.h"
#include "platform/anim/state_behaviour.h"

using namespace engine;
using nlohmann::json;

namespace {

// Overrides nothing, because the controller test at the end only needs a behaviour type whose name
// can be looked up.
class Quiet : public StateBehaviour {};
GLIMMET_REGISTER_STATE_BEHAVIOUR(Quiet, "TestQuiet");

TEST(AnimationCurve, InterpolatesLinearSteppedAndSmoothBetweenKeys) {
    // The values rise, stay level and fall again, so a row can tell a segment's own slope from the
    // clamping at either end: at 2.5 the linear curve is half way from 10 down to 0, which gives
    // 5. Times -1 and 9 lie outside the keys and hold the nearest key's value.
    const std::vector<AnimationCurve::Key> keys = {
        {0, glm::vec3(0)}, {1, glm::vec3(10)}, {2, glm::vec3(10)}, {3, glm::vec3(0)}};
    struct Row {
        Interpolation mode;
        float time;
        float value;
    };
    // The step rows sit just before and exactly on a key, since a key's value applies from its own
    // time onwards: 0.99 still gives 0 and 1 gives 10. The slope at the second key in smooth mode
    // comes from its neighbours, (10 - 0) / (2 - 0) = 5.
    const Row rows[] = {
        {Interpolation::Linear, -1, 0},
        {Interpolation::Linear, 0.25f, 2.5f},
        {Interpolation::Linear, 1, 10},
        {Interpolation::Linear, 2.5f, 5},
        {Interpolation::Linear, 9, 0},
        {Interpolation::Step, 0.99f, 0},
        {Interpolation::Step, 1, 10},
        {Interpolation::Step, 2.99f, 10},
        {Interpolation::Step, 3, 0},
        {Interpolation::Smooth, 0, 0},
        {Interpolation::Smooth, 1, 10},
        // Flat at the first key, slope 5 at the second: h00 * 0 + h10 * 0 + h01 * 10 +
        // h11 * 5 at u = 0.5 gives 5 - 0.625.
        {Interpolation::Smooth, 0.5f, 4.375f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.mode) << " at " << row.time);
        // Only x is compared, as the keys hold the same number in all three components.
        EXPECT_NEAR(AnimationCurve(keys, row.mode).evaluate(row.time).x, row.value, 1e-5f);
    }
}

TEST(AnimationClip, ReadsCurvesEventsAndItsLength) {
    std::string error;
    // The three curves cover the ways a target is named: a property with an axis suffix, a boolean
    // without a path, and a component channel. The events are listed out of order on purpose.
    auto clip = AnimationClip::fromJson(json::parse(R"({
        "curves": [
            {"path": "A/B", "property": "localScale.y", "keys": [[0, 1], [0.5, 2]]},
            {"property": "active", "keys": [[0, true], [0.25, false]]},
            {"path": "Bar", "component": "Image", "channel": "fillAmount", "keys": [[0, 0]]}],
        "events": [{"time": 0.7, "function": "Late"}, {"time": 0.1, "function": "Early"}]})"),
                                        "", error);
    ASSERT_TRUE(clip) << error;
    // No "length" is given, so it is derived: the last key is at 0.5 and the last event at 0.7,
    // which makes 0.7.
    EXPECT_FLOAT_EQ(clip->length, 0.7f) << "the last key or event";
    ASSERT_EQ(clip->curves.size(), 3u);
    EXPECT_EQ(clip->curves[0].property, ClipProperty::LocalScale);
    // The ".y" suffix becomes a range of axes, starting at index 1 and one axis long, so x and z
    // are not part of this curve.
    EXPECT_EQ(clip->curves[0].firstAxis, 1);
    EXPECT_EQ(clip->curves[0].axes, 1);
    // The JSON names no interpolation here. Blending between true and false would have no meaning,
    // hence the step mode.
    EXPECT_EQ(clip->curves[1].curve.mode(), Interpolation::Step) << "activation always steps";
    EXPECT_EQ(clip->curves[2].property, ClipProperty::Channel);
    ASSERT_EQ(clip->events.size(), 2u);
    EXPECT_EQ(clip->events[0].function, "Early") << "events are sorted by time";

    // An explicit length wins over the event times. The event at 0.9 is kept and moved back to
    // 0.5, as playback that ends at 0.5 would not get to it otherwise.
    clip = AnimationClip::fromJson(
        json::parse(R"({"length": 0.5, "events": [{"time": 0.9, "function": "End"}]})"), "", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_FLOAT_EQ(clip->events[0].time, 0.5f) << "an event past the end fires at the end";
}

TEST(AnimationClip, LoadsAsAResource) {
    AnimFixture fixture;
    auto clip = Resources::load<AnimationClip>("Animations/Throw");
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->length, 0.8f);
    ASSERT_EQ(clip->events.size(), 1u);
    EXPECT_EQ(clip->events[0].function, "RecordThrow");
}

TEST(AnimationClip, MistakesAreReportedWithTheirJsonPath) {
    struct Row {
        const char* text;
        const char* error;
    };
    // Each row carries a single mistake, so the expected text is unambiguous. For decreasing key
    // times the path names the later key: 0.5 after 1 is reported at index 1.
    const Row rows[] = {
        {R"({"curves": [{"property": "position", "keys": [[0, [0, 0, 0]]]}]})",
         "/curves/0/property: unknown property 'position'"},
        {R"({"curves": [{"property": "active.x", "keys": [[0, true]]}]})",
         "/curves/0/property: unknown property 'active.x'"},
        {R"({"curves": [{"property": "localPosition", "keys": [[0, 1]]}]})",
         "/curves/0/keys/0: expected [x, y, z]"},
        {R"({"curves": [{"property": "localScale.x", "keys": [[1, 1], [0.5, 2]]}]})",
         "/curves/0/keys/1: key times must not be negative or decrease"},
        {R"({"curves": [{"property": "localScale", "keys": []}]})",
         "/curves/0/keys: expected an array of [time, value] keys"},
        {R"({"curves": [{"property": "localScale.x", "interpolation": "cubic", "keys": [[0, 1]]}]})",
         "/curves/0/interpolation: expected \"linear\", \"step\" or \"smooth\""},
        {R"({"curves": [{"component": "Image", "keys": [[0, 1]]}]})",
         "/curves/0: a channel curve names \"component\" and \"channel\" only"},
        {R"({"events": [{"time": 0.2}]})", "/events/0: an event names a \"function\""},
        {R"({"length": "long"})", "/length: expected a number"},
    };
    for (const Row& row : rows) {
        std::string error;
        EXPECT_FALSE(AnimationClip::fromJson(json::parse(row.text), "", error)) << row.text;
        // The whole message is compared, so rewording an error in the parser means changing this
        // table too.
        EXPECT_EQ(error, row.error) << row.text;
    }
}

TEST(AnimatorController, ReadsLayersStatesAndTheirLinks) {
    AnimFixture fixture;
    auto c = Resources::load<AnimatorController>("Animators/Thrower");
    ASSERT_TRUE(c);
    ASSERT_EQ(c->layers.size(), 2u);
    // States are linked by their index within the layer. Both entry and next, as well as the
    // result of find, are positions in this layer's states and mean nothing in another layer.
    const AnimatorLayer& base = c->layers[0];
    EXPECT_EQ(base.states[size_t(base.entry)].name, "Idle");
    const AnimatorState& rev = base.states[size_t(base.find("Throw_Rev"))];
    // A speed of -1 plays the clip backwards, which lets the forward and the reversed state use
    // the same clip.
    EXPECT_EQ(rev.speed, -1);
    EXPECT_EQ(base.states[size_t(rev.next)].name, "Idle");
    EXPECT_EQ(rev.clip, base.states[size_t(base.find("Throw"))].clip) << "one shared resource";
    EXPECT_TRUE(base.states[size_t(base.entry)].loop);
    const AnimatorLayer& release = c->layers[1];
    // A state without a clip still has a clip object, of length 0, so its length can be read
    // without a null check.
    EXPECT_EQ(release.states[0].clip->length, 0) << "a state without a clip is empty";
    EXPECT_EQ(release.states[1].behaviours.size(), 1u);
}

TEST(AnimatorController, MistakesAreReportedWithTheirJsonPath) {
    AnimFixture fixture;
    struct Row {
        const char* text;
        const char* error;
    };
    // References are checked as well as types: a next or entry name has to exist in the same
    // layer, a behaviour has to be registered, and a clip has to be found. Mistakes inside an
    // inline clip are reported with the controller's path in front, as in
    // "/layers/0/states/0/clip/curves".
    const Row rows[] = {
        {R"({"layers": []})", "/layers: a controller needs an array of layers"},
        {R"({"layers": [{"states": [{"name": "A", "next": "B"}]}]})",
         "/layers/0/states/0/next: no state 'B' in this layer"},
        {R"({"layers": [{"entry": "B", "states": [{"name": "A"}]}]})",
         "/layers/0/entry: no state 'B'"},
        {R"({"layers": [{"states": [{"name": "A"}, {"name": "A"}]}]})",
         "/layers/0/states/1/name: state 'A' appears twice in the layer"},
        {R"({"layers": [{"states": [{"name": "A", "behaviours": ["Nobody"]}]}]})",
         "/layers/0/states/0/behaviours/0: no state behaviour type 'Nobody'"},
        {R"({"layers": [{"states": [{"name": "A", "clip": "Animations/Missing"}]}]})",
         "/layers/0/states/0/clip: no clip 'Animations/Missing' in \"clips\" or as a resource"},
        {R"({"layers": [{"states": [{"name": "A", "clip": {"curves": 3}}]}]})",
         "/layers/0/states/0/clip/curves: expected an array"},
        {R"({"layers": [{"states": [{"name": "A", "loop": 1}]}]})",
         "/layers/0/states/0/loop: expected true or false"},
        {R"({"layers": [{"states": [{"speed": 2}]}]})",
         "/layers/0/states/0/name: a state needs a name"},
    };
    for (const Row& row : rows) {
        std::string error;
        EXPECT_FALSE(AnimatorController::fromJson(json::parse(row.text), error)) << row.text;
        EXPECT_EQ(error, row.error) << row.text;
    }
    // The counterpart of the "Nobody" row: the same structure with a registered name must load,
    // which shows that the row fails because of the name alone.
    std::string error;
    EXPECT_TRUE(AnimatorController::fromJson(
        json::parse(R"({"layers": [{"states": [{"name": "A", "behaviours": ["TestQuiet"]}]}]})"),
        error))
        << error;
}

}  // namespace
