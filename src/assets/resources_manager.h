#pragma once

#include <deque>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/task/task.h"
#include "platform/widgets/sprite.h"

// Sprite look-up by name (item and ball icons) and short-lived visual effects spawned at a
// point. Effect requests are queued and started one per frame, so a burst of requests never
// builds every effect in the same frame. One instance in the main scene, in Instance (absent
// once it is gone).
//
// Scene fields: "tp1", "tp2" (arrays of sprite resource paths).
class ResourcesManager : public engine::Component {
  public:
    static inline engine::Ref<ResourcesManager> Instance;
    static constexpr const char* PARTICLE_PATH = "Prefabs/VFX/";

    std::vector<std::shared_ptr<const engine::Sprite>> tp1;
    std::vector<std::shared_ptr<const engine::Sprite>> tp2;
    // Every sprite of tp1 then tp2 under its own name; filled when the component starts.
    std::unordered_map<std::string, std::shared_ptr<const engine::Sprite>> loadedSprites;

    // The sprite of exactly this name (case counts), or null.
    std::shared_ptr<const engine::Sprite> GetSprite(const std::string& spriteName) const;

    // Asks for the effect "Prefabs/VFX/" + id at world position vec, removed lifeTime seconds
    // after it appears. Nothing happens at once: requests start in request order, one per
    // frame, and each appears after the next physics step following its start. Any time on
    // the main thread, also from physics hooks.
    void InstantiateVfx(const std::string& id, glm::vec3 vec, float lifeTime);

    // Start-up step: waits for one physics step.
    engine::Task Preload();

    void readFields(engine::FieldReader& r) override;

  protected:
    void awake() override;
    void start() override;
    void update() override;

  private:
    void fillSprites();
    engine::Task spawnVfx(std::string id, glm::vec3 vec, float lifeTime);

    std::deque<engine::Task> effectQueue;
};
