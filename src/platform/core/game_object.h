#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace engine {

class PoseDriver;
class Scene;

// A node of the scene: name, tag, layer, activation, a transform, children in order, and the
// components attached to it. Created and destroyed only through the Scene, which owns it.
class GameObject final : public Object {
  public:
    ~GameObject() override;

    Scene& scene() const { return *scene_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation takes effect at once: hooks of the affected components run inside this call.
    void setActive(bool active);
    // Counts the times the object has left the active hierarchy; tasks use it to know that
    // their host was deactivated while they waited.
    uint32_t deactivations() const { return deactivations_; }

    // Survives a change of scene (kept for the whole run).
    bool persistent() const { return persistent_; }
    void setPersistent(bool persistent) { persistent_ = persistent; }

    // Scheduled for destruction at the end of the frame.
    bool destroyPending() const { return destroyPending_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    GameObject* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsLastSibling() { setSiblingIndex(int(1u << 30)); }
    // Re-parents under parent (null: a root object). With worldPositionStays the world
    // position, rotation and scale are kept; otherwise the local placement is.
    void setParent(GameObject* parent, bool worldPositionStays = true);
    bool isDescendantOf(const GameObject& ancestor) const;
    // The descendant at a "/"-separated path of child names ("" is this object), or null.
    GameObject* find(std::string_view path) const;
    // "Root/Child/Leaf" from the root object down to this one.
    std::string path() const;

    // Adds a component. On an active object it is awoken and enabled before this returns.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "addComponent needs a Component type");
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    Component& attach(std::unique_ptr<Component> component);

    template <class T>
    T* getComponent() const {
        // Asked many times per frame of the same few types: the answer (null too) is kept
        // until the component list changes, since a failed cast is costly.
        const std::type_info& type = typeid(T);
        for (const Lookup& l : lookups_)
            if (l.type == &type) return static_cast<T*>(l.found);
        T* found = nullptr;
        for (const auto& c : components_)
            if (!c->destroyed_)
                if (T* t = componentCast<T>(c.get())) {
                    found = t;
                    break;
                }
        lookups_.push_back({&type, found});
        return found;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (!c->destroyed_)
                if (T* t = componentCast<T>(c.get())) out.push_back(t);
        return out;
    }
    // Searches this object and its descendants, root first in hierarchy order. Without
    // includeInactive only objects active in the hierarchy are searched.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        visit(includeInactive, [&](const GameObject& go) {
            found = go.getComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        visit(includeInactive, [&](const GameObject& go) {
            for (const auto& c : go.components_)
                if (!c->destroyed_)
                    if (T* t = componentCast<T>(c.get())) out.push_back(t);
            return true;
        });
        return out;
    }
    // This object or the nearest ancestor with a T.
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* go = this; go; go = go->parent_)
            if (T* t = go->getComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // The components that are pose drivers (pose_driver.h), kept on attach and removal so that
    // the physics' per-step question "is this posed?" asks them without looking through types.
    const std::vector<const PoseDriver*>& poseDrivers() const { return poseDrivers_; }

  private:
    friend class Scene;
    friend class Component;

    GameObject(Scene& scene, std::string name);

    // Depth-first, root first; fn returns false to stop.
    template <class Fn>
    bool visit(bool includeInactive, Fn&& fn) const {
        if (!includeInactive && !activeInHierarchy_) return true;
        if (!fn(*this)) return false;
        for (const GameObject* c : children_)
            if (!c->visit(includeInactive, fn)) return false;
        return true;
    }
    void refreshActive(bool parentActive);
    // The component list changed (or one of its components is being destroyed).
    void forgetLookups() { lookups_.clear(); }
    void runEnableHooks();
    void runDisableHooks();

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool persistent_ = false;
    bool destroyPending_ = false;
    bool constructing_ = false;  // built by a template; hooks wait until the tree is complete
    uint32_t deactivations_ = 0;
    std::vector<const PoseDriver*> poseDrivers_;
    size_t sceneSlot_ = 0;  // index in the scene's object list
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    // getComponent's answers by type (pointer identity of the type's info object).
    struct Lookup {
        const std::type_info* type;
        void* found;
    };
    mutable std::vector<Lookup> lookups_;
    Transform transform_{*this};
};

}  // namespace engine
