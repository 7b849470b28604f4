#pragma once

#include <glm/glm.hpp>
#include "platform/core/component.h"

#include "platform/core/ref.h"
#include "platform/task/task.h"
#include "shop/user_data.h"
#include "ui/enums.h"

class UIGameplay;
namespace engine {
class Camera;
}

// The screen controller and holder of the run-time state the screens share. One instance,
// stored in Instance when it is created; Instance reads absent once it is gone.
class UIManager : public engine::Component {
  public:
    static inline engine::Ref<UIManager> Instance;

    engine::Ref<UIGameplay> uiGameplay;

    bool isGame = false;    // the player may aim and throw
    bool isRecord = false;  // a thrown ball's flight is being recorded for a rewind
    bool isRewind = false;  // a recorded replay is running
    Enums::UISTATE CURRSTATE = Enums::UISTATE::LOADING;
    int tempGems = 0;  // gems collected in the stage being played
    int loseStreak = 0;
    bool canDoRewind = false;
    UserData userData;                // the player record, loaded when this starts
    engine::Ref<engine::Camera> cam;  // the main camera (taken at start when not set)
    float duration = 0.1f;            // seconds of the camera's move between the views

    // The built stage's number and section count, for the overlay.
    void SetSection(int level, int totalSection);
    // Sections finished so far, for the overlay.
    void UpdateSection(int currSection);
    // The tap that starts play: GAMEPLAY at once, input accepted 0.1 s later.
    void StartGame();
    void WinGame();
    void LoseGame();
    // Enters a state and applies its entry actions; nothing when it is the current state.
    void SetUIState(Enums::UISTATE NEXTSTATE, bool isLoadStage);
    bool CanDoSkipLevel() const { return loseStreak > 1; }
    // Stage numbers run 1..maxLevel-1; a multiple of maxLevel (0 included) becomes 1.
    void CheckingLevelMax();
    // The camera to the shop view (closer, facing the player) and back to the play view.
    void ShopView();
    void PlayView();

    void readFields(engine::FieldReader& r) override;

  protected:
    void awake() override;
    void start() override;
    engine::Task Waitasec();

  private:
    void setTurntable(bool on);

    int maxLevel = 26;
    glm::vec3 shopViewPos{0, 2, 8.2f};
    glm::vec3 shopViewRot{10, 180, 0};
    glm::vec3 PlayViewPos{0};  // taken from the camera at start
    glm::vec3 PlayViewRot{31.817f, 0, 0};
    float orthoSize = 5;  // taken from the camera at start
};
