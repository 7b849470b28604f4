// Building a stage from its file, and putting a built stage back to its start.
//
// Loads may overlap (the screens start one on every return to the main menu without waiting
// for it): the load started last owns the stage, and an older one ends at its next resume
// point without touching anything again. A rebuild keeps the record it builds in its own
// frame and hands it to the controller only once every object is placed, so a restore never
// starts from a stage half built.
#include "platform/anim/tweens.h"
#include "platform/core/engine.h"
#include "platform/physics/rigid_body.h"
#include "platform/resources/data_files.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"
#include "play/glimmet_obstacle.h"
#include "services/zorvik.h"
#include "stage/game_manager.h"
#include "stage/key_map.h"
#include "stage/stage_file.h"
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

}  // namespace

engine::Task GameManager::LoadStage(int level) {
    const uint64_t run = ++loadRun_;
    ZORVIK::Log("LoadStage:  " + std::to_string(level));
    if (level == currStage && e_environment)
        co_await restore(run);
    else
        co_await rebuild(level, run);
    if (!superseded(run)) loadedRun_ = run;
}

engine::Task GameManager::PrefetchStage(int level) {
    const uint64_t run = loadRun_;
    const std::string file = "/Map/default/" + std::to_string(level) + ".txt";
    const engine::DataText read = co_await engine::DataFiles::readTextAsync(file);
    if (!read.ok()) co_return;  // the build says why
    StageFileRead parsed = readStageFile(read.text, file);
    if (!parsed.ok() || parsed.environment->objs.size() > kMaxStageObjects) co_return;
    std::vector<std::string> paths;
    for (const auto& [key, path] : parsed.environment->dicts) paths.push_back(trimmed(path));
    co_await engine::prefetchTemplates(std::move(paths));
    // A whole section is built in the frame that places it; building its tree here, a few
    // objects a frame, leaves that frame only the activation. A load that has begun since
    // builds the rest.
    if (loadRun_ != run) co_return;
    prepared_.clear();
    preparedLevel_ = level;
    preparedText_ = read.text;
    preparedRecord_ = std::move(parsed.environment);
    const E_Environment& record = *preparedRecord_;
    engine::FrameBudget& budget = engine::FrameBudget::buildingAhead();
    for (const E_Object& obj : record.objs) {
        const auto path = record.dicts.find(obj.k);
        if (path == record.dicts.end()) co_return;
        auto source = engine::Resources::load<engine::Template>(trimmed(path->second));
        if (!source) continue;
        engine::InstancePreparation building(*source);
        for (bool done = false; !done;) {
            while (budget.spent()) {
                co_await engine::nextFrame();
                if (loadRun_ != run) co_return;
            }
            const size_t before = building.objectsBuilt();
            done = building.step();
            budget.spend(building.objectsBuilt() - before);
        }
        if (engine::PreparedInstance instance = building.take())
            prepared_.push_back({std::move(source), std::move(instance)});
    }
}

engine::GameObject* GameManager::instantiateStageObject(
    const std::shared_ptr<const engine::Template>& source) {
    if (preparedLevel_ == currStage)
        for (auto it = prepared_.begin(); it != prepared_.end(); ++it)
            if (it->source == source) {
                engine::PreparedInstance instance = std::move(it->instance);
                prepared_.erase(it);
                return engine::instantiate(std::move(instance));
            }
    return engine::instantiate(*source);
}

engine::Task GameManager::rebuild(int level, uint64_t run) {
    engine::Scene& scene = gameObject().scene();
    sections.clear();
    bodyStarts_.clear();
    if (preparedLevel_ != level) prepared_.clear();
    currStage = level;
    // Without a record the same stage number is read again next time instead of being
    // restored from an empty snapshot (which would show an empty stage for good).
    e_environment.reset();
    if (engine::GameObject* root = environment.get()) {
        scene.destroy(*root);
        engine::Tweens::killAll();
        co_await engine::nextPhysicsStep();
        co_await engine::nextPhysicsStep();
        if (superseded(run)) co_return;
    }
    environment = &scene.createObject("Environment");

    const std::string file = "/Map/default/" + std::to_string(level) + ".txt";
    const engine::DataText read = co_await engine::DataFiles::readTextAsync(file);
    if (superseded(run)) co_return;
    if (!read.ok()) {
        ZORVIK::LogError("Error while retrieving stage data");
        ZORVIK::LogError("stage file " + file + ": " + read.error);
        co_return;
    }
    StageFileRead parsed;
    if (preparedLevel_ == level && preparedRecord_ && read.text == preparedText_)
        parsed.environment = std::make_unique<E_Environment>(*preparedRecord_);
    else
        parsed = readStageFile(read.text, file);
    if (!parsed.ok()) {
        ZORVIK::LogError(parsed.error);
        co_return;
    }
    std::unique_ptr<E_Environment> record = std::move(parsed.environment);
    if (record->objs.size() > kMaxStageObjects) {
        ZORVIK::LogError("stage file " + file + ": " + std::to_string(record->objs.size()) +
                         " objects, more than the " + std::to_string(kMaxStageObjects) +
                         " a stage may place");
        co_return;
    }

    int counter = 0;
    for (size_t i = 0; i < record->objs.size(); ++i) {
        const Built built = buildObject(*record, i, file);
        if (built == Built::Stop) co_return;
        if (built == Built::Section) {
            counter = 0;
        } else if (built == Built::Prop && ++counter % 5 == 0) {
            co_await engine::nextPhysicsStep();
            if (superseded(run)) co_return;
        }
    }
    prepared_.clear();  // built ahead for objects that were not placed after all
    e_environment = std::move(record);
    co_await engine::nextPhysicsStep();
    if (superseded(run)) co_return;
    co_await finish(level, run);
}

GameManager::Built GameManager::buildObject(E_Environment& record, size_t i,
                                            const std::string& file) {
    E_Object& obj = record.objs[i];
    const std::string where = "stage file " + file + ": objs[" + std::to_string(i) + "]";
    const auto path = record.dicts.find(obj.k);
    if (path == record.dicts.end()) {
        ZORVIK::LogError(where + " names key " + std::to_string(obj.k) +
                         ", which the key map does not hold");
        return Built::Stop;
    }
    const auto source = engine::Resources::load<engine::Template>(trimmed(path->second));
    engine::GameObject* instance = source ? instantiateStageObject(source) : nullptr;
    if (!instance) {
        ZORVIK::LogError(where + ": no template at '" + trimmed(path->second) + "'");
        return Built::Skipped;
    }
    instance->setParent(environment.get(), true);
    placeFromThousandths(*instance, obj.p, obj.r, obj.s);
    snapshotHierarchy(record, *instance);
    for (engine::RigidBody* body : instance->getComponentsInChildren<engine::RigidBody>())
        bodyStarts_.push_back({body, body->useGravity(), body->isKinematic()});
    Section* section = instance->getComponent<Section>();
    if (!section) return Built::Prop;
    sections.emplace_back(section);
    resetTargets(*section);
    instance->setActive(false);  // the stage controller grows it into view
    return Built::Section;
}

engine::Task GameManager::restore(uint64_t run) {
    for (auto& [ref, reset] : e_environment->sceneObjects) {
        engine::GameObject* go = ref.get();
        if (!go) continue;  // destroyed since the build (nothing else to put back)
        engine::Transform& t = go->transform();
        // Parents come before their children, so a child whose parent was put back has a
        // new stamp by now and is put back too.
        if (t.worldStamp() == reset.placedAt) continue;
        t.setPosition(reset.p.vec());
        t.setRotation(reset.rotation);
        t.setLocalScale(reset.s.vec());
        reset.placedAt = t.worldStamp();
    }
    for (const BodyStart& start : bodyStarts_)
        if (engine::RigidBody* body = start.body.get()) {
            body->setVelocity(glm::vec3(0));
            body->setAngularVelocity(glm::vec3(0));
            body->setUseGravity(start.useGravity);
            body->setIsKinematic(start.isKinematic);
        }
    co_await engine::nextPhysicsStep();
    if (superseded(run)) co_return;
    for (const auto& ref : sections)
        if (Section* s = ref.get()) {
            resetTargets(*s);
            s->gameObject().setActive(false);
        }
    co_await finish(currStage, run);
}

engine::Task GameManager::finish(int level, uint64_t run) {
    // A copy: the section change may clear the list while this waits.
    const std::vector<engine::Ref<engine::GameObject>> readied = balls;
    for (const auto& ball : readied) {
        if (engine::GameObject* b = ball.get()) gameObject().scene().destroy(*b);
        co_await engine::nextPhysicsStep();
        if (superseded(run)) co_return;
    }
    if (UIManager::Instance) UIManager::Instance->SetSection(level, int(sections.size()));
    currSection = -1;
    if (!sections.empty()) NextSection();
}
