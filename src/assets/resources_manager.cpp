/*
 * Serves sprites by name from a table and runs visual effects as queued tasks. awake publishes
 * Instance, and start fills the table from tp1 and tp2, so GetSprite depends on start having run.
 * InstantiateVfx only appends a task; update starts the oldest one, and spawnVfx then loads,
 * places and later removes the effect on its own.
 */
#include "assets/resources_manager.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/resources/field_reader.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"
#include "services/zorvik.h"

GLIMMET_REGISTER_COMPONENT(ResourcesManager, "ResourcesManager");

std::shared_ptr<const engine::Sprite> ResourcesManager::GetSprite(
    const std::string& spriteName) const {
    const auto it = loadedSprites.find(spriteName);
    return it == loadedSprites.end() ? nullptr : it->second;
}

void ResourcesManager::InstantiateVfx(const std::string& id, glm::vec3 vec, float lifeTime) {
    // The coroutine takes id by value because its task outlives this call and the caller's string.
    effectQueue.push_back(spawnVfx(id, vec, lifeTime));
}

engine::Task ResourcesManager::Preload() {
    co_await engine::nextPhysicsStep();
}

void ResourcesManager::readFields(engine::FieldReader& r) {
    r("tp1", tp1);
    r("tp2", tp2);
}

void ResourcesManager::awake() {
    Instance = this;
}

void ResourcesManager::start() {
    fillSprites();
}

void ResourcesManager::update() {
    if (effectQueue.empty()) return;
    // Taken off the queue before it starts, so the queue is already settled if the task's code
    // requests another effect. Three requests made together start in three successive updates.
    engine::Task next = std::move(effectQueue.front());
    effectQueue.pop_front();
    engine::startTask(*this, std::move(next));
}

void ResourcesManager::fillSprites() {
    // Names are unique over both sets; the first repeat (or empty entry) ends the filling
    // there, leaving it and every later sprite out.
    for (const auto* set : {&tp1, &tp2}) {
        for (const auto& sprite : *set) {
            if (!sprite) {
                ZORVIK::LogError(
                    "ResourcesManager: an empty entry in the sprite sets; the sprites from "
                    "there on are left out");
                return;
            }
            // emplace keeps the first sprite of a name and reports false for a repeat. With names
            // a, b in tp1 and b, c in tp2, the table ends with a and b from tp1, and c is not
            // reached.
            if (!loadedSprites.emplace(sprite->name, sprite).second) {
                ZORVIK::LogError("ResourcesManager: the sprite name \"" + sprite->name +
                                 "\" occurs twice in the sprite sets; the sprites from its "
                                 "second entry on are left out");
                return;
            }
        }
    }
}

engine::Task ResourcesManager::spawnVfx(std::string id, glm::vec3 vec, float lifeTime) {
    co_await engine::nextPhysicsStep();
    const std::string path = PARTICLE_PATH + id;
    const auto effect = engine::Resources::load<engine::Template>(path);
    if (!effect) {
        ZORVIK::LogError("ResourcesManager: no effect template \"" + path + "\"");
        co_return;
    }
    // glm::quat takes w first, so (1, 0, 0, 0) is no rotation. The Ref turns null if something
    // else destroys the effect during the wait, and then nothing is left to remove.
    const engine::Ref<engine::GameObject> instance =
        engine::instantiate(*effect, nullptr, vec, glm::quat(1, 0, 0, 0));
    if (!instance) co_return;  // the template's error is in the log already
    co_await engine::waitSeconds(lifeTime);
    if (engine::GameObject* go = instance.get()) engine::Engine::current().scene().destroy(*go);
}
