#include "stage/stage_records.h"

#include <chrono>
#include <ctime>

E_Environment::E_Environment() : _dt(creationStamp()) {}

void E_Environment::snapshot(engine::GameObject& object) {
    const engine::Transform& t = object.transform();
    E_Reset reset{Vector::of(t.position()), t.rotation(), Vector::of(t.localScale()),
                  t.worldStamp()};
    const engine::Ref<engine::GameObject> ref(&object);
    const auto it = sceneObjectIndex.find(ref);
    if (it != sceneObjectIndex.end()) {
        sceneObjects[it->second].second = reset;
        return;
    }
    sceneObjectIndex.emplace(ref, sceneObjects.size());
    sceneObjects.emplace_back(ref, reset);
}

Vector E_Reset::r() const {
    // The angles Transform::eulerAngles gives for this rotation.
    return Vector::of(engine::eulerFromQuat(rotation));
}

void E_Environment::clearSnapshot() {
    sceneObjects.clear();
    sceneObjectIndex.clear();
}

std::string creationStamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // Seconds from 0001-01-01 to 1970-01-01, then the local offset from UTC.
    constexpr int64_t kEpochSeconds = 62135596800;
    const int64_t seconds = int64_t(t) + local.tm_gmtoff + kEpochSeconds;
    const int64_t sub = duration_cast<nanoseconds>(now.time_since_epoch()).count() % 1000000000;
    return std::to_string(seconds * 10000000 + sub / 100);
}

void placeFromThousandths(engine::GameObject& object, Vector& p, Vector& r, Vector& s) {
    for (Vector* v : {&p, &r, &s}) {
        v->x /= 1000.0f;
        v->y /= 1000.0f;
        v->z /= 1000.0f;
    }
    object.transform().setLocalPosition(p.vec());
    object.transform().setEulerAngles(r.vec());
    object.transform().setLocalScale(s.vec());
}
