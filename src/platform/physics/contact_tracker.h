#pragma once

// Inside the physics module only: turns each step's contact manifolds into contact-entered and
// trigger-entered notifications.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/ref.h"
#include "platform/physics/collision.h"

namespace engine {

class Collider;
class RigidBody;

// Pairs of colliders touch from the step in which a contact point comes closer than the
// contact offset until Bullet drops the last point of the pair (once they are clearly apart).
// A pair that starts touching is entered once; it can enter again after it stopped touching
// or after one of its colliders left the simulation.
class ContactTracker {
  public:
    // Reads the manifolds of the step just taken and queues the pairs that began touching.
    void collect(btCollisionDispatcher& dispatcher, float contactOffset);
    // Delivers the queued enters, in the order they were found. Handlers may change anything.
    void dispatch();
    // The collider left the simulation: its pairs stop touching now.
    void forget(const Collider& collider);

  private:
    struct PairKey {
        uint64_t a = 0, b = 0;
        friend bool operator==(const PairKey&, const PairKey&) = default;
    };
    struct PairHash {
        size_t operator()(const PairKey& k) const noexcept {
            return std::hash<uint64_t>{}(k.a * 0x9e3779b97f4a7c15ull ^ k.b);
        }
    };
    struct Found {
        PairKey key;
        Collider* a = nullptr;
        Collider* b = nullptr;
        bool wasTouching = false;
        float minDistance = 0.0f;
        std::vector<ContactPoint> points;  // seen from a; only kept for pairs not yet touching
    };
    struct Entered {
        Ref<Collider> a, b;
        Ref<RigidBody> bodyA, bodyB;
        bool trigger = false;
        std::vector<ContactPoint> points;  // seen from a
        glm::vec3 velocityA{0.0f}, velocityB{0.0f};
    };

    static PairKey keyOf(const Collider& a, const Collider& b);
    Found& entryFor(Collider& a, Collider& b);
    void deliverContact(const Entered& e, bool sideA);
    void deliverTrigger(const Entered& e, bool sideA);

    std::unordered_set<PairKey, PairHash> touching_, next_;
    std::unordered_map<PairKey, size_t, PairHash> index_;
    std::vector<Found> found_;
    std::vector<Entered> entered_;
};

}  // namespace engine
