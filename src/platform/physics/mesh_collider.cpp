#include "platform/physics/mesh_collider.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <algorithm>
#include <map>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/physics_state.h"
#include "platform/resources/field_reader.h"
#include "platform/task/background.h"

namespace engine {
namespace {

bool uvMatches(const CollisionMesh& m) {
    return (m.uv0.empty() || m.uv0.size() == m.positions.size()) &&
           (m.uv1.empty() || m.uv1.size() == m.positions.size());
}

bool indicesMatch(const CollisionMesh& m) {
    return m.indices.size() % 3 == 0 &&
           std::all_of(m.indices.begin(), m.indices.end(),
                       [&](uint32_t i) { return i < m.positions.size(); });
}

// The Bullet side of one mesh (its triangle tree), shared by every collider built from it.
// The tree is built on a background worker from the moment a collider is given the mesh
// (building it takes milliseconds for a ground): the physics step that first needs it finds
// it made, or waits for it there (see ready).
struct MeshShapeData {
    MeshShapeData() = default;
    MeshShapeData(const MeshShapeData&) = delete;
    MeshShapeData& operator=(const MeshShapeData&) = delete;
    // The worker holds this object's address until its job has run.
    ~MeshShapeData() { ready(); }

    // Returns once the tree exists: work no worker has taken yet is done here, work a worker
    // is doing is waited for (the main thread then blocks, spending no time on it).
    void ready() {
        if (building) building->wait(/*runHere=*/true);
        building.reset();
    }

    std::shared_ptr<const CollisionMesh> mesh;
    btTriangleIndexVertexArray triangles;
    std::unique_ptr<btBvhTriangleMeshShape> tree;
    std::shared_ptr<BackgroundJob> building;  // main thread only
};

// Whether Bullet can be handed the mesh: indices within the vertices, texture coordinates
// (when present) one per vertex, and at least one triangle.
bool usable(const CollisionMesh& mesh) {
    return uvMatches(mesh) && indicesMatch(mesh) && mesh.triangleCount() > 0;
}

// The shape data of a mesh, its tree built ahead (ahead) or here. Main thread only.
std::shared_ptr<MeshShapeData> shapeDataFor(const std::shared_ptr<const CollisionMesh>& mesh,
                                            bool ahead) {
    // A live entry holds its mesh, so a mesh's address is not reused while the entry lives.
    static std::map<const CollisionMesh*, std::weak_ptr<MeshShapeData>> cache;
    if (auto data = cache[mesh.get()].lock()) {
        if (!ahead) data->ready();
        return data;
    }
    auto data = std::make_shared<MeshShapeData>();
    data->mesh = mesh;
    btIndexedMesh part;
    part.m_numTriangles = int(mesh->triangleCount());
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->indices.data());
    part.m_triangleIndexStride = 3 * int(sizeof(uint32_t));
    part.m_numVertices = int(mesh->positions.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->positions.data());
    part.m_vertexStride = int(sizeof(glm::vec3));
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    data->triangles.addIndexedMesh(part, PHY_INTEGER);
    // The tree reads only the mesh and the triangle array, which nothing changes any more.
    const auto build = [d = data.get()] {
        d->tree = std::make_unique<btBvhTriangleMeshShape>(&d->triangles, true);
    };
    if (ahead)
        data->building = runInBackground(build);
    else
        build();
    std::erase_if(cache, [](const auto& entry) { return entry.second.expired(); });
    cache[mesh.get()] = data;
    return data;
}

// Bullet cannot scale a mesh by zero; keep each axis away from it, with its sign.
glm::vec3 usableScale(const glm::vec3& scale) {
    glm::vec3 s;
    for (int i = 0; i < 3; ++i)
        s[i] = std::abs(scale[i]) < 1e-4f ? (scale[i] < 0 ? -1e-4f : 1e-4f) : scale[i];
    return s;
}

glm::vec2 interpolate(const std::vector<glm::vec2>& uv, const uint32_t* tri, const glm::vec3& w) {
    if (uv.empty()) return glm::vec2(0.0f);
    return uv[tri[0]] * w.x + uv[tri[1]] * w.y + uv[tri[2]] * w.z;
}

const MeshShapeData* dataOf(const ColliderState& s) {
    return static_cast<const MeshShapeData*>(s.shapeData.get());
}

}  // namespace

GLIMMET_REGISTER_COMPONENT(MeshCollider, "MeshCollider");

void MeshCollider::PlaneFields::readFields(FieldReader& r) {
    r("size", size);
    r("cells", cells);
}

void MeshCollider::setMesh(std::shared_ptr<const CollisionMesh> mesh) {
    mesh_ = std::move(mesh);
    // Held until the collider goes, so that the tree built ahead is there when it is needed.
    treeAhead_ = mesh_ && usable(*mesh_) ? shapeDataFor(mesh_, /*ahead=*/true) : nullptr;
}

void MeshCollider::readFields(FieldReader& r) {
    Collider::readFields(r);
    if (r.has("plane")) {
        PlaneFields plane;
        r("plane", plane);
        setMesh(makePlaneMesh(plane.size, {plane.cells[0], plane.cells[1]}));
    }
}

std::shared_ptr<const CollisionMesh> MeshCollider::currentMesh() const {
    if (mesh_) return mesh_;
    if (const auto* source = gameObject().getComponent<MeshSource>())
        return source->collisionMesh();
    return nullptr;
}

bool MeshCollider::shapeOutdated(const ColliderState& state) const {
    const MeshShapeData* data = dataOf(state);
    return currentMesh().get() != (data ? data->mesh.get() : nullptr);
}

std::unique_ptr<btCollisionShape> MeshCollider::createShape(ColliderState& state) {
    const std::shared_ptr<const CollisionMesh> mesh = currentMesh();
    if (!mesh) {
        state.shapeData.reset();
        return nullptr;
    }
    if (!usable(*mesh)) {
        if (!uvMatches(*mesh) || !indicesMatch(*mesh))
            logError("MeshCollider on '" + gameObject().path() +
                     "': mesh has indices beyond its vertices or texture coordinates that do "
                     "not match them; the collider is left out");
        // Remember the mesh, so that the same one is not tried again.
        auto empty = std::make_shared<MeshShapeData>();
        empty->mesh = mesh;
        state.shapeData = std::move(empty);
        return nullptr;
    }
    auto data = shapeDataFor(mesh, /*ahead=*/false);
    auto shape =
        std::make_unique<btScaledBvhTriangleMeshShape>(data->tree.get(), btVector3(1, 1, 1));
    state.shapeData = std::move(data);
    return shape;
}

float MeshCollider::sizeShape(btCollisionShape& shape, const glm::vec3& scale) const {
    static_cast<btScaledBvhTriangleMeshShape&>(shape).setLocalScaling(toBt(usableScale(scale)));
    return 0.0f;
}

std::pair<glm::vec2, glm::vec2> MeshCollider::textureCoordsAt(int triangle,
                                                              const glm::vec3& point) const {
    const ColliderState& s = PhysicsAccess::state(*this);
    const MeshShapeData* data = dataOf(s);
    if (!data || !data->tree || !s.object || triangle < 0 ||
        size_t(triangle) >= data->mesh->triangleCount())
        return {};
    const CollisionMesh& m = *data->mesh;
    // Into the mesh's own space: undo the placement, then the scale.
    const glm::vec3 local =
        toGlm(s.object->getWorldTransform().invXform(toBt(point))) / usableScale(s.sizedScale);
    const uint32_t* tri = &m.indices[size_t(triangle) * 3];
    const glm::vec3 w =
        barycentric(local, m.positions[tri[0]], m.positions[tri[1]], m.positions[tri[2]]);
    return {interpolate(m.uv0, tri, w), interpolate(m.uv1, tri, w)};
}

}  // namespace engine
