#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/task/task.h"

namespace engine {
struct Template;
}

namespace PreloadUtil {

// Loaders of templates and sounds by path that call their action exactly once: each requests
// an asynchronous load, checks for it at once and then once per physics step.
class PreLoader : public engine::Component {
  public:
    using Act = std::function<void(engine::GameObject*)>;

    // A new instance at the scene root (or null); with waitMore one physics step passes
    // between creating it and calling act.
    static engine::Task Load(std::string path, Act act, bool waitMore = false);
    // A new instance under parent, keeping the template's local placement; with waitMore one
    // physics step passes before act.
    static engine::Task Load(std::string path, Act act, engine::Ref<engine::GameObject> parent,
                             bool waitMore = false);
    // The loaded template itself (null when the path is not a template); then one physics
    // step.
    static engine::Task LoadObj(std::string path,
                                std::function<void(std::shared_ptr<const engine::Template>)> act);
    // The loaded sound clip (null when the path is not a sound); then one physics step.
    engine::Task LoadAudio(std::string path,
                           std::function<void(std::shared_ptr<const engine::AudioClip>)> act);

    template <class T>
    static T* Get(engine::GameObject* obj) {
        return obj ? obj->getComponent<T>() : nullptr;
    }
};

}  // namespace PreloadUtil
