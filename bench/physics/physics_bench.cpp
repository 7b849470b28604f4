// Cost of one physics step for a stage-sized scene: ragdolls of 11 parts standing on props
// (posed, so kinematic), or collapsing and settling again and again; 30 props; a snow ground;
// one ball in flight. Run with 5, 10 and 50 ragdolls to show how it grows.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/pose_driver.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"

using namespace engine;

namespace {

// Length of a physics step in seconds, given both to the engine's configuration and to each
// physicsStep call, so the two agree.
constexpr float kStep = 0.02f;

// Switch between a posed and a falling ragdoll. It sits on the ragdoll's root, above the parts
// marked as animation driven, and BM_CollapsingRagdolls flips posing to let them drop or to take
// hold of them again.
class Driver : public Component, public PoseDriver {
  public:
    bool posing = true;
    bool posesHierarchy() const override { return posing; }
};

// A body and the place it was built at, relative to its parent. No rotation is stored because
// parts are built unrotated.
struct Part {
    GameObject* object;
    glm::vec3 localPosition;
};

// Handles to one ragdoll. The scene owns the objects, so these raw pointers hold only while the
// Stage's engine lives. The spine is kept apart because the benchmarks sway it.
struct Ragdoll {
    Driver* driver;
    std::vector<Part> parts;
    GameObject* spine;

    // Puts each part back at its built position with the identity rotation (w comes first). It
    // leaves the driver alone, so the caller sets posing to true as well.
    void restore() {
        for (const Part& p : parts) {
            p.object->transform().setLocalPosition(p.localPosition);
            p.object->transform().setLocalRotation(glm::quat(1, 0, 0, 0));
        }
    }
};

// Makes one body below parent and records it for restore(). A part created without this function
// would be missed when the ragdoll is put back. The position is relative to the parent.
GameObject& part(Scene& scene, Ragdoll& r, const char* name, GameObject& parent,
                 const glm::vec3& at, float mass) {
    GameObject& go = scene.createObject(name, &parent);
    go.transform().setLocalPosition(at);
    RigidBody& rb = go.addComponent<RigidBody>();
    rb.setMass(mass);
    rb.setAnimationDriven(true);
    r.parts.push_back({&go, at});
    return go;
}

// Direction picks the capsule's long axis: the arms pass 0 and are offset along x, the spine and
// legs pass 1 and are offset along y.
CapsuleCollider& capsule(GameObject& go, float radius, float height, int direction,
                         const glm::vec3& center) {
    auto& c = go.addComponent<CapsuleCollider>();
    c.setRadius(radius);
    c.setHeight(height);
    c.setDirection(direction);
    c.setCenter(center);
    return c;
}

// Ties go to the body of another part. That part has to come from part() first, since its
// RigidBody is looked up here; the ragdoll's root has none, which is why the hips get no joint.
template <class J>
J& joint(GameObject& go, GameObject& to, const glm::vec3& axis) {
    J& j = go.addComponent<J>();
    j.setConnectedBody(to.getComponent<RigidBody>());
    j.setAxis(axis);
    return j;
}

// Hips, spine, head, upper and lower arms and legs: 11 bodies, 10 joints.
Ragdoll makeRagdoll(Scene& scene, const glm::vec3& feet) {
    Ragdoll r;
    GameObject& root = scene.createObject("Obstacle");
    // The root stands at foot level and the offsets below add up from it: hips at 0.95, thigh at
    // 0.95 - 0.12 = 0.83, shin at 0.83 - 0.44 = 0.39.
    root.transform().setPosition(feet);
    r.driver = &root.addComponent<Driver>();
    GameObject& hips = part(scene, r, "Hips", root, {0, 0.95f, 0}, 3);
    hips.addComponent<BoxCollider>().setSize({0.35f, 0.2f, 0.2f});
    GameObject& spine = part(scene, r, "Spine", hips, {0, 0.15f, 0}, 3);
    capsule(spine, 0.13f, 0.45f, 1, {0, 0.25f, 0});
    joint<CharacterJoint>(spine, hips, {0, 1, 0}).setLimits(20, 20, 10);
    r.spine = &spine;
    GameObject& head = part(scene, r, "Head", spine, {0, 0.55f, 0}, 1);
    auto& skull = head.addComponent<SphereCollider>();
    skull.setRadius(0.12f);
    skull.setCenter({0, 0.12f, 0});
    joint<CharacterJoint>(head, spine, {0, 1, 0});
    // Side mirrors the limbs by flipping the x offsets. Each pass adds four bodies and four
    // joints, which with hips, spine and head gives 3 + 2 * 4 = 11 bodies and 2 + 2 * 4 = 10
    // joints.
    for (float side : {-1.0f, 1.0f}) {
        GameObject& upper = part(scene, r, "UpperArm", spine, {0.2f * side, 0.42f, 0}, 0.6f);
        capsule(upper, 0.05f, 0.3f, 0, {0.15f * side, 0, 0});
        joint<CharacterJoint>(upper, spine, {side, 0, 0}).setLimits(70, 70, 30);
        GameObject& fore = part(scene, r, "ForeArm", upper, {0.32f * side, 0, 0}, 0.4f);
        capsule(fore, 0.045f, 0.28f, 0, {0.14f * side, 0, 0});
        joint<HingeJoint>(fore, upper, {0, 1, 0}).setLimits(true, -90, 0);
        GameObject& thigh = part(scene, r, "Thigh", hips, {0.1f * side, -0.12f, 0}, 1.5f);
        capsule(thigh, 0.07f, 0.42f, 1, {0, -0.21f, 0});
        joint<CharacterJoint>(thigh, hips, {0, -1, 0}).setLimits(40, 20, 10);
        GameObject& shin = part(scene, r, "Shin", thigh, {0, -0.44f, 0}, 1);
        capsule(shin, 0.06f, 0.38f, 1, {0, -0.19f, 0});
        joint<HingeJoint>(shin, thigh, {1, 0, 0}).setLimits(true, 0, 120);
    }
    return r;
}

// Owns the engine and the whole scene of one benchmark run. The other members point into what the
// engine owns, so they must not be used after it is gone.
struct Stage {
    std::unique_ptr<Engine> engine;
    PhysicsWorld* world = nullptr;
    std::vector<Ragdoll> ragdolls;
    RigidBody* ball = nullptr;

    explicit Stage(int ragdollCount) {
        setLogThreshold(LogLevel::Error);
        engine = std::make_unique<Engine>(EngineConfig{true, kStep, 0.1f});
        world = static_cast<PhysicsWorld*>(&engine->addModule(std::make_unique<PhysicsWorld>()));
        Scene& scene = engine->scene();
        GameObject& snow = scene.createObject("Snow");
        snow.addComponent<MeshCollider>().setMesh(makePlaneMesh({60, 60}, {30, 30}));
        // Props: 20 static blocks in two rows, 10 floating crates with bodies (gravity off).
        for (int i = 0; i < 30; ++i) {
            // For example i = 20 gives column 20 % 15 = 5, so z = 2 * 5 - 14 = -4, x = 4 and y =
            // 0.5 + 1.5 = 2, and it gets a body.
            GameObject& prop = scene.createObject("Prop");
            const float z = 2.0f * float(i % 15) - 14.0f;
            const float x = i < 15 ? -4.0f : 4.0f;
            prop.transform().setPosition({x, 0.5f + (i >= 20 ? 1.5f : 0.0f), z});
            prop.addComponent<BoxCollider>().setSize({1.5f, 1, 1.5f});
            if (i >= 20) prop.addComponent<RigidBody>().setUseGravity(false);
        }
        for (int i = 0; i < ragdollCount; ++i) {
            // Ten to a row, with the integer division choosing the row: i = 37 stands at x = 1.2 *
            // 7 - 6 = 2.4 and z = 1.5 * 3 - 3 = 1.5.
            const float x = 1.2f * float(i % 10) - 6.0f;
            const float z = 1.5f * float(i / 10) - 3.0f;
            ragdolls.push_back(makeRagdoll(scene, {x, 0.0f, z}));
        }
        GameObject& b = scene.createObject("Ball");
        b.addComponent<SphereCollider>().setRadius(0.25f);
        ball = &b.addComponent<RigidBody>();
        throwBall();
        // A first step outside the timed loop, so that taking in all the new bodies is not counted
        // in the benchmarks.
        world->physicsStep(kStep);
    }
    // Runs before the members are destroyed, so the engine is torn down with the threshold already
    // back at Info.
    ~Stage() { setLogThreshold(LogLevel::Info); }

    void throwBall() {
        ball->transform().setPosition({0, 2.5f, -20});
        ball->setVelocity({0.3f, 4.0f, 9.0f});
    }
    // The ball stays in flight: thrown again once it comes down.
    void step() {
        // Height alone would miss a ball at rest on a static block, whose top is at 1.0: its
        // centre would stay near 1.25. The sleep test catches that case.
        if (ball->transform().position().y < 0.5f || ball->isSleeping()) throwBall();
        world->physicsStep(kStep);
    }
};

void report(benchmark::State& state, const Stage& stage) {
    state.counters["bodies"] = double(stage.world->simulatedBodyCount());
    state.counters["joints"] = double(stage.world->linkedJointCount());
    state.SetLabel("time per iteration = one physics step");
}

// Standing obstacles, posed every step with a small sway of the spine (kinematic parts).
void BM_PosedRagdolls(benchmark::State& state) {
    Stage stage(int(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        // The angle climbs from -10 degrees at n = 0 through 0 at n = 25 to 9.6 at n = 49, then
        // jumps back to -10.
        const float sway = 10.0f * float((n++ % 50) - 25) / 25.0f;
        // Head and arms hang below the spine, so one rotation moves 6 of the 11 parts.
        for (Ragdoll& r : stage.ragdolls) r.spine->transform().setLocalEulerAngles({0, 0, sway});
        stage.step();
    }
    report(state, stage);
}

// Obstacles hit over and over: posed again, restored, then dropped for 100 steps.
void BM_CollapsingRagdolls(benchmark::State& state) {
    Stage stage(int(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        // In each round of 100 iterations the first steps the restored, posed parts and the next
        // lets go, leaving 99 steps of free fall and settling. The two are separate iterations so
        // that one physics step sees the restored pose before the release. Both are part of the
        // measured time.
        if (n % 100 == 0) {
            for (Ragdoll& r : stage.ragdolls) {
                r.driver->posing = true;
                r.restore();
            }
        } else if (n % 100 == 1) {
            for (Ragdoll& r : stage.ragdolls) r.driver->posing = false;
        }
        ++n;
        stage.step();
    }
    report(state, stage);
}

double seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// What bringing Bullet in step with the scene costs against the whole step, in one run: the
// sync after one ragdoll's spine moved (the other bodies unchanged), the sync with nothing
// changed, and the physics step that follows. The ratios are the figures to watch.
void BM_SyncAgainstStep(benchmark::State& state) {
    Stage stage(int(state.range(0)));
    double moved = 0, still = 0, step = 0;
    int n = 0;
    for (auto _ : state) {
        const float sway = 10.0f * float((n++ % 50) - 25) / 25.0f;
        // Needs at least one ragdoll. The angle differs from the last iteration's, so the first
        // sync has a real change to carry over.
        stage.ragdolls.front().spine->transform().setLocalEulerAngles({0, 0, sway});
        auto t0 = std::chrono::steady_clock::now();
        stage.world->syncTransforms();
        moved += seconds(t0);
        t0 = std::chrono::steady_clock::now();
        // Nothing is touched since the sync before, so this measures the cost of finding that out.
        stage.world->syncTransforms();
        still += seconds(t0);
        t0 = std::chrono::steady_clock::now();
        stage.step();
        step += seconds(t0);
    }
    // Ratios of summed times, so the number of iterations cancels out.
    state.counters["sync_moved_per_step"] = moved / step;
    state.counters["sync_still_per_step"] = still / step;
    report(state, stage);
}

// An aiming search: 2000 sphere overlaps along paths through the stage, each syncing on its
// own, against the same inside one query batch (one sync for all).
void BM_QueryBurst(benchmark::State& state) {
    Stage stage(int(state.range(0)));
    // Samples a grid of 40 by 50 points at height 1: i = 85 gives x = 5 * 0.3 - 6 = -4.5 and z = 2
    // * 0.4 - 10 = -9.2. The hits are summed and returned so the queries cannot be optimised away.
    const auto burst = [&] {
        size_t found = 0;
        for (int i = 0; i < 2000; ++i) {
            const glm::vec3 p{float(i % 40) * 0.3f - 6.0f, 1.0f, float(i / 40) * 0.4f - 10.0f};
            found += Physics::sphereOverlap(p, 0.25f).size();
        }
        return found;
    };
    double each = 0, batched = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(burst());
        each += seconds(t0);
        t0 = std::chrono::steady_clock::now();
        {
            // Lives for this block only, so its start and end both fall inside the batched time.
            const Physics::QueryBatch batch;
            benchmark::DoNotOptimize(burst());
        }
        batched += seconds(t0);
    }
    state.counters["burst_ms"] = 1000 * each / double(state.iterations());
    state.counters["batched_ms"] = 1000 * batched / double(state.iterations());
    // Below 1 when batching pays. No step runs between the two bursts, so both query the same
    // stage.
    state.counters["batched_per_burst"] = batched / each;
}

BENCHMARK(BM_PosedRagdolls)->Arg(5)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CollapsingRagdolls)->Arg(5)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SyncAgainstStep)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueryBurst)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
