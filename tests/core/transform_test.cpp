/*
 * Checks how transforms turn Euler angles, parents, scales and moves into world placements. The
 * first two tests work on the angle and quaternion conversions alone; most of the others build
 * small object trees in an Engine and read world values after each write. Two tests also follow
 * the counters that tell readers a placement has moved: a transform's own version and the world
 * stamp, which has to change for descendants as well. Expected values are either written out by
 * hand or composed afresh from the local matrices, so a stale remembered placement shows up as a
 * mismatch.
 */
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/epsilon.hpp>

#include "platform/core/engine.h"

using engine::Engine;
using engine::GameObject;

namespace {

// Compares each component by absolute difference, so eps does not grow with the size of the
// values. EXPECT lets the test go on, and one call can report up to three components.
void expectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(TransformTest, EulerAnglesApplyZThenXThenY) {
    struct Case {
        glm::vec3 euler;
        glm::vec3 forward;  // where +z ends up
        glm::vec3 up;       // where +y ends up
    };
    // The last row is the one that fixes the order. Pitch takes +z to -y, and the heading about y
    // leaves it there; +y goes to +z by pitch and then to +x by heading. With the heading first,
    // +z would end at +x instead of -y.
    const Case cases[] = {
        {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},    // heading right
        {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},   // pitch down
        {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},   // roll
        {{90, 90, 0}, {0, -1, 0}, {1, 0, 0}},  // pitch first, then heading
    };
    for (const Case& c : cases) {
        // Two axes are checked because one leaves a turn about itself unseen: the roll row keeps
        // +z where it was and shows only in +y.
        const glm::quat q = engine::quatFromEuler(c.euler);
        expectNear(q * glm::vec3(0, 0, 1), c.forward);
        expectNear(q * glm::vec3(0, 1, 0), c.up);
    }
}

TEST(TransformTest, EulerAnglesReadBackInZeroTo360) {
    const glm::vec3 cases[] = {{10, 20, 30}, {-10, -20, -30}, {45, 270, 0}, {0, 359, 1}};
    for (const glm::vec3& e : cases) {
        // The angles read back need not equal those given, since -10 has to come back in the range
        // from 0 up to but not including 360. The rotations are therefore compared instead of the
        // angles.
        const glm::vec3 back = engine::eulerFromQuat(engine::quatFromEuler(e));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // q and -q are the same rotation, hence the absolute value of the dot product. An angle of
        // -10 read back as 350 is halved to 175 instead of -5, which flips the sign.
        const glm::quat a = engine::quatFromEuler(e), b = engine::quatFromEuler(back);
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(TransformTest, WorldPlacementThroughParentsAndReparenting) {
    Engine engine;
    GameObject& parent = engine.scene().createObject("P");
    parent.transform().setLocalPosition({10, 0, 0});
    parent.transform().setLocalEulerAngles({0, 90, 0});
    parent.transform().setLocalScale(glm::vec3(2));
    GameObject& child = engine.scene().createObject("C", &parent);
    child.transform().setLocalPosition({0, 0, 1});
    // The child's local +z offset of 1 is doubled by the parent's scale, turned to +x by its
    // heading and added to 10, giving 12.
    expectNear(child.transform().position(), {12, 0, 0});
    expectNear(child.transform().forward(), {1, 0, 0});

    child.transform().setPosition({0, 5, 0});
    expectNear(child.transform().position(), {0, 5, 0});

    // Keeping the world placement across a re-parent.
    child.setParent(nullptr, true);
    expectNear(child.transform().position(), {0, 5, 0});
    // The child's own scale was 1 and the 2 came from the parent; with no parent left, the local
    // scale has to carry it.
    expectNear(child.transform().localScale(), glm::vec3(2));
    expectNear(child.transform().forward(), {1, 0, 0});
    // Keeping the local placement instead.
    child.setParent(&parent, false);
    // The local value is the one held as a root. Under the parent its 5 is doubled to 10 and the
    // parent's x of 10 is added; the heading about y does not move it.
    expectNear(child.transform().localPosition(), {0, 5, 0});
    expectNear(child.transform().position(), {10, 10, 0});
}

// World placements are remembered between reads; any move above, or a new parent, must show
// in the very next read of every descendant.
TEST(TransformTest, RememberedWorldPlacementFollowsEveryChangeAbove) {
    Engine engine;
    GameObject& top = engine.scene().createObject("Top");
    GameObject& mid = engine.scene().createObject("Mid", &top);
    GameObject& leaf = engine.scene().createObject("Leaf", &mid);
    GameObject& other = engine.scene().createObject("Other");
    leaf.transform().setLocalPosition({0, 0, 1});
    other.transform().setLocalPosition({0, 3, 0});
    const auto& t = leaf.transform();
    // The changes run in order and build on each other. Leaf's world position goes from (0,0,1) to
    // (5,0,1), (6,0,0), (7,0,0), then under Other to (0,3,1) and (1,1,2), and back to (0,0,1) as a
    // root.
    const std::function<void()> changes[] = {
        [&] {
            top.transform().setLocalPosition({5, 0, 0});
        },
        [&] {
            top.transform().setLocalEulerAngles({0, 90, 0});
        },
        [&] { mid.transform().setLocalScale(glm::vec3(2)); },
        [&] { leaf.setParent(&other, false); },
        [&] {
            other.transform().setPosition({1, 1, 1});
        },
        [&] { leaf.setParent(nullptr, false); },
    };
    for (const auto& change : changes) {
        // Read (and remember) first, then change, then compare with a fresh composition.
        (void)t.position();
        (void)t.rotation();
        (void)t.localToWorldMatrix();
        (void)t.inverseTransformPoint({1, 2, 3});
        (void)t.worldPlacement();
        // Taken after the reads, so that the increase checked below comes from the change and not
        // from filling in the remembered values.
        const uint64_t stamp = t.worldStamp();
        change();
        EXPECT_GT(t.worldStamp(), stamp);
        // Walks from leaf to root, multiplying each parent's matrix on the left, using only local
        // matrices so that no remembered world value can enter the expected result.
        glm::mat4 expected = t.localMatrix();
        for (const GameObject* p = leaf.parent(); p; p = p->parent())
            expected = p->transform().localMatrix() * expected;
        expectNear(t.position(), glm::vec3(expected[3]));
        // Column 2 is the local z axis with the scale still in it, so it is normalized to compare
        // with a direction; column 3 is the translation.
        expectNear(t.forward(), glm::normalize(glm::vec3(expected[2])));
        expectNear(glm::vec3(t.localToWorldMatrix()[0]), glm::vec3(expected[0]));
        expectNear(t.inverseTransformPoint({1, 2, 3}),
                   glm::vec3(glm::inverse(expected) * glm::vec4(1, 2, 3, 1)));
        // The placement with the scale kept apart (uniform scales here: the same picture).
        const engine::WorldPlacement& placed = t.worldPlacement();
        expectNear(placed.position, glm::vec3(expected[3]));
        expectNear(placed.rotation * glm::vec3(0, 0, 1), glm::normalize(glm::vec3(expected[2])));
        expectNear(placed.scale, t.lossyScale());
    }
    // A move anywhere else leaves the stamp (and the remembered placement) as it is.
    const uint64_t stamp = t.worldStamp();
    // The last change left Leaf without a parent, so neither Top nor Other is above it any longer.
    top.transform().setLocalPosition({9, 0, 0});
    other.transform().setLocalPosition({0, 4, 0});
    EXPECT_EQ(t.worldStamp(), stamp);
}

TEST(TransformTest, WritingTheHeldValueIsNoChange) {
    Engine engine;
    GameObject& parent = engine.scene().createObject("P");
    GameObject& child = engine.scene().createObject("C", &parent);
    engine::Transform& t = parent.transform();
    t.setLocalPosition({1, 2, 3});
    t.setLocalEulerAngles({10, 20, 30});
    t.setLocalScale({2, 2, 2});
    struct Case {
        const char* what;
        std::function<void()> write;
        bool changes;
    };
    // Order matters: each write is judged against the value left by the one before. "back to zero"
    // counts as a change only because negative zero was written just before it, and an ordinary
    // float comparison would call the two equal.
    const Case cases[] = {
        {"same position", [&] { t.setLocalPosition(t.localPosition()); }, false},
        {"same rotation", [&] { t.setLocalRotation(t.localRotation()); }, false},
        {"same angles",
         [&] {
             t.setLocalEulerAngles({10, 20, 30});
         },
         false},
        {"same scale",
         [&] {
             t.setLocalScale({2, 2, 2});
         },
         false},
        {"new position",
         [&] {
             t.setLocalPosition({0.0f, 2, 4});
         },
         true},
        // Bit for bit: the other zero is a write.
        {"negative zero",
         [&] {
             t.setLocalPosition({-0.0f, 2, 4});
         },
         true},
        {"back to zero",
         [&] {
             t.setLocalPosition({0.0f, 2, 4});
         },
         true},
        {"new scale",
         [&] {
             t.setLocalScale({2, 3, 2});
         },
         true},
    };
    for (const Case& c : cases) {
        const uint32_t version = t.version();
        // The child is never written to here, so its stamp shows whether a write to the parent is
        // passed down, or rightly held back.
        const uint64_t below = child.transform().worldStamp();
        c.write();
        EXPECT_EQ(t.version() != version, c.changes) << c.what;
        EXPECT_EQ(child.transform().worldStamp() != below, c.changes) << c.what;
    }
}

TEST(TransformTest, LookAtPointsForwardAtTheTarget) {
    Engine engine;
    GameObject& go = engine.scene().createObject("A");
    go.transform().setPosition({1, 0, 1});
    go.transform().lookAt({1, 0, 5});
    expectNear(go.transform().forward(), {0, 0, 1});
    // lookAt takes a point in the world, not a direction: from (1,0,1) this target lies 4 units
    // along -x.
    go.transform().lookAt({-3, 0, 1});
    expectNear(go.transform().forward(), {-1, 0, 0});
    expectNear(go.transform().up(), {0, 1, 0});
}

TEST(TransformTest, VectorEqualityUsesSquaredDistance) {
    // The offsets of about 9e-6 and 1e-4 square to about 8e-11 and 1e-8, so the limit on the
    // squared distance has to lie between those.
    EXPECT_TRUE(engine::approxEqual({1, 2, 3}, {1, 2, 3.000009f}));
    EXPECT_FALSE(engine::approxEqual({1, 2, 3}, {1, 2, 3.0001f}));
}

}  // namespace
