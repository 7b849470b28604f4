#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/resources/template.h"
#include "platform/task/task.h"
#include "stage/scene_singleton.h"
#include "stage/section.h"
#include "stage/stage_records.h"

namespace engine {
class RigidBody;
struct Template;
}  // namespace engine
class Ball;
class NewTrajectory;
class VibrateController;
class AdsManager;
class Rotator;
class GlimmetEquipment;
class rewindEffect;

// The controller of stage play: holds the built stage's sections, counts the catches of the
// section in play, decides after each catch between another ball, the next section and a won
// stage, and passes a ball that came to rest uncaught on as a loss. Reached through
// GameManager::Instance().
class GameManager : public SceneSingleton<GameManager> {
  public:
    std::vector<engine::Ref<Section>> sections;
    int currStage = 0;
    int currSection = -1;  // -1 from a build until the first section is entered
    int ballCatch = 0;
    engine::Ref<engine::GameObject> environment;  // the stage root "Environment"
    engine::Ref<NewTrajectory> trajectoryPlayer;
    bool IsBallFlying = false;
    std::function<void()> ballStopped;  // run when a thrown ball has come to rest uncaught
    std::vector<engine::Ref<engine::GameObject>> balls;  // readied in this section, oldest first
    engine::Ref<VibrateController> vibration;
    engine::Ref<AdsManager> adsManager;       // the advert wrapper
    engine::Ref<Rotator> rotatorGlimmet;      // the turntable under the player character
    engine::Ref<GlimmetEquipment> equipment;  // what the player character wears
    engine::Ref<engine::GameObject> enviVfxParent;
    std::vector<std::shared_ptr<const engine::Template>> specialFx;  // slot 0: snow
    std::vector<engine::Ref<engine::GameObject>> specialFxLoaded;    // instances, made on use
    bool isRewind = false;                                           // a rewind is running
    engine::TaskHandle rewindTask;

    // After every catch and once a stage is ready.
    void NextSection();
    // The thrown ball has stopped moving.
    void BallStopped();
    Section* GetSection(int i) const;
    // The root of the section in play (the last one once past the end); null without one.
    engine::GameObject* GetCurrentSection() const;
    void ShowSpecialFXParticle(Section::SpecialFX fx, bool isEnable);
    // From a finished section until the next one has grown into view (or the stage is won):
    // no throw may start meanwhile.
    bool changingSection() const { return changingSection_; }

    // Builds stage `level`, or puts the built one back to its start when it is the same stage.
    engine::Task LoadStage(int level);
    // Reads stage `level`'s file and loads the templates it places, in the background, so
    // that a LoadStage of it later finds them loaded; then builds their instances ahead, off
    // the scene, in parts within the frames' building-ahead share, until a load begins. Changes
    // nothing in the scene.
    engine::Task PrefetchStage(int level);
    // A LoadStage is on its way (the sections are not all there yet).
    bool loadingStage() const { return loadedRun_ != loadRun_; }

    // Plays the lost ball (the last of `balls`) back along its recorded flight under the
    // screen effect, the throw reversed into the hand; then play goes on with that ball.
    void Rewind();
    // Ends a running rewind and gives play back; every catch calls it.
    void StopRewind();
    // The rewind's screen effect on or off; nothing when the scene gives none.
    void ActivateRewindFx(bool activate);

    void readFields(engine::FieldReader& r) override;

  protected:
    void start() override;

  private:
    engine::Task sectionChange();
    // `run` numbers the load; a later LoadStage supersedes it.
    engine::Task rebuild(int level, uint64_t run);
    engine::Task restore(uint64_t run);
    engine::Task finish(int level, uint64_t run);
    bool superseded(uint64_t run) const { return run != loadRun_; }
    // Builds objs[i] of the record under the stage root: a prop, a section (left hidden), a
    // template that does not load (skipped), or a key the key map lacks (the build stops).
    enum class Built { Prop, Section, Skipped, Stop };
    Built buildObject(E_Environment& record, size_t i, const std::string& file);
    // A new instance of source: the first one PrefetchStage built ahead for the stage being
    // built, else one built now.
    engine::GameObject* instantiateStageObject(
        const std::shared_ptr<const engine::Template>& source);

    uint64_t loadRun_ = 0;
    uint64_t loadedRun_ = 0;  // the last load that got to its end
    engine::Task rewindBall(engine::Ref<Ball> ball);

    engine::Ref<rewindEffect> rewindFx;  // the rewind's screen effect, set in the scene

    std::unique_ptr<E_Environment> e_environment;
    bool changingSection_ = false;
    // How each body of the built stage started: a restore also stops it and gives it back
    // its gravity switch (a hit floating platform would otherwise fall again at once).
    struct BodyStart {
        engine::Ref<engine::RigidBody> body;
        bool useGravity;
        bool isKinematic;
    };
    std::vector<BodyStart> bodyStarts_;
    // Instances PrefetchStage built ahead for stage preparedLevel_, in the order of its objects.
    struct Prepared {
        std::shared_ptr<const engine::Template> source;
        engine::PreparedInstance instance;
    };
    std::vector<Prepared> prepared_;
    int preparedLevel_ = 0;
    // The file text PrefetchStage read for preparedLevel_ and its record, still unbuilt: a
    // build that reads the same text copies the record instead of parsing the text again.
    std::string preparedText_;
    std::unique_ptr<const E_Environment> preparedRecord_;
};
