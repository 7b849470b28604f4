/*
 * Builds every listed template and runs it for a few frames, then checks in detail the wiring of
 * the player, ball, catcher, obstacle and screen animations. The character paths are written by
 * hand, while sections, worlds, grounds and items are read from disk; a separate test compares the
 * hand-written list with its folders. PlayerTest prepares a fresh player for each of its tests,
 * and the remaining tests build what they need themselves. Most detailed checks assert a pointer
 * before following it, so a broken template is reported as a failure.
 */
#include <algorithm>
#include <set>

#include "content_fixture.h"
#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/resources/resources.h"
#include "play/ball.h"
#include "play/catcher.h"
#include "play/glimmet_obstacle.h"
#include "play/new_trajectory.h"
#include "stage/section.h"

// The characters, the ball and the sections as the game builds them from their templates.

using engine::GameObject;

namespace {

// Every template of the characters and the ball; each must be listed here.
const std::vector<std::string> kCharacters = {
    "Prefabs/Player/Glimmet",           "Prefabs/Player/Balls/Ball",
    "Prefabs/Player/Balls/Baseball",    "Prefabs/Player/Balls/BenchBall",
    "Prefabs/Player/Balls/Bucket1Ball", "Prefabs/Player/Balls/Bucket2Ball",
    "Prefabs/Player/Balls/Bucket3Ball", "Prefabs/Player/Balls/Bucket4Ball",
    "Prefabs/Player/Balls/Bucket5Ball", "Prefabs/Player/Balls/Bucket6Ball",
    "Prefabs/Player/Balls/CartBall",    "Prefabs/Player/Balls/ChairBall",
    "Prefabs/Player/Balls/PumpkinBall", "Prefabs/Player/Balls/SnowBall",
    "Prefabs/Player/Balls/TennisBall",  "Prefabs/Player/Balls/ToolboxBall",
    "Prefabs/Catcher/Catcher",          "Prefabs/Obstacles/Obstacle"};

// The resource paths of every template in a folder under the resources.
std::vector<std::string> templatesIn(const std::string& folder) {
    const auto root = std::filesystem::path(GLIMMET_TEST_CONTENT_DIR) / "resources";
    std::vector<std::string> out;
    // Searches subfolders too and cuts each path down to the form the loaders take:
    // Prefabs/Player/Balls/Ball.json under the resources becomes Prefabs/Player/Balls/Ball.
    for (const auto& e : std::filesystem::recursive_directory_iterator(root / folder))
        if (e.path().extension() == ".json")
            out.push_back(
                std::filesystem::relative(e.path(), root).replace_extension().generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

// The characters, then every section, world and ground the stages are built from.
std::vector<std::string> allTemplates() {
    // The folders added here must not overlap the hand-written list: a path listed twice would
    // produce two tests of the same name, which the test framework rejects.
    std::vector<std::string> all = kCharacters;
    for (const char* folder :
         {"Prefabs/Sections", "Prefabs/Worlds", "Prefabs/Ground", "Prefabs/Items"})
        for (const std::string& path : templatesIn(folder)) all.push_back(path);
    return all;
}

std::vector<GameObject*> withTag(GameObject& root, const std::string& tag) {
    std::vector<GameObject*> out;
    for (GameObject* go : hierarchy(root))
        if (go->compareTag(tag)) out.push_back(go);
    return out;
}

class TemplatesTest : public ContentTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(TemplatesTest, BuildsAndRunsWithoutAProblem) {
    GameObject* go = make(GetParam());
    ASSERT_TRUE(go) << problemText();
    // Problems may appear only once the components run, so the frames come before the list of
    // problems is checked.
    eng.runFrames(10);
    EXPECT_TRUE(problems.empty()) << problemText();
    // Passing true takes in inactive objects, so parts that start hidden are checked as well.
    for (engine::Animator* a : go->getComponentsInChildren<engine::Animator>(true))
        EXPECT_TRUE(a->controller()) << a->gameObject().name() << " has no controller";
    for (engine::MeshRenderer* r : go->getComponentsInChildren<engine::MeshRenderer>(true))
        EXPECT_TRUE(r->mesh()) << r->gameObject().name() << " has no mesh";
}

INSTANTIATE_TEST_SUITE_P(Content, TemplatesTest, ::testing::ValuesIn(allTemplates()),
                         [](const ::testing::TestParamInfo<std::string>& p) {
                             // Slashes are not allowed in test names, so Prefabs/Player/Balls/Ball
                             // turns into Player_Balls_Ball. Every path must begin with the prefix
                             // that is cut off.
                             std::string name = p.param.substr(std::string("Prefabs/").size());
                             std::replace(name.begin(), name.end(), '/', '_');
                             return name;
                         });

// Catches a file that nobody added to the table. The opposite case, an entry without a file, fails
// in TemplatesTest, where the template cannot be built.
TEST(TemplateList, ListsEveryTemplateOfTheCharactersAndBall) {
    for (const char* folder : {"Prefabs/Player", "Prefabs/Catcher", "Prefabs/Obstacles"})
        for (const std::string& path : templatesIn(folder))
            EXPECT_NE(std::find(kCharacters.begin(), kCharacters.end(), path), kCharacters.end())
                << path << " is not in the table";
}

class PlayerTest : public ContentTest {
  protected:
    void SetUp() override {
        player = make("Prefabs/Player/Glimmet");
        ASSERT_TRUE(player);
        character = player->find("Character");
        ASSERT_TRUE(character);
        thrower = character->getComponent<NewTrajectory>();
        ASSERT_TRUE(thrower);
        // One frame lets the thrower's start-up code run before a test reads its references and
        // dots.
        eng.runFrames(1);
    }
    GameObject* player = nullptr;
    GameObject* character = nullptr;
    NewTrajectory* thrower = nullptr;
};

TEST_F(PlayerTest, ThrowerFindsItsHandPathStartAndTwentyOneHiddenDots) {
    // These compare object identity, so a copy or another object of the same name would fail.
    EXPECT_EQ(thrower->handle.get(), player->find("Character/Body/ArmR/Hand"));
    EXPECT_EQ(thrower->newHandle.get(), player->find("PathStart"));
    ASSERT_TRUE(thrower->goTrajectory);
    EXPECT_EQ(thrower->trajectoryCount, NewTrajectory::kDots);
    // The literal 21 stands beside the kDots check on purpose: changing the constant alone still
    // fails here.
    ASSERT_EQ(thrower->trajectories.size(), 21u);
    for (const auto& dot : thrower->trajectories) {
        ASSERT_TRUE(dot);
        EXPECT_FALSE(dot->activeSelf()) << "dots show only while aiming";
        EXPECT_TRUE(dot->getComponent<engine::MeshRenderer>());
    }
    EXPECT_EQ(thrower->animator.get(), character->getComponent<engine::Animator>());
    ASSERT_TRUE(thrower->bulletTemplate);
    EXPECT_EQ(thrower->bulletTemplate->path, "Prefabs/Player/Balls/Ball");
}

TEST_F(PlayerTest, TurningToThrowLeavesTheDotsAndThePathStartWhereTheyAre) {
    // The thrower turns towards dot 3 on release, then the ball follows the dots: they must
    // not turn with it.
    std::vector<glm::vec3> before;
    for (const auto& dot : thrower->trajectories) before.push_back(dot->transform().position());
    const glm::vec3 start = thrower->newHandle->transform().position();
    // No frame runs after the turn, so any movement could come only from the dots or the path
    // start being attached under the character. That is also why exact equality is fair.
    character->transform().lookAt(glm::vec3(3, 0, 2));
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(thrower->trajectories[i]->transform().position(), before[i]) << i;
    EXPECT_EQ(thrower->newHandle->transform().position(), start);
}

TEST_F(PlayerTest, HasTheEquipmentSlotsOnTheBodyParts) {
    const std::set<std::string> slots = {"Head",          "Back",      "Hips",
                                         "LeftHand",      "RightHand", "LeftShoulder",
                                         "RightShoulder", "LeftFoot",  "RightFoot"};
    // A multiset keeps duplicates, so a slot that appears twice gives a count of 2 and fails just
    // as a missing one does; a plain set would hide it.
    std::multiset<std::string> found;
    for (GameObject* go : hierarchy(*character))
        if (slots.count(go->name())) found.insert(go->name());
    for (const auto& s : slots) EXPECT_EQ(found.count(s), 1u) << s;
    // The count above does not say where a slot sits. These three are also tied to their limb,
    // since a hand slot on the wrong arm would still be counted once.
    EXPECT_TRUE(player->find("Character/Body/ArmR/RightHand"));
    EXPECT_TRUE(player->find("Character/Body/ArmL/LeftHand"));
    EXPECT_TRUE(player->find("Character/Body/Neck/Head"));
}

// A screen shown again looks as it did the first time: whatever its other clips leave
// changed and in view (leaving moves, fades or shrinks parts of it), the clip it enters with
// sets again. The loading screen shows once, at start-up.
TEST_F(ContentTest, ScreensShownAgainLookAsTheyFirstDid) {
    using engine::ClipCurve;
    // Identifies what a curve drives, not its values, so two clips match when they animate the
    // same channel of the same component on the same object.
    const auto key = [](const ClipCurve& c) {
        return c.path + " " + c.component + "." + c.channel;
    };
    for (const std::string& path : templatesIn("Animators/UI")) {
        if (path == "Animators/UI/Loading") continue;
        const auto controller = engine::Resources::load<engine::AnimatorController>(path);
        ASSERT_TRUE(controller) << path;
        for (const engine::AnimatorLayer& layer : controller->layers) {
            const engine::AnimatorState& entry = layer.states[size_t(layer.entry)];
            // The rule concerns only layers that are entered through Show; other layers are
            // skipped.
            if (entry.name != "Show") continue;
            std::set<std::string> shown;
            // This set is the reference: whatever Show drives is set again each time the screen
            // appears.
            for (const ClipCurve& c : entry.clip->curves) shown.insert(key(c));
            for (const engine::AnimatorState& state : layer.states) {
                // What a clip hides at its end may stay as the clip left it.
                std::vector<std::string> hidden;
                // A clip hides an object when the last key of its Active curve is below 0.5. Only
                // the final key counts, so an object that blinks off and returns is still in view.
                // Each such curve needs at least one key.
                for (const ClipCurve& c : state.clip->curves)
                    if (c.property == engine::ClipProperty::Active &&
                        c.curve.keys().back().value.x < 0.5f)
                        hidden.push_back(c.path);
                // A hidden object takes its children out of view with it. The added slash keeps
                // the match to whole names: hiding Panel covers Panel/Title but not Panel2.
                const auto inView = [&](const std::string& p) {
                    return std::none_of(hidden.begin(), hidden.end(), [&](const std::string& h) {
                        return p == h || p.rfind(h + "/", 0) == 0;
                    });
                };
                // Show is compared with itself as well, which passes without effect. For the other
                // states, each curve still in view must have its counterpart in Show.
                for (const ClipCurve& c : state.clip->curves) {
                    if (!inView(c.path)) continue;
                    EXPECT_TRUE(shown.count(key(c))) << path << ": " << state.name << " animates "
                                                     << key(c) << ", which Show leaves as it is";
                }
            }
        }
    }
}

TEST_F(ContentTest, BallIsATaggedSphereWithAFreeBodyWithoutGravity) {
    GameObject* ball = make("Prefabs/Player/Balls/Ball");
    ASSERT_TRUE(ball);
    EXPECT_TRUE(ball->compareTag("Ball"));
    EXPECT_TRUE(ball->getComponent<Ball>());
    const auto* sphere = ball->getComponent<engine::SphereCollider>();
    ASSERT_TRUE(sphere);
    // Accepts radii from 0.15 to 0.25, so the ball can be tuned a little without touching the
    // test.
    EXPECT_NEAR(sphere->radius(), 0.2f, 0.05f);
    EXPECT_FALSE(sphere->isTrigger());
    const auto* body = ball->getComponent<engine::RigidBody>();
    ASSERT_TRUE(body);
    // A kinematic body would not be pushed by contacts, and gravity would bend the flight
    // downwards.
    EXPECT_FALSE(body->isKinematic());
    EXPECT_FALSE(body->useGravity());
    EXPECT_NEAR(body->mass(), 1.0f, 0.5f);
    // Only the ball's own sphere collides: its trim is drawn, not simulated.
    EXPECT_EQ(ball->getComponentsInChildren<engine::Collider>().size(), 1u);
}

TEST_F(ContentTest, CatcherBodyIsTaggedAndItsHandIsFree) {
    GameObject* catcher = make("Prefabs/Catcher/Catcher");
    ASSERT_TRUE(catcher);
    auto* c = catcher->getComponent<Catcher>();
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->handle);
    EXPECT_TRUE(c->handle->isDescendantOf(*catcher));
    // Looks at the hand object alone, not at its children.
    EXPECT_TRUE(c->handle->getComponents<engine::Collider>().empty());
    const auto colliders = catcher->getComponentsInChildren<engine::Collider>();
    EXPECT_GE(colliders.size(), 4u);
    for (engine::Collider* col : colliders) {
        EXPECT_TRUE(col->gameObject().compareTag("Catcher")) << col->gameObject().name();
        EXPECT_FALSE(col->gameObject().getComponent<engine::RigidBody>());
    }
    // The loop has shown that each collider's object is tagged. Equal totals then leave no tagged
    // object without a collider, provided that no object carries two.
    EXPECT_EQ(withTag(*catcher, "Catcher").size(), colliders.size());
}

TEST_F(ContentTest, CatcherBobsWhileWaitingAndHopsOnACatch) {
    GameObject* catcher = make("Prefabs/Catcher/Catcher");
    ASSERT_TRUE(catcher);
    auto* animator = catcher->getComponent<engine::Animator>();
    ASSERT_TRUE(animator);
    const engine::Transform& rig = catcher->find("Rig")->transform();
    const engine::Transform& head = catcher->find("Rig/Body/Neck")->transform();
    // Start values beyond any expected height, so the first frame replaces both.
    float low = 10, high = -10;
    for (int i = 0; i < 60; ++i) {
        eng.frame();
        EXPECT_EQ(animator->currentStateName(), "Catch_Idle");
        // The root of the rig must stay exactly at 0 while the neck below it moves, so the bob
        // comes from the body and does not lift the whole figure.
        EXPECT_EQ(rig.localPosition().y, 0.0f) << "the feet stay on the ground";
        low = std::min(low, head.position().y);
        high = std::max(high, head.position().y);
    }
    EXPECT_GT(high - low, 0.02f) << "a gentle bob";
    EXPECT_LT(high - low, 0.15f);

    animator->play("Catch");
    float hop = 0;
    int frames = 0;
    // The limit of 60 frames ends the loop if the state never returns to idle. If play() did not
    // switch the state at once, the loop would be skipped, hop would stay 0 and the height check
    // would fail.
    while (animator->currentStateName() == "Catch" && frames < 60) {
        eng.frame();
        ++frames;
        hop = std::max(hop, rig.localPosition().y);
    }
    EXPECT_EQ(animator->currentStateName(), "Catch_Idle");
    EXPECT_GT(hop, 0.3f);
    EXPECT_LT(frames, 30) << "the hop is short";
}

// A ball let go from the hand must start clear of the catcher's invisible catch volume: a
// ball born inside it is shoved out and touches the catcher again at once.
TEST_F(ContentTest, ABallInTheCatchersHandIsClearOfItsReachInEveryPose) {
    GameObject* catcher = make("Prefabs/Catcher/Catcher");
    ASSERT_TRUE(catcher);
    const GameObject* reach = catcher->find("Rig/Reach");
    // Without a collider the overlap query could never return this object, and the test would pass
    // while proving nothing.
    ASSERT_TRUE(reach && reach->getComponent<engine::Collider>());
    GameObject* ball = make("Prefabs/Player/Balls/Ball");
    ASSERT_TRUE(ball);
    const float ballRadius = ball->getComponent<engine::SphereCollider>()->radius();
    eng.scene().destroyImmediate(*ball);
    const GameObject& hand = *catcher->getComponent<Catcher>()->handle;
    auto* animator = catcher->getComponent<engine::Animator>();
    int frames = 0;
    for (const char* state : {"Catch", "Catch_Idle"}) {
        animator->play(state);
        // The hop takes fewer than 30 frames, so 50 frames from Catch also cover the return to
        // idle.
        for (int i = 0; i < 50; ++i, ++frames) {
            eng.frame();
            // Tests a sphere of the ball's size at the hand in each frame, in place of a real ball
            // that physics would push away.
            for (engine::Collider* c :
                 engine::Physics::sphereOverlap(hand.transform().position(), ballRadius))
                EXPECT_NE(&c->gameObject(), reach) << state << " frame " << i;
        }
    }
    // Two states of 50 frames each make 100, which confirms that both loops ran to the end.
    EXPECT_EQ(frames, 100);
}

TEST_F(ContentTest, ObstacleHasElevenAnimatedBodyPartsJoinedIntoOneRagdoll) {
    GameObject* obstacle = make("Prefabs/Obstacles/Obstacle");
    ASSERT_TRUE(obstacle);
    EXPECT_TRUE(obstacle->getComponent<GlimmetObstacle>());
    EXPECT_TRUE(obstacle->getComponent<engine::Animator>());
    const auto bodies = obstacle->getComponentsInChildren<engine::RigidBody>();
    EXPECT_EQ(bodies.size(), 11u);
    float mass = 0;
    for (engine::RigidBody* b : bodies) {
        EXPECT_TRUE(b->animationDriven()) << b->gameObject().name();
        EXPECT_TRUE(b->gameObject().getComponent<engine::Collider>()) << b->gameObject().name();
        mass += b->mass();
    }
    EXPECT_GT(mass, 8.0f);
    EXPECT_LT(mass, 30.0f);
    // Every part but the pelvis hangs on exactly one joint to a part of the same body.
    const auto joints = obstacle->getComponentsInChildren<engine::Joint>();
    EXPECT_EQ(joints.size(), 10u);
    // A set of objects, so a part with two joints is counted once. Ten joints on ten different
    // objects, with none on the pelvis, leave exactly one for each of the other ten of the eleven
    // bodies.
    std::set<const GameObject*> joined;
    for (engine::Joint* j : joints) {
        ASSERT_TRUE(j->connectedBody()) << j->gameObject().name();
        // A joint tied to a body outside this obstacle would hold the ragdoll to something else in
        // the scene.
        EXPECT_TRUE(j->connectedBody()->gameObject().isDescendantOf(*obstacle));
        EXPECT_TRUE(j->gameObject().getComponent<engine::RigidBody>());
        joined.insert(&j->gameObject());
    }
    EXPECT_EQ(joined.size(), 10u);
    EXPECT_FALSE(obstacle->find("Pelvis")->getComponent<engine::Joint>());
}

}  // namespace
