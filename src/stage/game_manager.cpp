/*
 * Runs the play of a built stage from one section to the next. Each call of NextSection either
 * asks the trajectory player for another ball or starts sectionChange, a task that swaps the
 * sections over several frames or declares the stage won. The two share currSection, ballCatch and
 * balls, and changingSection_ stays set from the decision until the new section has grown. The
 * rest sets up the device at start, passes on a stopped ball and switches the snow effect.
 */
#include "stage/game_manager.h"

#include "platform/anim/tweens.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/render/particle_system.h"
#include "platform/resources/field_reader.h"
#include "platform/resources/template.h"
#include "play/animation_object_manager.h"
#include "play/new_trajectory.h"
#include "play/rotator.h"
#include "services/ads_manager.h"
#include "services/vibrate_controller.h"
#include "services/zorvik.h"
#include "stage/rewind_effect.h"
#include "ui/ui_gameplay.h"
#include "ui/ui_manager.h"

GLIMMET_REGISTER_COMPONENT(GameManager, "GameManager");

void GameManager::readFields(engine::FieldReader& r) {
    r("trajectoryPlayer", trajectoryPlayer);
    r("vibration", vibration);
    r("adsManager", adsManager);
    r("rotatorGlimmet", rotatorGlimmet);
    r("enviVfxParent", enviVfxParent);
    r("specialFx", specialFx);
    r("rewindFx", rewindFx);
}

void GameManager::start() {
    // Device settings, once, in this order.
    engine::Application::setTargetFrameRate(30);
    engine::Application::setScreenNeverSleeps(true);
    ZORVIK::isDebugBuild = engine::Application::isDebugBuild();
    engine::Input::setMultiTouchEnabled(false);
    engine::Tweens::setCapacity(1000, 500);
    engine::Tweens::setLogLevel(engine::LogLevel::Error);
    if (engine::GameObject* env = environment.get()) gameObject().scene().destroy(*env);
    ActivateRewindFx(false);
    // Devices reporting 2048 MB or less get quality level 1, larger ones level 0.
    engine::Application::setQualityLevel(engine::Application::systemMemoryMB() <= 2048 ? 1 : 0);
    // One empty slot per template, so slot 0 exists exactly when specialFx has an entry.
    specialFxLoaded.assign(specialFx.size(), nullptr);
}

Section* GameManager::GetSection(int i) const {
    if (i < 0 || i >= int(sections.size())) return nullptr;
    return sections[size_t(i)].get();
}

engine::GameObject* GameManager::GetCurrentSection() const {
    // An index equal to the size is let through and gives the last section: with 3 sections, 3
    // yields sections[2] and 4 yields null.
    if (sections.empty() || currSection < 0 || currSection > int(sections.size())) return nullptr;
    const Section* s = currSection == int(sections.size()) ? sections.back().get()
                                                           : sections[size_t(currSection)].get();
    return s ? &s->gameObject() : nullptr;
}

void GameManager::NextSection() {
    // After a build currSection is -1, GetSection returns null, and the call goes straight on to
    // enter the first section.
    if (const Section* section = GetSection(currSection);
        section && ballCatch < section->maxBalls) {
        if (NewTrajectory* t = trajectoryPlayer.get()) t->Reload();
        return;
    }
    if (NewTrajectory* t = trajectoryPlayer.get()) t->throwAnimation = false;
    ballCatch = 0;
    // currSection is raised only later, inside the task, so the index about to be entered is
    // passed here.
    if (UIManager::Instance) UIManager::Instance->UpdateSection(currSection + 1);
    // Set before the task starts, so throws are already refused during its opening wait.
    changingSection_ = true;
    engine::startTask(*this, sectionChange());
}

// With 3 sections, currSection goes from -1 to 0, 1 and 2 on successive runs; the next run finds 2
// + 1 < 3 false and wins the stage.
engine::Task GameManager::sectionChange() {
    ZORVIK::Log("_NextSection Called (" + std::to_string(currSection + 1) + ")");
    co_await engine::waitSeconds(0.5f);
    UIManager* ui = UIManager::Instance.get();
    if (currSection + 1 < int(sections.size())) {
        ++currSection;
        if (ui) ui->isGame = false;
        // The growth may end after this task has, so the callbacks hold a reference they can test
        // instead of a bare this.
        const engine::Ref<GameManager> self(this);
        // The section is read when the action runs; running it again restarts the growth.
        auto grow = [self] {
            GameManager* gm = self.get();
            if (!gm) return;
            Section* s = gm->GetSection(gm->currSection);
            if (!s) return;
            Anim::AnimationObjectManager::Growth(s->gameObject(), glm::vec3(1), 0.3f, [self] {
                if (GameManager* g = self.get()) g->changingSection_ = false;
                if (UIManager* u = UIManager::Instance.get())
                    u->isGame = u->CURRSTATE == Enums::UISTATE::GAMEPLAY;
            });
        };
        // currSection is already raised here: index 0 has no predecessor to shrink, so its growth
        // starts at once.
        if (currSection != 0) {
            if (Section* previous = GetSection(currSection - 1))
                Anim::AnimationObjectManager::Shrinked(previous->gameObject(), 0.3f, grow);
            else
                grow();
        } else {
            grow();
        }
        for (const auto& ball : balls)
            if (engine::GameObject* b = ball.get()) gameObject().scene().destroy(*b);
        // Rewind replays the last entry of this list, so balls of the finished section must not
        // stay in it.
        balls.clear();
        co_await engine::nextPhysicsStep();
        if (NewTrajectory* t = trajectoryPlayer.get()) t->Reload();
    } else {
        ZORVIK::LogWarning("Last Section! currSection >= sections Length!");
        // No growth callback will run on this path, so the flag is cleared here.
        changingSection_ = false;
        if (ui) ui->WinGame();
    }
    if (ui) {
        ui->isRecord = false;
        if (UIGameplay* g = ui->uiGameplay.get()) g->SetCurrentBall();
    }
}

void GameManager::BallStopped() {
    ZORVIK::LogWarning("BallStopped called!");
    // Calling an empty std::function throws, hence the test.
    if (ballStopped) ballStopped();
}

namespace {

void setParticlesPlaying(engine::GameObject& effect, bool playing) {
    for (engine::ParticleSystem* p : effect.getComponentsInChildren<engine::ParticleSystem>(true))
        playing ? p->play() : p->stop();
}

}  // namespace

void GameManager::ShowSpecialFXParticle(Section::SpecialFX fx, bool isEnable) {
    for (const auto& slot : specialFxLoaded)
        if (engine::GameObject* fxObject = slot.get()) setParticlesPlaying(*fxObject, false);
    // Everything loaded has been stopped by now, so a value other than SNOW simply leaves all
    // effects off.
    if (fx != Section::SpecialFX::SNOW || specialFxLoaded.empty()) return;
    if (!specialFxLoaded[0] && !specialFx.empty() && specialFx[0])
        specialFxLoaded[0] = engine::instantiate(*specialFx[0], enviVfxParent.get());
    if (engine::GameObject* snow = specialFxLoaded[0].get()) setParticlesPlaying(*snow, isEnable);
}
