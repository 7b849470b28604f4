/*
 * Measures idle movement by playing it: a temporary engine with physics, tweens and animation
 * instantiates the template, and marker points on every collider are recorded frame by frame. The
 * widest spread of any one marker becomes that part's sway, which the lookups then read by name.
 * Measuring changes shared state, as it repoints the resource and data roots to the given content
 * and empties the resource cache before and after.
 */
#include "obstacle_sway.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "platform/anim/animation_module.h"
#include "platform/anim/tween_module.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/resources/data_files.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"

namespace {

// Points of a part that are followed: its collider's center and a part's length along each
// of its axes, so that both turning and moving show.
constexpr float kReach = 0.1f;
constexpr float kFrame = 1.0f / 30;

// The offsets are added in local space, before the transform, so they turn with the part. A turn
// about the center leaves the first mark still but moves others: 90 degrees at unit scale shifts a
// mark by about 0.14.
std::array<glm::vec3, 7> marks(const engine::Collider& c) {
    const engine::Transform& t = c.transform();
    const glm::vec3 m = c.center();
    return {t.transformPoint(m),
            t.transformPoint(m + glm::vec3(kReach, 0, 0)),
            t.transformPoint(m - glm::vec3(kReach, 0, 0)),
            t.transformPoint(m + glm::vec3(0, kReach, 0)),
            t.transformPoint(m - glm::vec3(0, kReach, 0)),
            t.transformPoint(m + glm::vec3(0, 0, kReach)),
            t.transformPoint(m - glm::vec3(0, 0, kReach))};
}

}  // namespace

ObstacleSway ObstacleSway::measure(const std::filesystem::path& contentDir,
                                   const std::string& templatePath, float seconds) {
    ObstacleSway out;
    engine::Resources::setRoot(contentDir / "resources");
    engine::DataFiles::setRoot(contentDir / "data");
    engine::Resources::clearCache();
    {
        engine::Engine eng{engine::EngineConfig{true, kFrame}};
        eng.addModule(std::make_unique<engine::PhysicsWorld>());
        eng.addModule(std::make_unique<engine::TweenModule>());
        eng.addModule(std::make_unique<engine::AnimationModule>());
        const auto source = engine::Resources::load<engine::Template>(templatePath);
        engine::GameObject* obstacle = source ? engine::instantiate(*source) : nullptr;
        if (obstacle) {
            eng.runFrames(1);
            const auto colliders = obstacle->getComponentsInChildren<engine::Collider>();
            std::vector<std::vector<std::array<glm::vec3, 7>>> poses(colliders.size());
            // The pose is taken before the frame is stepped, so even zero seconds records one
            // pose.
            for (int f = 0; f * kFrame <= seconds; ++f) {
                for (size_t i = 0; i < colliders.size(); ++i)
                    poses[i].push_back(marks(*colliders[i]));
                eng.frame();
            }
            for (size_t i = 0; i < colliders.size(); ++i) {
                // Compares all pairs of poses, not just each with the first: a mark swinging 0.1
                // to either side of its start scores 0.2. The work grows with the square of the
                // pose count.
                float sway = 0;
                for (const auto& a : poses[i])
                    for (const auto& b : poses[i])
                        for (size_t k = 0; k < a.size(); ++k)
                            sway = std::max(sway, glm::distance(a[k], b[k]));
                // Indexing creates the entry, so a motionless part is still listed, with 0. Parts
                // that share a name keep the larger sway.
                float& known = out.sway_[colliders[i]->gameObject().name()];
                known = std::max(known, sway);
            }
        }
    }
    engine::Resources::clearCache();
    return out;
}

float ObstacleSway::of(const std::string& part) const {
    const auto it = sway_.find(part);
    return it == sway_.end() ? 0.0f : it->second;
}

float ObstacleSway::largest() const {
    float most = 0;
    for (const auto& [part, sway] : sway_) most = std::max(most, sway);
    return most;
}
