#pragma once

#include <cstddef>
#include <limits>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

#include "platform/core/object.h"

namespace engine {

class GameObject;
class Transform;
class FieldReader;
struct Collision;
class Collider;

// Base of every behaviour attached to a game object. The engine calls the hooks below at the
// points of the frame written down in engine.h; components never call them on each other.
//
// Lifecycle: awake (once, when the object is first active in the hierarchy), onEnable (each
// time it becomes active and enabled), start (once, before its first update), update (each
// frame), fixedUpdate (each physics step), onDisable, onDestroy (once, only after awake).
class Component : public Object {
  public:
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled, and its object is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Reads the fields a template or scene file gives this component. The default reads none.
    virtual void readFields(FieldReader&) {}

  protected:
    Component() = default;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    // The base update and fixedUpdate do nothing. Their first call tells the scene that this
    // component's type has no such hook of its own, and its passes leave the component out
    // from then on (so an override never calls them).
    virtual void update();
    virtual void fixedUpdate();
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationPause(bool /*paused*/) {}
    // A collider of this object (or of a body on this object) started touching another.
    virtual void onCollisionEnter(const Collision& /*collision*/) {}
    // A collider of this object entered a trigger, or a collider entered this trigger.
    virtual void onTriggerEnter(Collider& /*other*/) {}

  private:
    friend class GameObject;
    friend class Scene;
    friend class ComponentHooks;

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;  // onEnable ran and onDisable has not yet
    bool started_ = false;
    bool destroyed_ = false;  // scheduled for removal at the end of the frame
    bool destroyNotified_ = false;
    bool lacksUpdate_ = false;       // the base update ran: the type has none
    bool lacksFixedUpdate_ = false;  // the base fixedUpdate ran: the type has none
    size_t sceneSlot_ = 0;           // index in the scene's component list
};

// dynamic_cast<T*>(c) for a non-null component, answered from what earlier casts of the same
// concrete type found. Scene searches cast every component they pass; a full dynamic_cast
// compares type names, while the way from a concrete type to T is the same for all its objects.
template <class T>
T* componentCast(Component* c) {
    if constexpr (std::is_base_of_v<T, Component>) {
        return c;
    } else {
        constexpr std::ptrdiff_t kNotA = std::numeric_limits<std::ptrdiff_t>::min();
        // Per thread, so that no lock is needed; keyed by the concrete type's info object.
        thread_local std::unordered_map<const std::type_info*, std::ptrdiff_t> offsets;
        char* const base = reinterpret_cast<char*>(c);
        const auto [it, added] = offsets.try_emplace(&typeid(*c), kNotA);
        if (added) {
            if (T* t = dynamic_cast<T*>(c)) it->second = reinterpret_cast<char*>(t) - base;
        }
        return it->second == kNotA ? nullptr : reinterpret_cast<T*>(base + it->second);
    }
}

// Engine-side access to the contact hooks, for the physics module that delivers them after
// its step. Game code does not use this.
class ComponentHooks {
  public:
    static void collisionEnter(Component& c, const Collision& collision) {
        c.onCollisionEnter(collision);
    }
    static void triggerEnter(Component& c, Collider& other) { c.onTriggerEnter(other); }
};

}  // namespace engine
