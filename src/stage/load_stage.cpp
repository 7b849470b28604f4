// Building a stage from its file, and putting a built stage back to its start.
#include <nlohmann/json.hpp>

#include "platform/anim/tweens.h"
#include "platform/core/engine.h"
#include "platform/physics/rigid_body.h"
#include "platform/resources/data_files.h"
#include "platform/resources/resources.h"
#include "platform/storage/record_json.h"
#include "play/glimmet_obstacle.h"
#include "services/zorvik.h"
#include "stage/game_manager.h"
#include "stage/key_map.h"
#include "ui/ui_manager.h"

namespace {

void resetTargets(const Section& section) {
    if (!section.glimmetObstacles) return;
    for (const auto& target : *section.glimmetObstacles)
        if (GlimmetObstacle* o = target.get()) o->ResetRagdoll();
}

// The root and every active object below it, root first.
void snapshotHierarchy(E_Environment& env, engine::GameObject& root) {
    env.snapshot(root);
    for (engine::GameObject* child : root.children())
        if (child->activeSelf()) snapshotHierarchy(env, *child);
}

// Far more objects than any stage places; a file with more is refused rather than built for
// minutes.
constexpr size_t kMaxStageObjects = 5000;

bool hasObjectList(const std::string& text) {
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    return doc.is_object() && doc.contains("objs");
}

}  // namespace

engine::Task GameManager::LoadStage(int level) {
    ZORVIK::Log("LoadStage:  " + std::to_string(level));
    if (level == currStage && e_environment)
        co_await restore();
    else
        co_await rebuild(level);
}

engine::Task GameManager::rebuild(int level) {
    engine::Scene& scene = gameObject().scene();
    sections.clear();
    bodyStarts_.clear();
    currStage = level;
    if (engine::GameObject* root = environment.get()) {
        if (e_environment) e_environment->clearSnapshot();
        scene.destroy(*root);
        engine::Tweens::killAll();
        co_await engine::nextPhysicsStep();
        co_await engine::nextPhysicsStep();
    }
    environment = &scene.createObject("Environment");

    const std::string file = "/Map/default/" + std::to_string(level) + ".txt";
    const engine::DataText read = co_await engine::DataFiles::readTextAsync(file);
    if (!read.ok()) {
        ZORVIK::LogError("Error while retrieving stage data");
        ZORVIK::LogError("stage file " + file + ": " + read.error);
        // Without a record the same stage number is read again next time instead of being
        // restored from an empty snapshot (which would show an empty stage for good).
        e_environment.reset();
        co_return;
    }

    // A stage that cannot be built keeps no record, so asking for it again reads it again.
    auto record = std::make_unique<E_Environment>();
    if (const engine::RecordResult parsed = engine::readRecord(read.text, *record); !parsed) {
        ZORVIK::LogError("stage file " + file + ": " + parsed.error);
        e_environment.reset();
        co_return;
    }
    if (!hasObjectList(read.text)) {
        ZORVIK::LogError("stage file " + file + ": no \"objs\" list");
        e_environment.reset();
        co_return;
    }
    if (record->objs.size() > kMaxStageObjects) {
        ZORVIK::LogError("stage file " + file + ": " + std::to_string(record->objs.size()) +
                         " objects, more than the " + std::to_string(kMaxStageObjects) +
                         " a stage may place");
        e_environment.reset();
        co_return;
    }
    const KeyMapResult keys = parseKeyMap(record->ds);
    if (!keys.ok()) {
        ZORVIK::LogError("stage file " + file + ": " + keys.error);
        e_environment.reset();
        co_return;
    }
    record->dicts = keys.dicts;
    e_environment = std::move(record);
    E_Environment& env = *e_environment;

    int counter = 0;
    for (size_t i = 0; i < env.objs.size(); ++i) {
        E_Object& obj = env.objs[i];
        const auto path = env.dicts.find(obj.k);
        if (path == env.dicts.end()) {
            ZORVIK::LogError("stage file " + file + ": objs[" + std::to_string(i) + "] names key " +
                             std::to_string(obj.k) + ", which the key map does not hold");
            e_environment.reset();
            co_return;
        }
        const auto source = engine::Resources::load<engine::Template>(trimmed(path->second));
        engine::GameObject* instance = source ? engine::instantiate(*source) : nullptr;
        if (!instance) {
            ZORVIK::LogWarning("stage file " + file + ": objs[" + std::to_string(i) +
                               "]: no template at '" + trimmed(path->second) + "'");
            continue;
        }
        instance->setParent(environment.get(), true);
        placeFromThousandths(*instance, obj.p, obj.r, obj.s);
        snapshotHierarchy(env, *instance);
        for (engine::RigidBody* body : instance->getComponentsInChildren<engine::RigidBody>())
            bodyStarts_.push_back({body, body->useGravity(), body->isKinematic()});

        if (Section* section = instance->getComponent<Section>()) {
            counter = 0;
            sections.emplace_back(section);
            resetTargets(*section);
            instance->setActive(false);
        } else if (++counter % 5 == 0) {
            co_await engine::nextPhysicsStep();
        }
    }
    co_await engine::nextPhysicsStep();
    co_await finish(level);
}

engine::Task GameManager::restore() {
    for (auto& [ref, reset] : e_environment->sceneObjects) {
        engine::GameObject* go = ref.get();
        if (!go) continue;  // destroyed since the build (nothing else to put back)
        go->transform().setPosition(reset.p.vec());
        go->transform().setEulerAngles(reset.r.vec());
        go->transform().setLocalScale(reset.s.vec());
    }
    for (const BodyStart& start : bodyStarts_)
        if (engine::RigidBody* body = start.body.get()) {
            body->setVelocity(glm::vec3(0));
            body->setAngularVelocity(glm::vec3(0));
            body->setUseGravity(start.useGravity);
            body->setIsKinematic(start.isKinematic);
        }
    co_await engine::nextPhysicsStep();
    for (const auto& ref : sections)
        if (Section* s = ref.get()) {
            resetTargets(*s);
            s->gameObject().setActive(false);
        }
    co_await finish(currStage);
}

engine::Task GameManager::finish(int level) {
    for (const auto& ball : balls) {
        if (engine::GameObject* b = ball.get()) gameObject().scene().destroy(*b);
        co_await engine::nextPhysicsStep();
    }
    if (UIManager::Instance) UIManager::Instance->SetSection(level, int(sections.size()));
    currSection = -1;
    if (!sections.empty()) NextSection();
}
