#pragma once

#include <cassert>
#include <cstddef>
#include <type_traits>

#include "platform/core/object.h"

namespace engine {

// A handle to a scene object or component. Cheap to copy and compare; reads as absent (null)
// once its target has been destroyed, so game code never holds a dangling pointer.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : id_(target ? static_cast<const Object*>(target)->id() : ObjectId{}) {}
    Ref(T& target) : Ref(&target) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return static_cast<T*>(resolveObject(id_)); }
    T* operator->() const {
        T* target = get();
        assert(target && "Ref used after its target was destroyed; test it before use");
        return target;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }

    // The identity of the target, also after it was destroyed.
    ObjectId id() const { return id_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

  private:
    ObjectId id_;
};

}  // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
    size_t operator()(const engine::Ref<T>& r) const noexcept {
        return std::hash<engine::ObjectId>{}(r.id());
    }
};
