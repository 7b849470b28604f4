/*
 * Checks who receives a pointer click when the inspector panel lies over the game. The first test
 * boots the full runtime, waits for the main menu and feeds synthetic SDL events through the
 * queue, running frames between them so that they are handled. The UI state then tells whether the
 * click started play. The second test checks that a headless run has no inspector module.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <unistd.h>
#include <filesystem>

#include "boot/game_runtime.h"
#include "boot/inspector/inspector.h"
#include "harness.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/render_module.h"
#include "ui/ui_manager.h"

void keepGlDriverLoaded();

namespace {

using Enums::UISTATE;

// A window run (SDL's offscreen driver, real GL): F1 shows the inspector, which then keeps a
// click on its panel from the game; hidden again, the same click reaches the stage.
TEST(Inspector, TakesThePointerOnlyWhileShownAndOverIt) {
    // The process id keeps test processes running at the same time out of each other's data
    // directory.
    const auto data = std::filesystem::temp_directory_path() /
                      ("glimmet-inspector-" + std::to_string(::getpid()));
    BootOptions o;
    o.contentDir = defaultContentDir();
    o.dataDir = data;
    o.playStage = 1;
    o.logLevel = engine::LogLevel::Error;
    {
        // The inner block ends the runtime before its data directory is deleted below.
        GameRuntime run(o);
        ASSERT_TRUE(run.boot()) << run.windowError();
        keepGlDriverLoaded();
        ASSERT_NE(run.engine().module<Inspector>(), nullptr);
        UIManager* ui = nullptr;
        // The UI instance may not exist during the first frames, so it is fetched again after each
        // one, for at most 900 frames.
        for (int i = 0; i < 900 && !(ui && ui->CURRSTATE == UISTATE::MAINMENU); ++i) {
            run.engine().frame();
            ui = UIManager::Instance.get();
        }
        ASSERT_TRUE(ui && ui->CURRSTATE == UISTATE::MAINMENU);
        run.engine().runFrames(60);  // the loading screen fades out

        auto& gl = static_cast<engine::GlRenderBackend&>(
            run.engine().module<engine::RenderModule>()->backend());
        const Uint32 windowId = SDL_GetWindowID(gl.window().sdlWindow());
        auto push = [&](Uint32 type) {
            // SDL_Event is a union, so only the member matching the type is filled. Any type other
            // than a key or motion event is treated as a left button event.
            SDL_Event e{};
            e.type = type;
            if (type == SDL_KEYDOWN || type == SDL_KEYUP) {
                e.key.windowID = windowId;
                e.key.keysym.scancode = SDL_SCANCODE_F1;
                e.key.keysym.sym = SDLK_F1;
            } else if (type == SDL_MOUSEMOTION) {
                e.motion.windowID = windowId;
                e.motion.x = 200;  // on the stage, under the inspector's panel
                e.motion.y = 450;
            } else {
                e.button.windowID = windowId;
                e.button.button = SDL_BUTTON_LEFT;
                e.button.x = 200;
                e.button.y = 450;
            }
            SDL_PushEvent(&e);
        };
        // Motion, press and release are spread over frames, so the pointer is already in place
        // when the button goes down.
        auto click = [&] {
            push(SDL_MOUSEMOTION);
            run.engine().runFrames(3);
            push(SDL_MOUSEBUTTONDOWN);
            run.engine().runFrames(2);
            push(SDL_MOUSEBUTTONUP);
            run.engine().runFrames(10);
        };

        push(SDL_KEYDOWN);
        push(SDL_KEYUP);
        run.engine().runFrames(3);
        click();
        EXPECT_EQ(ui->CURRSTATE, UISTATE::MAINMENU) << "the click on the panel reached the game";
        EXPECT_FALSE(ui->isGame);

        push(SDL_KEYDOWN);
        push(SDL_KEYUP);
        run.engine().runFrames(3);
        click();
        // This also proves the first check: the same point does start play, so the earlier click
        // was held back and did not simply miss.
        EXPECT_EQ(ui->CURRSTATE, UISTATE::GAMEPLAY) << "the hidden inspector kept the click";
    }
    std::filesystem::remove_all(data);
}

TEST(Inspector, AbsentFromHeadlessRuns) {
    Harness h;
    ASSERT_TRUE(h.boot());
    EXPECT_EQ(h.engine().module<Inspector>(), nullptr);
}

}  // namespace
