/*
 * Gives each object an id made of a table slot and a generation, and resolves ids back to
 * pointers. Construction claims a slot, reusing the most recently freed one first, and destruction
 * clears and frees it.
 */
#include "platform/core/object.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 0;
};

// Slot 0 stays empty so that a zero id never resolves.
struct HandleTable {
    std::vector<Slot> slots{Slot{}};
    std::vector<uint32_t> freeSlots;
};

HandleTable& table() {
    static HandleTable instance;
    return instance;
}

}  // namespace

Object::Object() {
    HandleTable& t = table();
    uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        index = uint32_t(t.slots.size());
        t.slots.push_back({});
    }
    Slot& slot = t.slots[index];
    slot.object = this;
    // Generation 0 means "none", so a counter that wraps restarts at 1; a new slot also starts at
    // 1.
    slot.generation = slot.generation + 1 == 0 ? 1 : slot.generation + 1;
    id_ = {index, slot.generation};
}

Object::~Object() {
    HandleTable& t = table();
    // The generation rises only on reuse; until then the null pointer makes old ids resolve to
    // nothing.
    t.slots[id_.index].object = nullptr;
    t.freeSlots.push_back(id_.index);
}

Object* resolveObject(ObjectId id) {
    const HandleTable& t = table();
    if (id.isNone() || id.index >= t.slots.size()) return nullptr;
    const Slot& slot = t.slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

}  // namespace engine
