// Scene queries: ray casts, sphere overlaps and sphere sweeps, filtered by layer per collider
// (parts of one body may sit on objects of different layers).

#include "platform/physics/physics.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>

#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_state.h"
#include "platform/physics/world_impl.h"

namespace engine {
namespace {

// Queries reach at most this far, so that "infinite" rays stay finite for Bullet.
constexpr float kMaxReach = 1e5f;

struct QueryFilter {
    uint32_t mask;
    QueryTriggers triggers;

    bool accepts(const Collider* c) const {
        if (!c) return false;
        const int layer = c->gameObject().layer();
        if (layer < 0 || layer > 31 || !(mask & (1u << layer))) return false;
        return triggers == QueryTriggers::Collide || !PhysicsAccess::state(*c).trigger;
    }
    // Broad phase: a standing collider is judged whole; a body's parts one by one later.
    bool mayHit(const btBroadphaseProxy* proxy) const {
        const ObjectTag* tag = tagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return tag && (!tag->collider || accepts(tag->collider));
    }
};

struct Hit {
    Collider* collider = nullptr;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
    int triangle = -1;
};

// The mesh triangle of a hit on a standing mesh collider; compound parts report their part
// number in the same field.
int triangleOf(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* info) {
    const ObjectTag* tag = tagOf(object);
    return tag && tag->collider && info ? info->m_triangleIndex : -1;
}

int partOf(const btCollisionWorld::LocalShapeInfo* info) {
    return info ? info->m_triangleIndex : -1;
}

struct RayCallback final : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    Hit hit;

    explicit RayCallback(QueryFilter f) : filter(f) {
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.mayHit(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        Collider* c = colliderAt(r.m_collisionObject, partOf(r.m_localShapeInfo));
        if (!filter.accepts(c) || r.m_hitFraction >= m_closestHitFraction)
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hit.collider = c;
        hit.normal = normalInWorld
                         ? r.m_hitNormalLocal
                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hit.triangle = triangleOf(r.m_collisionObject, r.m_localShapeInfo);
        return r.m_hitFraction;
    }
};

struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    Hit hit;

    explicit SweepCallback(QueryFilter f) : filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.mayHit(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        Collider* c = colliderAt(r.m_hitCollisionObject, partOf(r.m_localShapeInfo));
        if (!filter.accepts(c) || r.m_hitFraction >= m_closestHitFraction)
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        hit.collider = c;
        hit.point = r.m_hitPointLocal;
        hit.normal = normalInWorld ? r.m_hitNormalLocal
                                   : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                         r.m_hitNormalLocal;
        hit.triangle = triangleOf(r.m_hitCollisionObject, r.m_localShapeInfo);
        return r.m_hitFraction;
    }
};

struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* probe;
    std::vector<Collider*> found;

    OverlapCallback(QueryFilter f, const btCollisionObject* p) : filter(f), probe(p) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.mayHit(proxy); }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override {
        if (point.getDistance() > 0) return 0;
        const bool probeFirst = w0->getCollisionObject() == probe;
        const btCollisionObjectWrapper* other = probeFirst ? w1 : w0;
        // A compound part arrives with its own shape; a mesh triangle with a temporary one.
        auto* c = static_cast<Collider*>(other->getCollisionShape()->getUserPointer());
        if (!c) c = colliderAt(other->getCollisionObject(), probeFirst ? index1 : index0);
        if (filter.accepts(c) && std::find(found.begin(), found.end(), c) == found.end())
            found.push_back(c);
        return 0;
    }
};

std::optional<RaycastHit> toResult(const Hit& h, const glm::vec3& point, float distance) {
    if (!h.collider) return std::nullopt;
    RaycastHit out;
    out.point = point;
    out.distance = distance;
    const float n = h.normal.length();
    out.normal = n > 0 ? toGlm(h.normal / n) : glm::vec3(0.0f);
    out.collider = h.collider;
    out.rigidbody = PhysicsAccess::state(*h.collider).body;
    if (const auto* mesh = dynamic_cast<const MeshCollider*>(h.collider); mesh && h.triangle >= 0) {
        out.triangleIndex = h.triangle;
        std::tie(out.textureCoord, out.textureCoord2) = mesh->textureCoordsAt(h.triangle, point);
    }
    return out;
}

bool unitDirection(const glm::vec3& direction, glm::vec3& out) {
    const float len = glm::length(direction);
    if (!(len > 1e-8f)) return false;
    out = direction / len;
    return true;
}

PhysicsWorld* worldFor(const char* query) {
    PhysicsWorld* world = PhysicsWorld::find();
    if (!world) warnNoPhysicsWorld(query);
    return world;
}

}  // namespace

std::optional<RaycastHit> PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                float maxDistance, uint32_t layerMask,
                                                QueryTriggers triggers) {
    glm::vec3 dir;
    if (!unitDirection(direction, dir) || !(maxDistance > 0)) return std::nullopt;
    syncForQuery();
    const float reach = std::min(maxDistance, kMaxReach);
    RayCallback cb({layerMask, triggers});
    impl_->world.rayTest(toBt(origin), toBt(origin + dir * reach), cb);
    const float distance = cb.m_closestHitFraction * reach;
    return toResult(cb.hit, origin + dir * distance, distance);
}

std::vector<Collider*> PhysicsWorld::sphereOverlap(const glm::vec3& center, float radius,
                                                   uint32_t layerMask, QueryTriggers triggers) {
    syncForQuery();
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    OverlapCallback cb({layerMask, triggers}, &probe);
    impl_->world.contactTest(&probe, cb);
    return std::move(cb.found);
}

std::optional<RaycastHit> PhysicsWorld::sphereCast(const glm::vec3& origin, float radius,
                                                   const glm::vec3& direction, float maxDistance,
                                                   uint32_t layerMask, QueryTriggers triggers) {
    glm::vec3 dir;
    if (!unitDirection(direction, dir) || !(maxDistance > 0)) return std::nullopt;
    syncForQuery();
    const float reach = std::min(maxDistance, kMaxReach);
    btSphereShape sphere(std::max(radius, 1e-4f));
    SweepCallback cb({layerMask, triggers});
    const btTransform from(btQuaternion::getIdentity(), toBt(origin));
    const btTransform to(btQuaternion::getIdentity(), toBt(origin + dir * reach));
    impl_->world.convexSweepTest(&sphere, from, to, cb);
    return toResult(cb.hit, toGlm(cb.hit.point), cb.m_closestHitFraction * reach);
}

std::optional<RaycastHit> Physics::raycast(const glm::vec3& origin, const glm::vec3& direction,
                                           float maxDistance, uint32_t layerMask,
                                           QueryTriggers triggers) {
    PhysicsWorld* world = worldFor("Physics::raycast");
    return world ? world->raycast(origin, direction, maxDistance, layerMask, triggers)
                 : std::nullopt;
}

std::vector<Collider*> Physics::sphereOverlap(const glm::vec3& center, float radius,
                                              uint32_t layerMask, QueryTriggers triggers) {
    PhysicsWorld* world = worldFor("Physics::sphereOverlap");
    return world ? world->sphereOverlap(center, radius, layerMask, triggers)
                 : std::vector<Collider*>{};
}

std::optional<RaycastHit> Physics::sphereCast(const glm::vec3& origin, float radius,
                                              const glm::vec3& direction, float maxDistance,
                                              uint32_t layerMask, QueryTriggers triggers) {
    PhysicsWorld* world = worldFor("Physics::sphereCast");
    return world ? world->sphereCast(origin, radius, direction, maxDistance, layerMask, triggers)
                 : std::nullopt;
}

glm::vec3 Physics::gravity() {
    const PhysicsWorld* world = PhysicsWorld::find();
    return world ? world->gravity() : PhysicsSettings{}.gravity;
}

void Physics::setGravity(const glm::vec3& gravity) {
    if (PhysicsWorld* world = worldFor("Physics::setGravity")) world->setGravity(gravity);
}

Physics::QueryBatch::QueryBatch() {
    if (PhysicsWorld* world = PhysicsWorld::find()) world->beginQueryBatch();
}

Physics::QueryBatch::~QueryBatch() {
    if (PhysicsWorld* world = PhysicsWorld::find()) world->endQueryBatch();
}

}  // namespace engine
