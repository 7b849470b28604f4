// Scene queries: ray casts, sphere overlaps and sphere sweeps, filtered by layer per collider
// (parts of one body may sit on objects of different layers).

#include "platform/physics/physics.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>

#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_state.h"
#include "platform/physics/world_impl.h"

namespace engine {
namespace {

// Queries reach at most this far, so that "infinite" rays stay finite for Bullet.
constexpr float kMaxReach = 1e5f;
// How much an overlap region widens the shape bounds it keeps.
constexpr float kShapeBoundsSlack = 1e-3f;

struct QueryFilter {
    uint32_t mask;
    QueryTriggers triggers;

    bool accepts(const Collider* c) const {
        if (!c) return false;
        const int layer = c->gameObject().layer();
        if (layer < 0 || layer > 31 || !(mask & (1u << layer))) return false;
        return triggers == QueryTriggers::Collide || !PhysicsAccess::state(*c).trigger;
    }
    // Broad phase: a standing collider is judged whole; a body only if one of its parts may be
    // hit, so that a ragdoll of other layers costs no narrow phase (its parts would all be
    // turned away one by one).
    bool mayHit(const btBroadphaseProxy* proxy) const {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const ObjectTag* tag = tagOf(object);
        if (!tag) return false;
        if (tag->collider) return accepts(tag->collider);
        const auto* compound = static_cast<const btCompoundShape*>(object->getCollisionShape());
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            if (accepts(static_cast<const Collider*>(compound->getChildShape(i)->getUserPointer())))
                return true;
        return false;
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

struct Physics::OverlapRegion::Impl {
    PhysicsWorld* world = nullptr;
    uint32_t mask = allLayers;
    QueryTriggers triggers = QueryTriggers::Ignore;
    btVector3 min{0, 0, 0}, max{0, 0, 0};
    // The objects the broad phase finds in the box and the query filter lets through, in the
    // order its walk visits them: the walk for any smaller box visits those of them whose
    // broad-phase bounds meet it, in the same order. Kept with the bounds of their shapes as
    // they stand, which are tighter (the broad phase pads moving ones): a sphere that does not
    // meet those cannot overlap the shape, so the narrow phase would find nothing there.
    struct Entry {
        btDbvtVolume bounds;
        btCollisionObject* object;
    };
    std::vector<Entry> objects;
    // Windows two slices wide along the box's longest axis, each listing (by index, in order)
    // the objects whose bounds reach into it: a sphere inside a window meets only those.
    static constexpr int kSlices = 32;
    struct Window {
        float from, to;
        uint32_t first, end;  // its part of `members`
    };
    int axis = 0;
    std::vector<Window> windows;
    std::vector<uint32_t> members;
    btCollisionObject probe;

    void makeWindows() {
        const btVector3 extent = max - min;
        axis = extent.maxAxis();
        const float width = extent[axis] / kSlices;
        if (!(width > 0)) return;
        windows.resize(kSlices - 1);
        for (int i = 0; i + 1 < kSlices; ++i) {
            Window& w = windows[size_t(i)];
            w.from = min[axis] + width * float(i);
            w.to = i + 2 == kSlices ? max[axis] : min[axis] + width * float(i + 2);
            w.first = uint32_t(members.size());
            for (size_t k = 0; k < objects.size(); ++k) {
                const btDbvtVolume& b = objects[k].bounds;
                if (b.Mins()[axis] <= w.to && b.Maxs()[axis] >= w.from)
                    members.push_back(uint32_t(k));
            }
            w.end = uint32_t(members.size());
        }
    }
    // The window holding [lo, hi] along the axis, or null.
    const Window* windowFor(float lo, float hi) const {
        if (windows.empty()) return nullptr;
        const float width = (max[axis] - min[axis]) / kSlices;
        const int i = std::clamp(int((lo - min[axis]) / width), 0, kSlices - 2);
        const Window& w = windows[size_t(i)];
        return lo >= w.from && hi <= w.to ? &w : nullptr;
    }
};

Physics::OverlapRegion::OverlapRegion(const glm::vec3& min, const glm::vec3& max,
                                      uint32_t layerMask, QueryTriggers triggers)
    : impl_(std::make_unique<Impl>()) {
    Impl& r = *impl_;
    r.world = worldFor("Physics::OverlapRegion");
    r.mask = layerMask;
    r.triggers = triggers;
    r.min = toBt(glm::min(min, max));
    r.max = toBt(glm::max(min, max));
    if (!r.world) return;
    r.world->syncForQuery();
    struct Gather final : btBroadphaseAabbCallback {
        QueryFilter filter;
        std::vector<Impl::Entry>* out;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (!filter.mayHit(proxy)) return true;
            btVector3 lo, hi;
            object->getCollisionShape()->getAabb(object->getWorldTransform(), lo, hi);
            // Room for rounding: a sphere just touching the shape still meets these.
            const btVector3 slack(kShapeBoundsSlack, kShapeBoundsSlack, kShapeBoundsSlack);
            out->push_back({btDbvtVolume::FromMM(lo - slack, hi + slack), object});
            return true;
        }
    } gather;
    gather.filter = {layerMask, triggers};
    gather.out = &r.objects;
    r.world->impl_->broadphase.aabbTest(r.min, r.max, gather);
    r.makeWindows();
}

Physics::OverlapRegion::~OverlapRegion() = default;

size_t Physics::OverlapRegion::gathered() const {
    return impl_->objects.size();
}

std::vector<Collider*> Physics::OverlapRegion::sphereOverlap(const glm::vec3& center,
                                                             float radius) const {
    Impl& r = *impl_;
    if (!r.world) return {};
    // btSphereShape::getAabb: the centre plus and minus the radius, which is its margin.
    const btScalar margin = std::max(radius, 1e-4f);
    const btVector3 lo = toBt(center) - btVector3(margin, margin, margin);
    const btVector3 hi = toBt(center) + btVector3(margin, margin, margin);
    const bool inside = lo.x() >= r.min.x() && lo.y() >= r.min.y() && lo.z() >= r.min.z() &&
                        hi.x() <= r.max.x() && hi.y() <= r.max.y() && hi.z() <= r.max.z();
    if (!inside) return r.world->sphereOverlap(center, radius, r.mask, r.triggers);
    const btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
    const Impl::Window* window = r.windowFor(lo[r.axis], hi[r.axis]);
    const uint32_t* first = window ? r.members.data() + window->first : nullptr;
    const size_t count = window ? window->end - window->first : r.objects.size();
    const auto entry = [&](size_t k) -> const Impl::Entry& {
        return r.objects[first ? first[k] : k];
    };
    // Most spheres of a path meet no bounds at all: nothing more to ask of Bullet.
    size_t k = 0;
    while (k < count && !Intersect(entry(k).bounds, bounds)) ++k;
    if (k == count) return {};
    btSphereShape sphere(margin);
    r.probe.setCollisionShape(&sphere);
    btTransform at = btTransform::getIdentity();
    at.setOrigin(toBt(center));
    r.probe.setWorldTransform(at);
    OverlapCallback cb({r.mask, r.triggers}, &r.probe);
    btCollisionWorld& world = r.world->impl_->world;
    for (; k < count; ++k)
        if (Intersect(entry(k).bounds, bounds))
            world.contactPairTest(&r.probe, entry(k).object, cb);
    return std::move(cb.found);
}

Physics::QueryBatch::QueryBatch() {
    if (PhysicsWorld* world = PhysicsWorld::find()) world->beginQueryBatch();
}

Physics::QueryBatch::~QueryBatch() {
    if (PhysicsWorld* world = PhysicsWorld::find()) world->endQueryBatch();
}

}  // namespace engine
