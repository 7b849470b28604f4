/*
 * Coroutines that turn a resource path into an instance, a template or a sound clip and hand it to
 * a callback. Each starts its request, waits in arrived and then calls act; a load without a
 * result still reaches act, as null. Load can pause between creating the instance and act, while
 * LoadObj and LoadAudio pause after act, so code awaiting them resumes a physics step later.
 */
#include "assets/pre_loader.h"

#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"
#include "platform/widgets/button.h"
#include "platform/widgets/image.h"
#include "platform/widgets/text.h"

namespace PreloadUtil {

GLIMMET_REGISTER_COMPONENT(PreLoader, "PreLoader");

namespace {

// Takes the request by reference, so it must outlive the wait; the callers keep it in their own
// coroutine frame.
template <class T>
engine::Task arrived(engine::AsyncOp<std::shared_ptr<const T>>& request) {
    while (!request.isDone()) co_await engine::nextPhysicsStep();
}

}  // namespace

engine::Task PreLoader::Load(std::string path, Act act, bool waitMore) {
    auto request = engine::Resources::loadAsync<engine::Template>(path);
    co_await arrived(request);
    engine::GameObject* instance = nullptr;
    if (const auto& tmpl = request.result()) instance = engine::instantiate(*tmpl);
    // Held as a Ref because the instance may be destroyed during the physics step below; act then
    // gets null instead of a dangling pointer.
    const engine::Ref<engine::GameObject> ref(instance);
    if (waitMore) co_await engine::nextPhysicsStep();
    act(ref.get());
}

engine::Task PreLoader::Load(std::string path, Act act, engine::Ref<engine::GameObject> parent,
                             bool waitMore) {
    auto request = engine::Resources::loadAsync<engine::Template>(path);
    co_await arrived(request);
    engine::GameObject* instance = nullptr;
    // The parent is resolved only after the load, as it may have been destroyed in the meantime.
    if (const auto& tmpl = request.result()) instance = engine::instantiate(*tmpl, parent.get());
    const engine::Ref<engine::GameObject> ref(instance);
    if (waitMore) co_await engine::nextPhysicsStep();
    act(ref.get());
}

engine::Task PreLoader::LoadObj(std::string path,
                                std::function<void(std::shared_ptr<const engine::Template>)> act) {
    auto request = engine::Resources::loadAsync<engine::Template>(path);
    co_await arrived(request);
    act(request.result());
    co_await engine::nextPhysicsStep();
}

engine::Task PreLoader::LoadAudio(
    std::string path, std::function<void(std::shared_ptr<const engine::AudioClip>)> act) {
    auto request = engine::Resources::loadAsync<engine::AudioClip>(path);
    co_await arrived(request);
    act(request.result());
    co_await engine::nextPhysicsStep();
}

}  // namespace PreloadUtil
