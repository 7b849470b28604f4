// The screens played end to end on the real main scene, headless, with the input a player
// uses.
#include <gtest/gtest.h>

#include "harness.h"
#include "platform/core/time.h"
#include "platform/widgets/button.h"
#include "platform/widgets/rect_transform.h"
#include "platform/widgets/text.h"
#include "play/new_trajectory.h"
#include "shop/user_data.h"
#include "stage/game_manager.h"
#include "ui/currency.h"
#include "ui/ui_gameplay.h"
#include "ui/ui_loading.h"
#include "ui/ui_main_menu.h"
#include "ui/ui_manager.h"
#include "ui/ui_pause.h"
#include "ui/ui_win.h"

namespace {

using Enums::UISTATE;

// Owns the harness that runs one game and keeps two plain pointers to its managers. ui and gm are
// null until boot() sets them, and the helpers below read them unchecked, so a test calls boot()
// first or, like the cold launch test, sets what it needs itself.
class ScreensTest : public ::testing::Test {
  protected:
    // Boots a fresh player up to the main menu, the loading screen gone.
    void boot(int stage = 1) {
        Harness::Options o;
        o.playStage = stage;
        o.tapToPlay = false;
        h = std::make_unique<Harness>(o);
        ASSERT_TRUE(h->boot());
        ASSERT_TRUE(h->reachMainMenu());
        ui = UIManager::Instance.get();
        gm = GameManager::Instance();
        // The loading screen may still be showing when the main menu state is reached; these steps
        // let it go, so that later taps meet the menu.
        h->step(30);
    }
    // Needs the main menu to be showing. The tap alone is not enough: the throw becomes possible
    // some steps later, so this waits for it, up to a limit of 300.
    void startPlay() {
        ASSERT_TRUE(h->tapStage());
        ASSERT_TRUE(h->runUntil([&] { return readyToThrow(); }, 300)) << "never ready to throw";
    }
    // Play being on is only the first condition: the trajectory must exist, hold a bullet and
    // allow a shot. The order of the tests keeps a null trajectory from being read.
    bool readyToThrow() const {
        const NewTrajectory* t = gm->trajectoryPlayer.get();
        return ui->isGame && t && t->bullet && t->canShoot;
    }
    bool active(const engine::Ref<engine::GameObject>& go) const { return go && go->activeSelf(); }
    // The steps after the key give the screen change and its animation time to finish before the
    // caller checks the result.
    void back() {
        h->runtime().scriptedInput()->back();
        h->step(30);
    }

    std::unique_ptr<Harness> h;
    UIManager* ui = nullptr;
    GameManager* gm = nullptr;
};

// Does without boot(), which would run past the loading phase that has to be sampled here.
TEST_F(ScreensTest, AColdLaunchFillsTheBarWhileTheStageIsBuiltThenShowsTheMainMenu) {
    Harness::Options o;
    o.playStage = 1;
    o.tapToPlay = false;
    h = std::make_unique<Harness>(o);
    ASSERT_TRUE(h->boot());
    ui = UIManager::Instance.get();
    ASSERT_TRUE(ui);
    std::vector<float> barWhileBuilding;
    // The condition is also the sampler: each time it is asked while the state is LOADING and an
    // environment exists, it notes the bar's amount, and it ends the wait once the menu state
    // comes.
    const bool menu = h->runUntil(
        [&] {
            // Fetched anew and tested for null on each call, since the wait starts before the
            // stage exists.
            const GameManager* g = GameManager::Instance();
            if (ui->CURRSTATE == UISTATE::LOADING && g && g->environment && ui->uiLoading)
                barWhileBuilding.push_back(ui->uiLoading->amount());
            return ui->CURRSTATE == UISTATE::MAINMENU;
        },
        600);
    ASSERT_TRUE(menu);
    ASSERT_FALSE(barWhileBuilding.empty()) << "the stage was built before the main menu";
    // Every sample has to be 0.8: the bar stands still from the moment the environment exists
    // until the menu comes, and only then is it full.
    for (float amount : barWhileBuilding) EXPECT_NEAR(amount, 0.8f, 1e-4f);
    EXPECT_FLOAT_EQ(ui->uiLoading->amount(), 1.0f);
    EXPECT_TRUE(active(ui->UIMainMenu));
    EXPECT_TRUE(active(ui->UITutorial));
    EXPECT_TRUE(active(ui->UIGameplay));
    EXPECT_TRUE(active(ui->UICurrency));
    EXPECT_FALSE(active(ui->UIWin));
    EXPECT_EQ(ui->uiCurrency->currency->text, "20") << "a new player's gems";
    h->step(30);
    EXPECT_FALSE(active(ui->UILoading)) << "the loading screen put itself away";
}

TEST_F(ScreensTest, ATapOnAButtonDoesNotStartPlayButATapOnTheStageDoes) {
    boot();
    ASSERT_TRUE(ui->userData.sound);
    ASSERT_TRUE(h->tapButton(ui->uiMainMenu->sound.get()));
    // Gives a play wrongly started by this tap time to show before the state is checked.
    h->step(10);
    EXPECT_EQ(ui->CURRSTATE, UISTATE::MAINMENU);
    EXPECT_FALSE(ui->userData.sound) << "the sound switch took the tap";
    // Load() is asked separately from the running game's userData, so a switch changed only in
    // memory would fail here.
    EXPECT_FALSE(UserData::Load().sound) << "and saved it";
    startPlay();
    EXPECT_EQ(ui->CURRSTATE, UISTATE::GAMEPLAY);
    h->step(30);
    EXPECT_FALSE(active(ui->UIMainMenu)) << "the main menu left";
    EXPECT_TRUE(ui->uiGameplay->pauseButton->activeSelf());
}

// One chain, in which each step starts from the screen the last one left: menu, leave question,
// menu, play, pause, play.
TEST_F(ScreensTest, TheBackKeyLeadsFromEachScreenWhereItShould) {
    boot();
    back();
    EXPECT_EQ(ui->CURRSTATE, UISTATE::LEAVECONFIRM);
    EXPECT_TRUE(active(ui->UILeave));
    back();
    EXPECT_EQ(ui->CURRSTATE, UISTATE::MAINMENU);
    EXPECT_FALSE(active(ui->UILeave));
    startPlay();
    back();
    EXPECT_EQ(ui->CURRSTATE, UISTATE::PAUSE);
    EXPECT_FALSE(ui->isGame);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f) << "a pause does not freeze play";
    back();
    EXPECT_EQ(ui->CURRSTATE, UISTATE::GAMEPLAY);
    EXPECT_TRUE(ui->isGame) << "the resume animation gave the throw back";
    EXPECT_FALSE(active(ui->UIPause));

    // During a throw's recorded flight the back key does nothing.
    h->press(glm::vec2(engine::screenSize()) * glm::vec2(0.5f, 0.4f));
    h->step(2);
    h->release();
    // The key must come only once the recording has begun; any earlier it would meet ordinary play
    // and pause it, as above.
    ASSERT_TRUE(h->runUntil([&] { return ui->isRecord; }, 60));
    back();
    // back() runs 30 steps, in which the state may move on by itself, so only PAUSE is ruled out.
    EXPECT_NE(ui->CURRSTATE, UISTATE::PAUSE);
}

TEST_F(ScreensTest, PauseThenHomeKeepsTheStageAsItIs) {
    boot();
    startPlay();
    ASSERT_TRUE(ui->uiGameplay->pauseButton);
    ASSERT_TRUE(h->tapButton(ui->uiGameplay->pauseButton->getComponent<engine::Button>()));
    h->step(20);
    ASSERT_EQ(ui->CURRSTATE, UISTATE::PAUSE);
    // Stage number and environment are noted before leaving, to show afterwards that neither was
    // replaced.
    const int built = gm->currStage;
    const auto environment = gm->environment;
    engine::Button* home = nullptr;
    // The button is found by its object's name; home stays null if no button carries it.
    for (engine::Button* b : ui->UIPause->getComponentsInChildren<engine::Button>())
        if (b->gameObject().name() == "Home") home = b;
    ASSERT_TRUE(h->tapButton(home));
    h->step(30);
    EXPECT_EQ(ui->CURRSTATE, UISTATE::MAINMENU);
    EXPECT_EQ(gm->environment, environment) << "not rebuilt";
    EXPECT_EQ(gm->currStage, built);
    EXPECT_FALSE(ui->isGame);
}

TEST_F(ScreensTest, TheWinScreenClaimsTheStagesGemsOnceAndBuildsTheNextStage) {
    boot();
    // The menu's title as it first shows: the way back must show it the same, although
    // leaving for play moved it up and faded its tagline.
    engine::GameObject& title = *ui->uiMainMenu->gameObject().find("Title");
    // Packs the title's position and its tagline's alpha into one vector, so a single comparison
    // covers both.
    const auto titleLook = [&] {
        return glm::vec3(title.getComponent<engine::RectTransform>()->anchoredPosition(),
                         title.find("Tagline")->getComponent<engine::Text>()->color.a);
    };
    const glm::vec3 firstLook = titleLook();
    startPlay();
    EXPECT_NE(titleLook(), firstLook);
    ui->tempGems = 5;
    // Jumps straight to the last section instead of playing through the stage.
    gm->currSection = int(gm->sections.size()) - 1;
    ui->WinGame();
    h->step(30);
    ASSERT_EQ(ui->CURRSTATE, UISTATE::WIN);
    EXPECT_EQ(ui->userData.level, 2) << "raised and saved at once";
    EXPECT_EQ(UserData::Load().level, 2);
    EXPECT_EQ(ui->uiWin->totalGem->text, "5X CLAIM");
    EXPECT_TRUE(ui->uiWin->claimButton->gameObject().activeSelf());
    EXPECT_FALSE(ui->uiWin->nextButton->gameObject().activeSelf());
    // Two taps in a row: the gems count once.
    ASSERT_TRUE(h->tapButton(ui->uiWin->claimButton.get()));
    // The result is left unchecked, as the button may be gone by now; what counts is the gem total
    // below.
    h->tapButton(ui->uiWin->claimButton.get());
    ASSERT_TRUE(h->runUntil([&] { return ui->CURRSTATE == UISTATE::MAINMENU; }, 120));
    h->step(30);
    // A new player's 20 and the stage's 5 make 25; gems claimed twice would make 30.
    EXPECT_EQ(ui->userData.gem, 25);
    EXPECT_EQ(UserData::Load().gem, 25);
    EXPECT_EQ(ui->tempGems, 0);
    EXPECT_EQ(ui->uiCurrency->currency->text, "25");
    EXPECT_EQ(titleLook(), firstLook);
    ASSERT_TRUE(h->runUntil([&] { return gm->currStage == 2; }, 300)) << "the next stage";
}

TEST_F(ScreensTest, TheBackKeyOnTheWinScreenDropsTheStagesGems) {
    boot();
    startPlay();
    ui->tempGems = 4;
    ui->WinGame();
    h->step(30);
    back();
    ASSERT_TRUE(h->runUntil([&] { return ui->CURRSTATE == UISTATE::MAINMENU; }, 60));
    // The 4 gems are not added to the 20, yet the level stays raised, because WinGame() had
    // already moved it on.
    EXPECT_EQ(ui->userData.gem, 20);
    EXPECT_EQ(ui->userData.level, 2);
}

TEST_F(ScreensTest, StageNumbersWrapAfterTheLastStage) {
    struct Case {
        int saved;
        int afterWin;
    };
    boot();
    // 25 is the last stage: 24 leads to 25, and 25 leads back to 1 rather than to 26.
    for (const Case c : {Case{24, 25}, Case{25, 1}}) {
        ui->userData.level = c.saved;
        // Puts each case back into play, since the menu or the previous win would otherwise be the
        // state WinGame() starts from.
        ui->CURRSTATE = UISTATE::GAMEPLAY;
        ui->WinGame();
        EXPECT_EQ(ui->userData.level, c.afterWin) << "won with stage " << c.saved << " saved";
    }
}

}  // namespace
