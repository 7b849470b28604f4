/*
 * Feeds hand-made SDL events to an SdlInput and checks what it reports. Pointer and key events
 * gather up until gather() returns them as one frame's input, so each gather() call stands for a
 * frame: edges and motion start afresh, held state carries over. Window and quit events take
 * another path and change the application's state as soon as they are handled. The fixture owns a
 * hidden window whose id the mouse events carry.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <cstdlib>

#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/sdl_input.h"

using namespace engine;

namespace {

// Keeps each call rather than the last state, so that a repeated notification would show up.
class PauseWatcher : public Component {
  public:
    std::vector<bool> calls;

  protected:
    void onApplicationPause(bool paused) override { calls.push_back(paused); }
};

// SDL events into an SdlInput over a 540 x 960 window (offscreen video driver in tests).
class SdlInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Has to be set before video starts; the final 0 leaves a driver already chosen in the
        // environment alone.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("test", 0, 0, 540, 960, SDL_WINDOW_HIDDEN);
        ASSERT_TRUE(window) << SDL_GetError();
        // A window the size of the screen: y flips, nothing else.
        input = std::make_unique<SdlInput>(
            [](glm::vec2 f) { return glm::vec2(f.x * 540, (1 - f.y) * 960); });
        // Opening a window can queue events of its own; dropping them leaves the first gather()
        // with the test's events only.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // The reverse of the setup: the input goes before the window, and the window before the video
    // subsystem.
    void TearDown() override {
        input.reset();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Motion and button events use different members of SDL's event union, so the fields are
    // filled by type. Positions are window pixels from the top-left; `which` names the mouse, with
    // SDL_TOUCH_MOUSEID marking events SDL derives from touch.
    SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) const {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = SDL_GetWindowID(window);
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.windowID = SDL_GetWindowID(window);
            e.button.which = which;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    // Finger positions are fractions of the window from 0 to 1, unlike the mouse's pixels.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    // Both the key symbol and the scancode are filled, as in a real event; `repeat` marks the
    // downs SDL sends while a key is kept pressed.
    static SDL_Event key(Uint32 type, SDL_Keycode sym, SDL_Scancode code, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = code;
        e.key.repeat = repeat;
        return e;
    }
    static SDL_Event windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }

    SDL_Window* window = nullptr;
    std::unique_ptr<SdlInput> input;
};

TEST_F(SdlInputTest, LeftMouseButtonIsThePointer) {
    SDL_Event down = mouse(SDL_MOUSEBUTTONDOWN, 100, 160);
    SDL_PushEvent(&down);  // through SDL's own queue
    InputEvents f = input->gather();
    EXPECT_TRUE(f.pointerDown);
    EXPECT_TRUE(f.pointerHeld);
    // 160 from the top of a 960-high window is 960 - 160 = 800 from the bottom.
    EXPECT_EQ(f.pointerPosition, glm::vec2(100, 800));  // from the bottom-left corner

    input->handle(mouse(SDL_MOUSEMOTION, 120, 160));
    input->handle(mouse(SDL_MOUSEMOTION, 150, 150));
    f = input->gather();
    EXPECT_FALSE(f.pointerDown);
    EXPECT_TRUE(f.pointerHeld);
    // From (100, 160) to (150, 150) is 50 to the right and, with y flipped, 10 up.
    EXPECT_EQ(f.pointerMotion, glm::vec2(50, 10));  // both moves of the frame

    // The helper builds left-button events, so the button is changed afterwards.
    SDL_Event right = mouse(SDL_MOUSEBUTTONUP, 150, 150);
    right.button.button = SDL_BUTTON_RIGHT;
    input->handle(right);
    EXPECT_TRUE(input->gather().pointerHeld);  // other buttons are not the pointer
    input->handle(mouse(SDL_MOUSEBUTTONUP, 150, 150));
    f = input->gather();
    EXPECT_TRUE(f.pointerUp);
    EXPECT_FALSE(f.pointerHeld);
    // The release is at the last known place, and motion already reported is not reported again.
    EXPECT_EQ(f.pointerMotion, glm::vec2(0));

    // Down and up between two frames: both in the next one.
    input->handle(mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
    input->handle(mouse(SDL_MOUSEBUTTONUP, 10, 10));
    f = input->gather();
    EXPECT_TRUE(f.pointerDown && f.pointerUp && !f.pointerHeld);
}

TEST_F(SdlInputTest, FirstFingerIsThePointerOthersAreIgnored) {
    // The fractions map to 0.5 * 540 = 270 and (1 - 0.25) * 960 = 720.
    input->handle(finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
    input->handle(mouse(SDL_MOUSEBUTTONDOWN, 270, 240, SDL_TOUCH_MOUSEID));  // SDL's copy
    InputEvents f = input->gather();
    EXPECT_TRUE(f.pointerDown && f.pointerHeld);
    EXPECT_EQ(f.pointerPosition, glm::vec2(270, 720));

    // A second finger goes through down, move and up while finger 7 stays down; none of it may
    // move or end the pointer.
    input->handle(finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));
    input->handle(finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f));
    input->handle(finger(SDL_FINGERUP, 8, 0.1f, 0.1f));
    f = input->gather();
    EXPECT_FALSE(f.pointerDown || f.pointerUp);
    EXPECT_EQ(f.pointerPosition, glm::vec2(270, 720));

    input->handle(finger(SDL_FINGERMOTION, 7, 0.6f, 0.25f));
    input->handle(finger(SDL_FINGERUP, 7, 0.6f, 0.25f));
    f = input->gather();
    EXPECT_TRUE(f.pointerUp);
    EXPECT_FALSE(f.pointerHeld);
    // A tenth of the width is 54 pixels; the tolerance covers float rounding of 0.6 - 0.5.
    EXPECT_NEAR(f.pointerMotion.x, 54, 1e-3f);
}

TEST_F(SdlInputTest, KeysByNameAndTheBackKey) {
    input->handle(key(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE));
    InputEvents f = input->gather();
    EXPECT_TRUE(f.keysDown.count("Space"));
    EXPECT_TRUE(f.keysHeld.count("Space"));
    EXPECT_FALSE(f.back);
    // A repeat must not count as a new press, yet the key remains held.
    input->handle(key(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE, true));  // auto-repeat
    f = input->gather();
    EXPECT_FALSE(f.keysDown.count("Space"));
    EXPECT_TRUE(f.keysHeld.count("Space"));
    input->handle(key(SDL_KEYUP, SDLK_SPACE, SDL_SCANCODE_SPACE));
    input->handle(key(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT));
    f = input->gather();
    EXPECT_TRUE(f.keysUp.count("Space"));
    EXPECT_FALSE(f.keysHeld.count("Space"));
    // Keys go by SDL's own names, spaces included.
    EXPECT_TRUE(f.keysDown.count("Left Shift"));

    input->handle(key(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
    EXPECT_TRUE(input->gather().back);
    // Back is reported once per press: the next gather() is clear even though no key-up came.
    EXPECT_FALSE(input->gather().back);
    // Android's back button arrives as this key and gives the same result as Escape.
    input->handle(key(SDL_KEYDOWN, SDLK_AC_BACK, SDL_SCANCODE_AC_BACK));
    EXPECT_TRUE(input->gather().back);
}

// Lost focus and being minimised are separate reasons to pause, and the application resumes only
// when both are gone.
TEST_F(SdlInputTest, FocusMinimiseAndCloseReachTheApplication) {
    Engine engine;
    auto& watcher = engine.scene().createObject("W").addComponent<PauseWatcher>();
    input->handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    // No gather() is needed in between: handle() applies window events directly.
    EXPECT_TRUE(engine.applicationPaused());
    input->handle(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    input->handle(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(engine.applicationPaused());  // still minimised
    input->handle(windowEvent(SDL_WINDOWEVENT_RESTORED));
    EXPECT_FALSE(engine.applicationPaused());
    // Four events give two calls, because components hear only of changes: minimising while
    // already paused, and regaining focus while minimised, add none.
    EXPECT_EQ(watcher.calls, (std::vector<bool>{true, false}));

    EXPECT_FALSE(Application::quitRequested());
    input->handle(windowEvent(SDL_WINDOWEVENT_CLOSE));
    EXPECT_TRUE(Application::quitRequested());
    // The request stays set until cleared; without this the check after SDL_QUIT would pass on the
    // window's close alone.
    Application::clearQuit();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    input->handle(quit);
    EXPECT_TRUE(Application::quitRequested());
}

}  // namespace
