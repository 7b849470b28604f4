#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/task/task.h"
#include "shop/user_data.h"
#include "ui/enums.h"

class Currency;
class Shop;
class UIGameplay;
class UILeaveConfirm;
class UILoading;
class UILose;
class UIMainMenu;
class UIPause;
class UITutorial;
class UIWin;
class SaveNotice;
namespace engine {
class Animator;
class Camera;
class GameObject;
}  // namespace engine

// The screen controller and holder of the run-time state the screens share: the screen
// state, which screens show, the time scale, the adverts asked for at state changes, the
// camera's play and shop views, the back key and the tap that starts play, the gems of the
// stage being played, the loss streak and the rewind permission. One instance, stored in
// Instance when it is created. The start-up screens are loaded by Preload (driven by the
// LoadManager), which hands over to the main menu with LoadingComplete.
class UIManager : public engine::Component {
  public:
    static inline engine::Ref<UIManager> Instance;
    static constexpr const char* UI_PATH = "Prefabs/UI/";

    engine::Ref<engine::GameObject> canvas;  // the UI root the screens are created under
    engine::Ref<engine::GameObject> UILoading;
    engine::Ref<engine::GameObject> UIMainMenu;
    engine::Ref<engine::GameObject> UITutorial;
    engine::Ref<engine::GameObject> UIGameplay;
    engine::Ref<engine::GameObject> UILose;
    engine::Ref<engine::GameObject> UIWin;
    engine::Ref<engine::GameObject> UILeave;
    engine::Ref<engine::GameObject> UIShop;
    engine::Ref<engine::GameObject> UICurrency;
    engine::Ref<engine::GameObject> UIPause;
    engine::Ref<engine::GameObject> UISaveNotice;  // over every screen, see ShowSaveNotice
    engine::Ref<engine::GameObject> shopBack;      // backdrop behind the player in the shop view
    engine::Ref<::UILoading> uiLoading;
    engine::Ref<::UIMainMenu> uiMainMenu;
    engine::Ref<::UIGameplay> uiGameplay;
    engine::Ref<::UILose> uiLose;
    engine::Ref<Shop> uiShop;
    engine::Ref<::UIPause> uiPause;
    engine::Ref<Currency> uiCurrency;
    engine::Ref<::UITutorial> uiTutorial;
    engine::Ref<::UIWin> uiWin;
    engine::Ref<UILeaveConfirm> uiLeaveConfirm;
    engine::Ref<SaveNotice> uiSaveNotice;

    bool isGame = false;    // the player may aim and throw
    bool isRecord = false;  // a thrown ball's flight is being recorded for a rewind
    bool isRewind = false;  // a recorded replay is running
    Enums::UISTATE CURRSTATE = Enums::UISTATE::LOADING;
    int tempGems = 0;  // gems collected in the stage being played
    int loseStreak = 0;
    bool canDoRewind = false;
    UserData userData;                // the player record, loaded when this starts
    engine::Ref<engine::Camera> cam;  // the main camera
    float duration = 0.1f;            // seconds of the camera's move between the views

    // The balance: reading gives userData.gem; writing stores it there and shows it on the gem
    // counter. Writing does not save.
    int Gems() const { return userData.gem; }
    void SetGems(int gems);

    // Enters a state and applies its entry actions; nothing when it is the current state.
    void SetUIState(Enums::UISTATE NEXTSTATE, bool isLoadStage);
    // Starts the transition task: one physics step later plays s on clip (when given) and
    // enters setState; 0.5 s after that hides clip's object (the leaving screen).
    void UITransition(engine::Animator* clip, std::string s, Enums::UISTATE setState,
                      bool isLoadStage);
    engine::Task _UITransition(engine::Ref<engine::Animator> clip, std::string s,
                               Enums::UISTATE setState, bool isLoadStage);
    // The tap that starts play: GAMEPLAY at once, input accepted 0.1 s later.
    void StartGame();
    void WinGame();
    void LoseGame();
    // Claims the stage's gems: the balance grows by tempGems and the record is saved.
    void AddGems();
    bool CanDoSkipLevel() const { return loseStreak > 1; }
    // Stage numbers run 1..maxLevel-1; a multiple of maxLevel (0 included) becomes 1.
    void CheckingLevelMax();
    // The camera to the shop view (closer, facing the player) and back to the play view.
    void ShopView();
    void PlayView();
    // The built stage's number and section count, and sections finished, for the overlay.
    void SetSection(int level, int totalSection);
    void UpdateSection(int currSection);

    // Start-up: loads every screen under canvas, one at a time (each created, its component
    // taken, then hidden), the shop backdrop and the camera's play view, wires the screens and
    // installs the stage controller's loss hook. The loading bar advances as it goes.
    engine::Task Preload();
    // Loads one screen template asynchronously (polled once per physics step), instantiates
    // it under parent keeping its local placement, and hands the instance (or null) to act.
    // The instance's tree is built over as many frames as the building-ahead budget needs.
    engine::Task Load(std::string path, std::function<void(engine::GameObject*)> act,
                      engine::Ref<engine::GameObject> parent);
    // The hand-over to the main menu once the stage is built.
    void LoadingComplete();
    // A save of userData failed: the notice says so for a while (again as the main menu
    // comes up, for a save that failed while the loading screen covered it).
    void ShowSaveNotice();

    void readFields(engine::FieldReader& r) override;

  protected:
    void awake() override;
    void start() override;
    void update() override;
    void onApplicationPause(bool pause) override;
    engine::Task Waitasec();

  private:
    void setTurntable(bool on);
    void showGemsOnCounter();
    void sendProgression(const char* status);
    void backKey();

    int maxLevel = 26;
    float shopViewSize = 3.3f;  // the camera's orthographic size in the shop view
    glm::vec3 shopViewPos{0, 1.0f, 8.2f};
    glm::vec3 shopViewRot{10, 180, 0};
    glm::vec3 PlayViewPos{0};  // taken from the camera at start
    glm::vec3 PlayViewRot{31.817f, 0, 0};
    float orthoSize = 5;  // taken from the camera at start
};
