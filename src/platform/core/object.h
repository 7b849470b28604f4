#pragma once

#include <cstdint>
#include <functional>

namespace engine {

// Identity of a live engine object: a slot index plus the slot's generation. Zero is "none".
// A destroyed object's slot gets a new generation, so old ids never resolve again.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;

    constexpr bool isNone() const { return generation == 0; }
    constexpr uint64_t key() const { return (uint64_t(generation) << 32) | index; }
    friend constexpr bool operator==(ObjectId, ObjectId) = default;
};

// Base of everything the scene owns (game objects and components). Registers itself in the
// handle table for its whole life; handles resolve through that table.
class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }

  private:
    ObjectId id_;
};

// The live object with this id, or null once it has been destroyed. Main thread only.
Object* resolveObject(ObjectId id);

}  // namespace engine

template <>
struct std::hash<engine::ObjectId> {
    size_t operator()(engine::ObjectId id) const noexcept {
        return std::hash<uint64_t>{}(id.key());
    }
};
