#pragma once

#include <mutex>
#include <string>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/core/run_context.h"
#include "platform/resources/component_registry.h"

// Base of scene components that have one shared instance per type, found or created on first
// use: GameManager::Instance(). Once an instance of T has been destroyed (the game is ending),
// Instance() yields null for the rest of the run and never creates another. Each run (engine)
// starts over.
template <class T>
class SceneSingleton : public engine::Component {
  public:
    static T* Instance() {
        Shared& s = shared_.get();
        if (s.applicationIsQuitting) return nullptr;
        std::lock_guard guard(s._lock);
        if (!s._instance) {
            engine::Scene& scene = engine::Engine::current().scene();
            const auto found = scene.findObjectsOfType<T>();
            if (!found.empty()) s._instance = found.front();
            if (found.size() >= 2) {
                s._instance->gameObject().setPersistent(true);
            } else if (!s._instance) {
                engine::GameObject& go = scene.createObject(
                    "(singleton) " + engine::ComponentRegistry::nameOf(typeid(T)));
                s._instance = &go.template addComponent<T>();
                go.setPersistent(true);
            }
        }
        return s._instance.get();
    }

    // The shared instance if one exists (stored or in the scene); never creates one.
    static T* existingInstance() {
        Shared& s = shared_.get();
        if (s.applicationIsQuitting) return nullptr;
        if (s._instance) return s._instance.get();
        return engine::Engine::current().scene().template findObjectOfType<T>();
    }

  protected:
    // Subclasses that need the destroy notification override onDestroyed().
    void onDestroy() final {
        shared_.get().applicationIsQuitting = true;
        onDestroyed();
    }
    virtual void onDestroyed() {}

  private:
    // The run's shared state of T.
    struct Shared {
        engine::Ref<T> _instance;
        bool applicationIsQuitting = false;
        std::mutex _lock;
    };
    static inline engine::PerRun<Shared> shared_;
};
