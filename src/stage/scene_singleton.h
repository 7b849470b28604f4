#pragma once

#include <mutex>
#include <string>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/resources/component_registry.h"

// Base of scene components that have one shared instance per type, found or created on first
// use: GameManager::Instance(). Once an instance of T has been destroyed (the game is ending),
// Instance() yields null for the rest of the run and never creates another.
template <class T>
class SceneSingleton : public engine::Component {
  public:
    static T* Instance() {
        resetOnNewRun();
        if (applicationIsQuitting) return nullptr;
        std::lock_guard guard(lock());
        if (!_instance) {
            engine::Scene& scene = engine::Engine::current().scene();
            const auto found = scene.findObjectsOfType<T>();
            if (!found.empty()) _instance = found.front();
            if (found.size() >= 2) {
                _instance->gameObject().setPersistent(true);
            } else if (!_instance) {
                engine::GameObject& go = scene.createObject(
                    "(singleton) " + engine::ComponentRegistry::nameOf(typeid(T)));
                _instance = &go.template addComponent<T>();
                go.setPersistent(true);
            }
        }
        return _instance.get();
    }

    // The shared instance if one exists (stored or in the scene); never creates one.
    static T* existingInstance() {
        resetOnNewRun();
        if (applicationIsQuitting) return nullptr;
        if (_instance) return _instance.get();
        return engine::Engine::current().scene().template findObjectOfType<T>();
    }

  protected:
    // Subclasses that need the destroy notification override onDestroyed().
    void onDestroy() final {
        resetOnNewRun();
        applicationIsQuitting = true;
        onDestroyed();
    }
    virtual void onDestroyed() {}

  private:
    // Each engine is one run of the game: the shared state starts over with it.
    static void resetOnNewRun() {
        if (run_ == engine::Engine::runId()) return;
        run_ = engine::Engine::runId();
        _instance = nullptr;
        applicationIsQuitting = false;
    }
    static std::mutex& lock() {
        static std::mutex m;
        return m;
    }

    static inline engine::Ref<T> _instance;
    static inline bool applicationIsQuitting = false;
    static inline uint64_t run_ = 0;
};
