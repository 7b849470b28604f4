#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <algorithm>
#include <memory>

#include "autoplay/autoplayer.h"
#include "harness.h"
#include "platform/input/sdl_input.h"
#include "platform/widgets/button.h"
#include "platform/widgets/event_system.h"
#include "play/new_trajectory.h"
#include "stage/game_manager.h"
#include "ui/ui_leave_confirm.h"
#include "ui/ui_main_menu.h"
#include "ui/ui_manager.h"
#include "ui/ui_win.h"

namespace {

using Enums::UISTATE;

// The real game, headless, with SDL's own input path: events are pushed into SDL's queue and
// read by an SdlInput over a 540 x 960 screen, as in a window.
class KeyboardPlay : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        Harness::Options o;
        o.playStage = 1;
        o.tapToPlay = false;
        h = std::make_unique<Harness>(
            o, std::make_unique<engine::SdlInput>(
                   [](glm::vec2 f) { return glm::vec2(f.x * 540, (1 - f.y) * 960); },
                   [] { return glm::vec2(540, 960); }));
        ASSERT_TRUE(h->boot());
        ASSERT_TRUE(h->reachMainMenu());
        ui = UIManager::Instance.get();
        h->step(60);  // the loading screen fades out
    }
    void TearDown() override {
        h.reset();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }

    static void push(Uint32 type, SDL_Scancode code) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        SDL_PushEvent(&e);
    }
    static void pushPad(Uint32 type, Uint8 button) {
        SDL_Event e{};
        e.type = type;
        e.cbutton.button = button;
        SDL_PushEvent(&e);
    }
    void key(SDL_Scancode code, int holdFrames = 1) {
        push(SDL_KEYDOWN, code);
        h->step(holdFrames);
        push(SDL_KEYUP, code);
        h->step();
    }
    // Moves the hand sideways with the arrow keys until it is over x.
    void handTo(float x) {
        for (int frame = 0; frame < 300; ++frame) {
            const float d = x - engine::Input::pointerPosition().x;
            const float perFrame = engine::SdlInput::kHandSpeed * 540.0f / 30.0f;
            if (std::abs(d) <= perFrame / 2) return;
            const SDL_Scancode arrow = d > 0 ? SDL_SCANCODE_RIGHT : SDL_SCANCODE_LEFT;
            push(SDL_KEYDOWN, arrow);
            h->step();
            push(SDL_KEYUP, arrow);
        }
    }
    bool readyToThrow() const {
        const GameManager* gm = GameManager::existingInstance();
        const NewTrajectory* t = gm ? gm->trajectoryPlayer.get() : nullptr;
        return t && ui->isGame && ui->CURRSTATE == UISTATE::GAMEPLAY && t->ReadyToThrow();
    }

    std::unique_ptr<Harness> h;
    UIManager* ui = nullptr;
};

// Down steps through the main menu's buttons in reading order and wraps round; Up goes back.
TEST_F(KeyboardPlay, FocusWalksTheButtonsOfTheScreen) {
    const auto order = engine::EventSystem::focusableButtons();
    ASSERT_GE(order.size(), 3u);
    const auto* es = engine::EventSystem::current();
    for (size_t i = 0; i <= order.size(); ++i) {
        key(SDL_SCANCODE_DOWN);
        EXPECT_EQ(es->focused(), order[i % order.size()]) << "step " << i;
    }
    key(SDL_SCANCODE_UP);
    EXPECT_EQ(es->focused(), order.back());
    const auto& shop = ui->uiMainMenu->shop;
    EXPECT_NE(std::find(order.begin(), order.end(), &shop->gameObject()), order.end());
    EXPECT_EQ(ui->CURRSTATE, UISTATE::MAINMENU) << "moving the focus clicks nothing";
}

// The controller's B is the back key and A clicks the focused button: from the main menu to
// the leave confirmation and back through its "No".
TEST_F(KeyboardPlay, ControllerBackAndAClickTheLeaveConfirmation) {
    pushPad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B);
    h->step();
    pushPad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_B);
    ASSERT_TRUE(h->runUntil([&] { return ui->CURRSTATE == UISTATE::LEAVECONFIRM; }, 60));
    h->step(30);
    const engine::GameObject* no = &ui->uiLeaveConfirm->no->gameObject();
    for (int i = 0; i < 6 && engine::EventSystem::current()->focused() != no; ++i) {
        pushPad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        h->step();
    }
    ASSERT_EQ(engine::EventSystem::current()->focused(), no);
    pushPad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A);
    h->step(3);
    pushPad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(h->runUntil([&] { return ui->CURRSTATE == UISTATE::MAINMENU; }, 60));
    EXPECT_FALSE(ui->isGame) << "the click on No did not reach the stage as a tap";
}

// The keyboard alone: Space on the stage starts play, the arrows aim, Space throws; the win
// screen's claim button is focused and pressed with Enter, and the next stage is up.
TEST_F(KeyboardPlay, FromTheMainMenuThroughAWonStageToTheNext) {
    key(SDL_SCANCODE_SPACE);
    ASSERT_TRUE(h->runUntil([&] { return ui->isGame; }, 60)) << "Space on the stage starts play";
    AutoPlayer& aim = h->scene().createObject("Aim").addComponent<AutoPlayer>();
    for (int throwCount = 0; ui->CURRSTATE == UISTATE::GAMEPLAY && throwCount < 30;) {
        if (!h->runUntil([&] { return readyToThrow() || ui->CURRSTATE != UISTATE::GAMEPLAY; },
                         30 * 20))
            break;
        if (ui->CURRSTATE != UISTATE::GAMEPLAY) break;
        const std::optional<glm::vec2> target = aim.choosePointer();
        ASSERT_TRUE(target) << "a path to the catcher";
        handTo(target->x);
        ASSERT_TRUE(engine::Input::handShown());
        key(SDL_SCANCODE_SPACE, 3);
        ++throwCount;
        h->runUntil([&] { return !readyToThrow(); }, 30);
    }
    ASSERT_TRUE(h->runUntil([&] { return ui->CURRSTATE == UISTATE::WIN; }, 30 * 20));
    h->step(60);  // the win screen comes in
    const UIWin* win = ui->uiWin.get();
    const engine::Button* leave = win->claimButton->gameObject().activeInHierarchy()
                                      ? win->claimButton.get()
                                      : win->nextButton.get();
    for (int i = 0; i < 6 && engine::EventSystem::current()->focused() != &leave->gameObject(); ++i)
        key(SDL_SCANCODE_DOWN);
    ASSERT_EQ(engine::EventSystem::current()->focused(), &leave->gameObject());
    key(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(h->runUntil([&] { return ui->CURRSTATE == UISTATE::MAINMENU; }, 90));
    EXPECT_EQ(ui->userData.level, 2);
    EXPECT_FALSE(ui->isGame) << "Enter on the button did not tap the stage as well";
}

}  // namespace
