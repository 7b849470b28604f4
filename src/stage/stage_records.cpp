/*
 * Holds the working parts of the stage records: the start placements of built objects, the
 * creation stamp and the step from thousandths to real placements. The placements sit in a vector
 * that keeps insertion order, with a table indexed by handle slot beside it, so recording an
 * object again replaces its entry without a search.
 */
#include "stage/stage_records.h"

#include <chrono>
#include <ctime>

E_Environment::E_Environment() : _dt(creationStamp()) {}

void E_Environment::snapshot(engine::GameObject& object) {
    const engine::Transform& t = object.transform();
    E_Reset reset{Vector::of(t.position()), t.rotation(), Vector::of(t.localScale()),
                  t.worldStamp()};
    const engine::Ref<engine::GameObject> ref(&object);
    const uint32_t slot = ref.id().index;
    // For a first object in slot 7 the table grows to 8 entries and entry 7 becomes 1, which
    // stands for sceneObjects[0].
    if (slot >= sceneObjectSlots_.size()) sceneObjectSlots_.resize(size_t(slot) + 1, 0);
    // A slot names the object only while its handle matches: a slot is reused by a later
    // object once the recorded one is destroyed.
    if (const uint32_t at = sceneObjectSlots_[slot]; at && sceneObjects[at - 1].first == ref) {
        sceneObjects[at - 1].second = reset;
        return;
    }
    sceneObjects.emplace_back(ref, reset);
    sceneObjectSlots_[slot] = uint32_t(sceneObjects.size());
}

// Both are cleared together, since a leftover table entry would index into the emptied vector.
void E_Environment::clearSnapshot() {
    sceneObjects.clear();
    sceneObjectSlots_.clear();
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
    // Keeps only the part below one second: 0.25 s is 250000000 ns, which adds 2500000 ticks of
    // 100 ns.
    const int64_t sub = duration_cast<nanoseconds>(now.time_since_epoch()).count() % 1000000000;
    return std::to_string(seconds * 10000000 + sub / 100);
}

// Call it once per set of vectors: a p.x of 1500 becomes 1.5, and a second call would make it
// 0.0015.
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
