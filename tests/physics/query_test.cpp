/*
 * Checks ray casts, sphere casts, sphere overlaps, batches and overlap regions against small
 * scenes whose answers can be worked out by hand. A test places colliders with the fixture's
 * helpers, runs frames where bodies must take part in a step, then asks through the static Physics
 * calls, which name no world and so depend on the one in the fixture's engine. Where a table of
 * cases has an expected object, null stands for a miss. Several tests are about timing: a change
 * written between steps has to reach the next query, unless an open batch holds it back.
 */
#include <algorithm>
#include <functional>
#include <string>

#include "physics_fixture.h"
#include "platform/core/layers.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/collision_mesh.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics.h"

using namespace engine;

namespace {

using QueryTest = PhysicsTest;

// A mesh holder whose second texture set mirrors the first in u.
class MirroredPlane : public Component, public MeshSource {
  public:
    MirroredPlane() {
        // Planes made with equal arguments come back as one shared mesh, so it is copied before
        // uv1 is changed; editing it in place would alter it for its other users.
        auto mesh = std::make_shared<CollisionMesh>(*makePlaneMesh({4, 2}, {3, 2}));
        for (glm::vec2& uv : mesh->uv1) uv.x = 1.0f - uv.x;
        mesh_ = mesh;
    }
    std::shared_ptr<const CollisionMesh> collisionMesh() const override { return mesh_; }

  private:
    std::shared_ptr<const CollisionMesh> mesh_;
};

TEST_F(QueryTest, RaycastSeesOnlyLayersInItsMaskAndSkipsTriggers) {
    GameObject& nearBox = box("Near", {0, 2, 0}, {1, 1, 1});
    nearBox.setLayer(Layers::nameToLayer("Ball"));
    GameObject& farBox = box("Far", {0, 0, 0}, {1, 1, 1});
    farBox.setLayer(Layers::nameToLayer("Environment"));
    GameObject& sensor = box("Sensor", {0, 4, 0}, {1, 1, 1});
    sensor.getComponent<BoxCollider>()->setIsTrigger(true);
    struct Case {
        uint32_t mask;
        QueryTriggers triggers;
        GameObject* expected;
        float distance;
    };
    // The ray starts at y 10, so each distance is 10 minus a top face: Near 10 - 2.5 = 7.5, Far 10
    // - 0.5 = 9.5, Sensor 10 - 4.5 = 5.5. In the first case Sensor is nearer than Near but is
    // passed over as a trigger.
    const Case cases[] = {
        {Physics::allLayers, QueryTriggers::Ignore, &nearBox, 7.5f},
        {Layers::mask({"Environment"}), QueryTriggers::Ignore, &farBox, 9.5f},
        {Layers::mask({"Ball", "Environment"}), QueryTriggers::Ignore, &nearBox, 7.5f},
        {Layers::mask({"Default"}), QueryTriggers::Collide, &sensor, 5.5f},
        {Layers::mask({"UI"}), QueryTriggers::Collide, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mask " + std::to_string(c.mask));
        const auto hit = Physics::raycast({0, 10, 0}, {0, -1, 0}, 100, c.mask, c.triggers);
        if (!c.expected) {
            EXPECT_FALSE(hit);
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(&hit->collider->gameObject(), c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit->point.y, 10.0f - c.distance, 1e-3f);
        EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
        EXPECT_EQ(hit->triangleIndex, -1);
    }
    // Near's top is 7.5 away, beyond the limit of 7. Sensor at 5.5 is within it, so the miss also
    // shows that triggers are skipped when no mode is passed.
    EXPECT_FALSE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 7.0f));
    // A ray from inside a shape passes out of it.
    const auto fromInside = Physics::raycast({0, 2, 0}, {0, -1, 0});
    ASSERT_TRUE(fromInside);
    EXPECT_EQ(&fromInside->collider->gameObject(), &farBox);
    EXPECT_NEAR(fromInside->distance, 1.5f, 1e-3f);
}

TEST_F(QueryTest, RaycastOnAMeshPlaneReportsBothTextureCoordinates) {
    // A 10 x 10 plane moved to (1, 0, 2) and stretched twice along x.
    GameObject& snow = object("Snow", {1, 0, 2});
    snow.transform().setLocalScale({2, 1, 1});
    snow.addComponent<MeshCollider>().setMesh(makePlaneMesh({10, 10}, {8, 8}));
    GameObject& mirrored = object("Mirrored", {0, -5, 0});
    mirrored.addComponent<MirroredPlane>();
    // No mesh is set here: the collider has to take its triangles from the MeshSource on the same
    // object.
    mirrored.addComponent<MeshCollider>();
    struct Case {
        glm::vec2 xz;
        GameObject* plane;
        glm::vec2 uv0, uv1;
    };
    // Snow spans x -9 to 11 and z -3 to 7, so u = (x + 9) / 20 and v = (z + 3) / 10: x -8.5 gives
    // 0.5 / 20 = 0.025. Mirrored spans x -2 to 2 and z -1 to 1, so x 1.9 gives 3.9 / 4 = 0.975 in
    // the first set and 1 - 0.975 = 0.025 in the second.
    const Case cases[] = {
        {{1, 2}, &snow, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {{-8.5f, -2.5f}, &snow, {0.025f, 0.05f}, {0.025f, 0.05f}},
        {{10.9f, 6.9f}, &snow, {0.995f, 0.99f}, {0.995f, 0.99f}},
        {{6.0f, 4.5f}, &snow, {0.75f, 0.75f}, {0.75f, 0.75f}},
        {{1.9f, 0}, &mirrored, {0.975f, 0.5f}, {0.025f, 0.5f}},
        {{0.5f, -0.25f}, &mirrored, {0.625f, 0.375f}, {0.375f, 0.375f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.xz.x) + ", " + std::to_string(c.xz.y));
        // The mirrored plane lies under the snow: cast from between the two.
        const float start = c.plane == &mirrored ? -1.0f : 3.0f;
        const auto hit = Physics::raycast({c.xz.x, start, c.xz.y}, {0, -1, 0});
        ASSERT_TRUE(hit);
        EXPECT_EQ(&hit->collider->gameObject(), c.plane);
        EXPECT_GE(hit->triangleIndex, 0);
        EXPECT_NEAR(hit->textureCoord.x, c.uv0.x, 1e-4f);
        EXPECT_NEAR(hit->textureCoord.y, c.uv0.y, 1e-4f);
        // Snow's two sets are equal, so only the Mirrored cases would reveal the first set being
        // returned twice.
        EXPECT_NEAR(hit->textureCoord2.x, c.uv1.x, 1e-4f);
        EXPECT_NEAR(hit->textureCoord2.y, c.uv1.y, 1e-4f);
        EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
    }
    // Mesh colliders are hit from the front only.
    EXPECT_FALSE(Physics::raycast({1, -1, 2}, {0, 1, 0}, 5.0f));
}

TEST_F(QueryTest, SphereOverlapAndSphereCastFindWhatAPathWouldTouch) {
    GameObject& wall = object("Wall", {5, 0.8f, 0});
    wall.addComponent<SphereCollider>().setRadius(0.5f);
    wall.setLayer(Layers::nameToLayer("Environment"));
    box("Post", {0, 0, 3}, {1, 1, 1});
    GameObject& b = ball("Ball", {0, 0, -3});
    b.getComponent<RigidBody>()->setIsKinematic(true);
    steps(1);
    // A thin ray passes under the round wall; a ball of radius 0.5 meets it once the centres
    // are 1 apart: at x 4.4, touching at (4.7, 0.4).
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {1, 0, 0}, 10));
    const auto hit = Physics::sphereCast({0, 0, 0}, 0.5f, {1, 0, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->gameObject(), &wall);
    EXPECT_NEAR(hit->distance, 4.4f, 0.01f);
    EXPECT_NEAR(hit->point.x, 4.7f, 0.01f);
    EXPECT_NEAR(hit->point.y, 0.4f, 0.01f);
    EXPECT_NEAR(hit->normal.x, -0.6f, 0.01f);
    EXPECT_FALSE(Physics::sphereCast({0, 0, 0}, 0.5f, {1, 0, 0}, 10, Layers::mask({"Default"})));
    EXPECT_FALSE(Physics::sphereCast({0, 0, 0}, 0.5f, {1, 0, 0}, 3.5f));

    const auto around = [&](float radius, uint32_t mask) {
        std::vector<std::string> names;
        for (Collider* c : Physics::sphereOverlap({0, 0, 0}, radius, mask))
            names.push_back(c->gameObject().name());
        std::sort(names.begin(), names.end());
        return names;
    };
    // The nearest points lie at 3 - 0.5 = 2.5 for Post, 3 - 0.25 = 2.75 for Ball and sqrt(5 * 5 +
    // 0.8 * 0.8) - 0.5, about 4.56, for Wall. Radius 1 therefore finds nothing, 2.9 the first two
    // and 4.6 all three.
    EXPECT_EQ(around(1.0f, Physics::allLayers), std::vector<std::string>{});
    EXPECT_EQ(around(2.9f, Physics::allLayers), (std::vector<std::string>{"Ball", "Post"}));
    EXPECT_EQ(around(4.6f, Physics::allLayers), (std::vector<std::string>{"Ball", "Post", "Wall"}));
    EXPECT_EQ(around(4.6f, Layers::mask({"Environment"})), std::vector<std::string>{"Wall"});
}

// A body is looked into only for the parts on the masked layers; the others let queries pass.
TEST_F(QueryTest, ABodyAnswersByThePartsOnTheMaskedLayers) {
    // Rig carries the body but no collider; Top and Middle become its parts by being parented to
    // it. It sits at the origin, so their local and world positions agree.
    GameObject& rig = object("Rig", {0, 0, 0});
    rig.addComponent<RigidBody>().setIsKinematic(true);
    GameObject& top = box("Top", {0, 3, 0}, {1, 1, 1});
    top.setParent(&rig, true);
    top.setLayer(Layers::nameToLayer("Ball"));
    GameObject& middle = box("Middle", {0, 1, 0}, {1, 1, 1});
    middle.setParent(&rig, true);
    middle.setLayer(Layers::nameToLayer("Environment"));
    GameObject& ground = box("Ground", {0, -2, 0}, {1, 1, 1});
    steps(1);
    struct Case {
        uint32_t mask;
        GameObject* expected;
        float distance;
    };
    const Case cases[] = {
        {Layers::mask({"Ball"}), &top, 6.5f},
        {Layers::mask({"Environment"}), &middle, 8.5f},
        {Layers::mask({"Default"}), &ground, 11.5f},
        {Layers::mask({"UI"}), nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mask " + std::to_string(c.mask));
        const auto ray = Physics::raycast({0, 10, 0}, {0, -1, 0}, 100, c.mask);
        const auto sweep = Physics::sphereCast({0, 10, 0}, 0.1f, {0, -1, 0}, 100, c.mask);
        // This sphere covers y -2 to 4 and touches all three boxes, so only the mask can bring the
        // result down to one.
        const std::vector<Collider*> around = Physics::sphereOverlap({0, 1, 0}, 3.0f, c.mask);
        if (!c.expected) {
            EXPECT_FALSE(ray);
            EXPECT_FALSE(sweep);
            EXPECT_TRUE(around.empty());
            continue;
        }
        ASSERT_TRUE(ray && sweep);
        EXPECT_EQ(&ray->collider->gameObject(), c.expected);
        EXPECT_NEAR(ray->distance, c.distance, 1e-3f);
        EXPECT_EQ(&sweep->collider->gameObject(), c.expected);
        ASSERT_EQ(around.size(), 1u);
        EXPECT_EQ(&around[0]->gameObject(), c.expected);
    }
}

TEST_F(QueryTest, QueriesSeeTransformsWrittenSinceTheLastStep) {
    GameObject& crate = box("Crate", {0, 0, 0}, {1, 1, 1});
    steps(1);
    // No step runs between this write and the ray. With the pose from the last step the top would
    // be at 0.5 and the distance 9.5 instead of 6.5.
    crate.transform().setPosition({0, 3, 0});
    const auto hit = Physics::raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 6.5f, 1e-3f);
}

// Between steps the world takes in only what changed; every kind of change must still arrive:
// moves from above, a new size, a part moved inside its body, a new parent.
TEST_F(QueryTest, EveryKindOfChangeBetweenStepsReachesTheQueries) {
    // Rig has no body; the body is on Cart below it. Moving Rig changes where Cart is in the world
    // without a write to Cart's own transform, and the queries must still notice.
    GameObject& rig = object("Rig", {0, 0, 0});
    GameObject& cart = object("Cart", {0, 0, 0}, &rig);
    cart.addComponent<BoxCollider>().setSize({1, 1, 1});
    cart.addComponent<RigidBody>().setIsKinematic(true);
    GameObject& lid = object("Lid", {0, 1, 0}, &cart);
    auto& lidBox = lid.addComponent<BoxCollider>();
    lidBox.setSize({1, 0.2f, 1});
    GameObject& post = box("Post", {5, 0, 0}, {1, 1, 1});
    steps(1);
    const auto topAt = [](float x) {
        const auto hit = Physics::raycast({x, 10, 0}, {0, -1, 0});
        return hit ? 10.0f - hit->distance : -1.0f;
    };
    struct Case {
        const char* change;
        std::function<void()> apply;
        float x, top;
    };
    // The cases build on one another, so their order matters. Post goes to y 2 (top 2.5), then
    // grows to height 3 (2 + 1.5 = 3.5). Rig at 1 lifts Lid to 2, top 2.1, or 2.5 once Lid is 1
    // high; local y 2 then gives 1 + 2 + 0.5 = 3.5. Under Cart, Post keeps its local y 2, so its
    // centre is at 3 and its top at 4.5; Rig at 2 makes that 5.5, and without a parent it is 3.5
    // again.
    const Case cases[] = {
        {"static collider moved",
         [&] {
             post.transform().setPosition({5, 2, 0});
         },
         5, 2.5f},
        {"static collider resized",
         [&] {
             post.getComponent<BoxCollider>()->setSize({1, 3, 1});
         },
         5, 3.5f},
        {"body moved from above",
         [&] {
             rig.transform().setPosition({0, 1, 0});
         },
         0, 2.1f},
        {"part resized",
         [&] {
             lidBox.setSize({1, 1, 1});
         },
         0, 2.5f},
        {"part moved inside its body",
         [&] {
             lid.transform().setLocalPosition({0, 2, 0});
         },
         0, 3.5f},
        {"static collider given to the body", [&] { post.setParent(&cart, false); }, 5, 4.5f},
        {"new part moved with its body",
         [&] {
             rig.transform().setPosition({0, 2, 0});
         },
         5, 5.5f},
        {"part taken out again", [&] { post.setParent(nullptr, false); }, 5, 3.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply();
        // Asked before the step, when the query itself must take in the change, and again after
        // it, since the step must neither lose the change nor apply it twice.
        EXPECT_NEAR(topAt(c.x), c.top, 1e-3f);
        steps(1);
        EXPECT_NEAR(topAt(c.x), c.top, 1e-3f) << "after the next step";
    }
}

// Grounds of one size share one triangle tree; each keeps its own placement and scale, and
// one going away leaves the other whole.
TEST_F(QueryTest, PlanesOfOneSizeShareTheirTrianglesAndKeepTheirOwnPlacement) {
    EXPECT_EQ(makePlaneMesh({8, 14}, {16, 28}), makePlaneMesh({8, 14}, {16, 28}));
    EXPECT_NE(makePlaneMesh({8, 14}, {16, 28}), makePlaneMesh({8, 14}, {16, 27}));
    GameObject& near = object("Near", {0, 0, 0});
    near.addComponent<MeshCollider>().setMesh(makePlaneMesh({2, 2}, {2, 2}));
    GameObject& far = object("Far", {10, -1, 0});
    // Stretched three times, the plane of width 2 spans x 7 to 13, while Near spans -1 to 1; the
    // probe at x 1.5 falls in the gap.
    far.transform().setLocalScale({3, 1, 1});
    far.addComponent<MeshCollider>().setMesh(makePlaneMesh({2, 2}, {2, 2}));
    const auto groundAt = [](float x) -> const GameObject* {
        const auto hit = Physics::raycast({x, 5, 0}, {0, -1, 0});
        return hit ? &hit->collider->gameObject() : nullptr;
    };
    EXPECT_EQ(groundAt(0.9f), &near);
    EXPECT_EQ(groundAt(12.9f), &far) << "the scaled one reaches three times as far";
    EXPECT_EQ(groundAt(1.5f), nullptr);
    // Both colliders were given the same mesh, so removing Near must not take the triangles away
    // from Far.
    scene().destroy(near);
    steps(1);
    EXPECT_EQ(groundAt(0.9f), nullptr);
    EXPECT_EQ(groundAt(7.1f), &far);
}

TEST_F(QueryTest, ABatchSyncsOnceAndSeesLaterMovesAfterItEnds) {
    GameObject& crate = box("Crate", {0, 0, 0}, {1, 1, 1});
    steps(1);
    // The probe reaches 0.2 around the origin: inside the crate when that is at y 0, well clear of
    // it at y 5, where the crate's underside is at 4.5.
    const auto found = [] { return !Physics::sphereOverlap({0, 0, 0}, 0.2f).empty(); };
    {
        const Physics::QueryBatch batch;
        crate.transform().setPosition({0, 5, 0});  // before the batch's first query: seen
        EXPECT_FALSE(found());
        // The crate is back at the origin in the scene, but the batch has already synced, so
        // found() goes on answering for y 5.
        crate.transform().setPosition({0, 0, 0});
        {
            const Physics::QueryBatch inner;
            EXPECT_FALSE(found()) << "inside a batch the world stays as first synced";
        }
        EXPECT_FALSE(found()) << "the outer batch still holds";
    }
    EXPECT_TRUE(found());
    // Unbatched queries sync each time again; a step inside a batch syncs too.
    crate.transform().setPosition({0, 5, 0});
    EXPECT_FALSE(found());
    {
        const Physics::QueryBatch batch;
        EXPECT_FALSE(found());
        crate.transform().setPosition({0, 0, 0});
        steps(1);
        EXPECT_TRUE(found());
    }
}

TEST_F(QueryTest, AnOverlapRegionAnswersAsTheWholeWorldDoes) {
    // Every kind of shape the broad phase holds: standing boxes, spheres, capsules and meshes,
    // a trigger, a body of two parts, and a moving ball whose broad-phase bounds run ahead.
    GameObject& crate = box("Crate", {1, 0, 1}, {1, 2, 1});
    crate.transform().setLocalEulerAngles({0, 30, 10});
    GameObject& rock = object("Rock", {-1.5f, 0.2f, 2});
    rock.addComponent<SphereCollider>().setRadius(0.7f);
    rock.setLayer(Layers::nameToLayer("Environment"));
    GameObject& post = object("Post", {0.3f, 0, 3.5f});
    auto& capsule = post.addComponent<CapsuleCollider>();
    capsule.setRadius(0.3f);
    capsule.setHeight(2.0f);
    GameObject& ground = object("Ground", {0, -0.5f, 1});
    ground.addComponent<MeshCollider>().setMesh(makePlaneMesh({6, 6}, {2, 2}));
    box("Sensor", {1.2f, 0.3f, 1.2f}, {1, 1, 1}).getComponent<BoxCollider>()->setIsTrigger(true);
    GameObject& body = object("Body", {-1, 0.5f, 4.5f});
    body.addComponent<RigidBody>().setIsKinematic(true);
    object("Arm", {0.4f, 0, 0}, &body).addComponent<BoxCollider>().setSize({0.8f, 0.2f, 0.2f});
    object("Head", {0, 0.5f, 0}, &body).addComponent<SphereCollider>().setRadius(0.3f);
    GameObject& rolling = ball("Rolling", {2, 1.5f, 0});
    rolling.getComponent<RigidBody>()->setUseGravity(false);
    rolling.getComponent<RigidBody>()->setVelocity({3, 0, 1});
    steps(2);

    struct Filter {
        uint32_t mask;
        QueryTriggers triggers;
    };
    const Filter filters[] = {{Physics::allLayers, QueryTriggers::Ignore},
                              {Physics::allLayers, QueryTriggers::Collide},
                              {Layers::mask({"Environment"}), QueryTriggers::Ignore}};
    const Physics::QueryBatch batch;
    int touching = 0;
    for (const Filter& f : filters) {
        const Physics::OverlapRegion region({-3, -1, -1}, {3, 2, 5}, f.mask, f.triggers);
        // A region that gathered nothing would still agree on every miss, so this keeps the
        // comparison from passing emptily.
        EXPECT_GT(region.gathered(), 0u);
        // Spheres inside the region, on its edges and reaching out of it.
        for (float radius : {0.05f, 0.3f, 0.9f})
            for (float x = -3.5f; x <= 3.5f; x += 0.5f)
                for (float y = -1.5f; y <= 2.5f; y += 0.5f)
                    for (float z = -1.5f; z <= 5.5f; z += 0.5f) {
                        // Steps of 0.5 are exact in binary, so the loops reach their end values:
                        // 15 x 9 x 15 points times 3 radii make 6075 spheres per filter.
                        const glm::vec3 p{x, y, z};
                        const auto expected = Physics::sphereOverlap(p, radius, f.mask, f.triggers);
                        // The vectors are compared element by element, so the colliders must come
                        // in the same order too, not just be the same set.
                        ASSERT_EQ(region.sphereOverlap(p, radius), expected)
                            << "at " << x << " " << y << " " << z << " r " << radius;
                        touching += expected.size() > 1;
                    }
    }
    EXPECT_GT(touching, 0) << "some spheres touch more than one collider";
    // A region where nothing is gathers nothing and finds nothing.
    const Physics::OverlapRegion empty({20, 20, 20}, {22, 22, 22});
    EXPECT_EQ(empty.gathered(), 0u);
    EXPECT_TRUE(empty.sphereOverlap({21, 21, 21}, 0.5f).empty());
}

TEST_F(QueryTest, DebugLinesDrawShapesWhenAsked) {
    box("Crate", {0, 0, 0}, {1, 1, 1});
    const auto& lines = world->debugLines();
    ASSERT_GE(lines.size(), 12u);
    for (const DebugLine& l : lines) {
        // The crate's corners are sqrt(3) / 2, about 0.87, from the origin, so a limit of 1 leaves
        // a little room but still catches lines drawn at a wrong place or scale.
        EXPECT_LE(glm::length(l.from), 1.0f);
        EXPECT_LE(glm::length(l.to), 1.0f);
    }
}

}  // namespace
