#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/ref.h"

namespace engine {

// Owns every game object. Creation is immediate; destruction is deferred to the end of the
// frame (flushDestroyed), so handles and pointers stay valid for the rest of the frame.
// The engine drives the per-frame passes below in the order written down in engine.h.
class Scene {
  public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // A new active object under parent (null: a root), at the parent's origin.
    GameObject& createObject(std::string name, GameObject* parent = nullptr);

    // Schedules the object, its descendants and their components for removal at the end of
    // the frame. Repeated calls are harmless.
    void destroy(GameObject& object);
    void destroy(Component& component);
    // Removes at once, running the disable and destroy hooks. For the engine's own use
    // (failed template builds, shutdown); game code uses destroy().
    void destroyImmediate(GameObject& object);

    const std::vector<GameObject*>& roots() const { return roots_; }
    // The object at a "/"-separated path from a root name ("Root/Child"), or null.
    GameObject* find(std::string_view path) const;

    // Components of type T in creation order; without includeInactive only those whose
    // object is active in the hierarchy.
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (c && !c->destroyed_ && (includeInactive || c->gameObject().activeInHierarchy()))
                if (T* t = componentCast<T>(c)) out.push_back(t);
        return out;
    }
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (Component* c : components_)
            if (c && !c->destroyed_ && (includeInactive || c->gameObject().activeInHierarchy()))
                if (T* t = componentCast<T>(c)) return t;
        return nullptr;
    }

    size_t objectCount() const { return objects_.size(); }

    // Frame passes, called by the engine.
    void runStart();
    void runUpdate();
    void runFixedUpdate();
    void broadcastApplicationPause(bool paused);
    void flushDestroyed();

    // Template building: objects created between begin and end get no hooks until end, which
    // then awakes and enables the finished tree (if it is active in the hierarchy).
    void beginConstruction(GameObject& root);
    void endConstruction(GameObject& root);

    // Objects built off the scene, ahead of the frame that needs them: they are in none of the
    // scene's lists and their components are not registered (nothing walks, finds, starts or
    // updates them) until adopt() hands them to the scene, in the order they were made. Until
    // then the tree owns them; dropping it deletes them without hooks.
    struct DetachedTree {
        std::vector<std::unique_ptr<GameObject>> objects;  // creation order, the root first
        std::vector<Component*> components;                // attach order
    };
    // Between begin and end, every object created and component attached goes to `tree`.
    // Only for a build that runs no hooks (template construction).
    void beginDetached(DetachedTree& tree) { detached_ = &tree; }
    void endDetached() { detached_ = nullptr; }
    // Makes the tree's objects and components the scene's, as if they had been created now:
    // after everything the scene holds, in the tree's own order. Returns the root (a root of
    // the scene), still under construction; the tree is left empty.
    GameObject& adopt(DetachedTree& tree);

  private:
    friend class GameObject;
    friend class Component;

    void registerComponent(Component& c);
    // Something may have made a waiting component ready to start (it was added, its object
    // became active, it was enabled): the next start pass looks through the waiting ones.
    void mayStart() { ++startChanges_; }
    // A component started, was enabled, disabled, destroyed or removed, or an object's
    // activation changed: the list of running components is made again before it is used.
    void runningChanged() { ++runningChanges_; }
    // The components a pass calls: those running (started, active, enabled) and not known to
    // lack its hook when runningChanges_ was `at`, with their slots.
    struct Running {
        Component* component;
        size_t slot;
    };
    struct RunningList {
        std::vector<Running> entries;
        uint64_t at = ~uint64_t(0);
    };
    // Calls hook on every started, active and enabled component in creation order, as a
    // walk of every component would, but looks only at those of the list (until something
    // changes during the pass: then the walk takes over where it is). Components whose flag
    // `lacks` is set have only the base hook, which does nothing, and are left out.
    template <class Hook>
    void forEachRunning(RunningList& list, bool Component::*lacks, Hook&& hook);
    void scheduleDestroy(GameObject& object);
    void removeNow(GameObject& object);
    void removeComponentNow(Component& c);
    void setRoot(GameObject& object, bool isRoot);

    std::vector<std::unique_ptr<GameObject>> objects_;  // creation order
    std::vector<GameObject*> roots_;
    std::vector<Component*> components_;        // creation order; null once removed
    std::vector<Ref<Component>> pendingStart_;  // created, not started (inactive ones wait)
    uint64_t startChanges_ = 0;
    uint64_t startPassAt_ = ~uint64_t(0);  // startChanges_ when the last pass began
    RunningList runningUpdate_, runningFixedUpdate_;
    uint64_t runningChanges_ = 0;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    bool objectsRemoved_ = false;
    bool componentsRemoved_ = false;  // components_ has null slots to close
    DetachedTree* detached_ = nullptr;
};

}  // namespace engine
