#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "physics_fixture.h"
#include "platform/core/layers.h"
#include "platform/physics/collision_mesh.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics.h"
#include "platform/task/background.h"

using namespace engine;

namespace {

using MeshTreeTest = PhysicsTest;

// A ground of 8 x 14 in 16 x 28 cells with bumps, so that its triangle tree has work to do.
std::shared_ptr<const CollisionMesh> bumpyGround() {
    auto mesh = std::make_shared<CollisionMesh>(*makePlaneMesh({8, 14}, {16, 28}));
    for (glm::vec3& p : mesh->positions) p.y = 0.3f * std::sin(p.x * 1.7f) * std::cos(p.z * 0.9f);
    return mesh;
}

// Hands a collider on its object its mesh (taken when the collider's shape is made).
class GroundSource : public Component, public MeshSource {
  public:
    std::shared_ptr<const CollisionMesh> mesh;
    std::shared_ptr<const CollisionMesh> collisionMesh() const override { return mesh; }
};

TEST_F(MeshTreeTest, ATreeBuiltAheadAnswersRaysLikeOneBuiltWhenNeeded) {
    const auto mesh = bumpyGround();
    // The same triangles twice: given to one collider (built ahead) and, as another mesh, taken
    // by the other from its object when its shape is made (built there).
    GameObject& ahead = object("Ahead", {0, 0, 0});
    ahead.setLayer(Layers::nameToLayer("Environment"));
    ahead.addComponent<MeshCollider>().setMesh(mesh);
    GameObject& onDemand = object("OnDemand", {0, 0, 0});
    onDemand.addComponent<GroundSource>().mesh = std::make_shared<CollisionMesh>(*mesh);
    onDemand.addComponent<MeshCollider>();
    steps(1);
    int hits = 0;
    for (float x = -3.9f; x < 4.0f; x += 0.61f)
        for (float z = -6.9f; z < 7.0f; z += 0.53f) {
            SCOPED_TRACE("at " + std::to_string(x) + ", " + std::to_string(z));
            const auto a =
                Physics::raycast({x, 2, z}, {0, -1, 0}, 10, Layers::mask({"Environment"}));
            const auto b = Physics::raycast({x, 2, z}, {0, -1, 0}, 10, Layers::mask({"Default"}));
            ASSERT_TRUE(a && b);
            EXPECT_EQ(&a->collider->gameObject(), &ahead);
            EXPECT_EQ(&b->collider->gameObject(), &onDemand);
            EXPECT_EQ(a->triangleIndex, b->triangleIndex);
            EXPECT_FLOAT_EQ(a->distance, b->distance);
            EXPECT_FLOAT_EQ(a->textureCoord.x, b->textureCoord.x);
            EXPECT_FLOAT_EQ(a->textureCoord.y, b->textureCoord.y);
            ++hits;
        }
    EXPECT_GT(hits, 300);
}

TEST_F(MeshTreeTest, AColliderWhoseTreeNoWorkerHasBuiltYetGetsItInItsFirstStep) {
    // Every worker held, with more work queued behind them: the tree's job waits its turn.
    std::atomic<bool> release{false};
    std::vector<std::shared_ptr<BackgroundJob>> holders;
    for (int i = 0; i < 8; ++i)
        holders.push_back(runInBackground([&release] {
            while (!release.load()) release.wait(false);
        }));
    GameObject& ground = object("Ground", {0, 0, 0});
    ground.addComponent<MeshCollider>().setMesh(bumpyGround());
    steps(1);
    const auto hit = Physics::raycast({0.3f, 2, 0.4f}, {0, -1, 0});
    release = true;
    release.notify_all();
    for (const auto& job : holders) job->wait();
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->gameObject(), &ground);
    EXPECT_GE(hit->triangleIndex, 0);
}

}  // namespace
