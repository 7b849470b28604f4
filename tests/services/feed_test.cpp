// The cross-promotion feed end to end: the real main scene headless, its SDKController
// pointed at tools/feedserver on the loopback with --set, the store in a scratch data
// directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "feed_server_process.h"
#include "harness.h"
#include "platform/core/time.h"
#include "platform/net/video_player.h"
#include "platform/storage/data_dir.h"
#include "platform/storage/kv_store.h"
#include "platform/storage/shared_store.h"
#include "platform/widgets/text.h"
#include "services/cp_video.h"
#include "services/sdk_controller.h"
#include "ui/ui_manager.h"

namespace {

using Enums::UISTATE;

std::string shippedFeedFor(const std::string& base) {
    std::ifstream in(std::string(GLIMMET_TEST_CONTENT_DIR) + "/crosspromotion/feed.json");
    std::stringstream s;
    s << in.rdbuf();
    std::string feed = s.str();
    for (size_t at = feed.find("{BASE}"); at != std::string::npos; at = feed.find("{BASE}"))
        feed.replace(at, 6, base);
    return feed;
}

const char* kOneEntry =
    R"({"apps":[{"Platform":1,"Package":"p","Title":"Cached Game","Description":"",)"
    R"("URL":"","VideoURL":"http://127.0.0.1:1/videos/cached.webm"}]})";

class FeedTest : public ::testing::Test {
  protected:
    void TearDown() override {
        h.reset();
        if (!dataDir.empty()) std::filesystem::remove_all(dataDir);
    }
    // A data directory whose store already holds `cached` under "cpvideo".
    void seedCache(const std::string& cached) {
        dataDir = std::filesystem::temp_directory_path() /
                  ("glimmet-feed-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        auto opened = engine::KeyValueStore::open(engine::storeFilePath(dataDir));
        ASSERT_TRUE(opened.store);
        opened.store->setString(SDKController::CACHE_KEY, cached);
        ASSERT_TRUE(opened.store->commit());
    }
    void boot(const std::string& server) {
        Harness::Options o;
        o.playStage = 1;
        o.tapToPlay = false;
        o.dataDir = dataDir;
        o.debugBuild = true;  // the log lines checked are debug-build lines
        o.settings = {{"SDKController", "crossPromotionServer", server}};
        h = std::make_unique<Harness>(o);
        ASSERT_TRUE(h->boot());
        ASSERT_TRUE(h->reachMainMenu());
        sdk = SDKController::Instance();
        ASSERT_TRUE(sdk);
    }
    bool settle(int frames = 600) {
        return h->runUntil([&] { return !sdk->IsDownloading(); }, frames);
    }
    CPVideo* panel() const { return sdk->cpVideo.get(); }
    bool panelShown() const { return panel() && panel()->gameObject().activeInHierarchy(); }
    std::string cached() const {
        return engine::sharedStore()->getString(SDKController::CACHE_KEY);
    }
    std::vector<std::string> errorLines() const {
        std::vector<std::string> out;
        for (const auto& l : h->logLines())
            if (l.rfind("[error]", 0) == 0) out.push_back(l);
        return out;
    }
    // Main menu -> shop -> main menu, the way the screens change state.
    void reenterMainMenu() {
        UIManager* ui = UIManager::Instance.get();
        ui->SetUIState(UISTATE::SHOP, false);
        EXPECT_FALSE(panelShown()) << "the shop hides the video";
        ui->SetUIState(UISTATE::MAINMENU, false);
        h->step(2);
    }

    std::filesystem::path dataDir;
    std::unique_ptr<Harness> h;
    SDKController* sdk = nullptr;
};

TEST_F(FeedTest, ADownloadedFeedIsCachedWrappedAndItsVideoPlaysInTheMainMenu) {
    FeedServerProcess server;
    ASSERT_TRUE(server.running());
    boot(server.base());
    EXPECT_EQ(sdk->FeedRequestAddress(),
              server.base() + "/crosspromotion/serve_ads_video.php?pkg=com.glimmet.game&plt=1");
    ASSERT_TRUE(settle());
    ASSERT_TRUE(sdk->IsLoaded());
    EXPECT_EQ(cached(), "{\"apps\":" + shippedFeedFor(server.base()) + "}");
    EXPECT_NE(server.stats().find("\"lastQuery\":\"pkg=com.glimmet.game&plt=1\""),
              std::string::npos)
        << server.stats();

    // The hand-over ran before the download was in: the next main menu shows a video.
    reenterMainMenu();
    ASSERT_TRUE(panelShown());
    const B_App& shown = sdk->CurrentApp();
    EXPECT_EQ(panel()->gameTitle->text, shown.Title);
    EXPECT_EQ(panel()->urlClicked, shown.URL);
    EXPECT_EQ(panel()->videoPlayer->url.rfind(server.base() + "/videos/", 0), 0u);
    ASSERT_TRUE(h->runUntil([&] { return panel()->videoPlayer->isPlaying(); }, 30));
    EXPECT_FALSE(panel()->videoPlayer->decodes()) << "headless runs decode nothing";

    // Play hides the panel and stops its video.
    UIManager::Instance->SetUIState(UISTATE::GAMEPLAY, false);
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(panel()->videoPlayer->state(), engine::VideoState::Stopped);
    EXPECT_TRUE(errorLines().empty());
}

TEST_F(FeedTest, WithoutAServerTheMainMenuHasNoVideoAndNoError) {
    // Port 1 on the loopback: nobody answers.
    boot("http://127.0.0.1:1");
    ASSERT_TRUE(settle());
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(panelShown());
        EXPECT_FALSE(sdk->HasFeed());
        reenterMainMenu();
        ASSERT_TRUE(settle());
    }
    EXPECT_EQ(UIManager::Instance->CURRSTATE, UISTATE::MAINMENU);
    EXPECT_FALSE(engine::sharedStore()->hasKey(SDKController::CACHE_KEY));
    EXPECT_TRUE(errorLines().empty());
}

// A cached feed of one entry: shown on every entry into the main menu; the first showing
// starts a refresh, and a server that answers badly leaves the cache as it was.
TEST_F(FeedTest, ACachedEntryShowsEveryTimeAndBadAnswersKeepTheCache) {
    for (const char* mode : {"error", "garbage", "truncated"}) {
        SCOPED_TRACE(mode);
        seedCache(kOneEntry);
        FeedServerProcess server({"--mode", mode});
        ASSERT_TRUE(server.running());
        boot(server.base());
        ASSERT_TRUE(settle());
        EXPECT_TRUE(panelShown());
        EXPECT_EQ(sdk->CurrentApp().Title, "Cached Game");
        for (int i = 0; i < 3; ++i) {
            reenterMainMenu();
            ASSERT_TRUE(settle());
            EXPECT_TRUE(panelShown());
            EXPECT_EQ(panel()->gameTitle->text, "Cached Game");
        }
        EXPECT_FALSE(sdk->IsLoaded());
        EXPECT_EQ(cached(), kOneEntry);
        // A download at creation, then a refresh at every showing while only the cache is held.
        const auto stats = nlohmann::json::parse(server.stats(), nullptr, false);
        ASSERT_TRUE(stats.is_object()) << server.stats();
        EXPECT_GE(stats.value("feedRequests", 0), 4);
        TearDown();
    }
}

// Four entries into the main menu with a feed of several: a new draw on the 1st and 3rd.
// The cached feed is held from the start, so the hand-over is the first showing.
TEST_F(FeedTest, EachDrawnEntryIsShownTwiceInARow) {
    seedCache("{\"apps\":" + shippedFeedFor("http://127.0.0.1:1") + "}");
    boot("");
    std::vector<std::string> titles;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) reenterMainMenu();
        ASSERT_TRUE(panelShown());
        titles.push_back(panel()->gameTitle->text);
    }
    EXPECT_EQ(titles[0], titles[1]);
    EXPECT_EQ(titles[2], titles[3]);
}

TEST_F(FeedTest, ASlowServerNeverStallsTheFrameLoop) {
    FeedServerProcess server({"--mode", "slow", "--delay-ms", "60000"});
    ASSERT_TRUE(server.running());
    boot(server.base());
    // The server holds its answer for a minute (longer than the request may wait): play goes
    // on around the download, which brings nothing. (That a waiting download never holds up
    // a frame is shown without a clock by HttpFrameTest.)
    const uint64_t before = engine::Time::frameCount();
    h->step(120);
    EXPECT_EQ(engine::Time::frameCount(), before + 120);
    ASSERT_TRUE(h->tapStage());
    EXPECT_TRUE(
        h->runUntil([] { return UIManager::Instance->CURRSTATE == UISTATE::GAMEPLAY; }, 60));
    EXPECT_FALSE(sdk->IsLoaded());
    EXPECT_FALSE(sdk->HasFeed());
    EXPECT_NE(server.stats().find("\"feedRequests\":1"), std::string::npos);
}

TEST_F(FeedTest, ACachedFeedThatDoesNotReadIsIgnoredWithALogLine) {
    seedCache("{\"apps\": 12}");
    boot("");
    EXPECT_FALSE(sdk->HasFeed());
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(h->logged("Cached cross-promotion feed ignored"));
    EXPECT_TRUE(errorLines().empty());
}

TEST_F(FeedTest, TappingAnEntryWithoutAStoreAddressOpensNothing) {
    seedCache(kOneEntry);
    boot("");
    ASSERT_TRUE(panelShown());
    ASSERT_TRUE(panel()->urlClicked.empty());
    const size_t lines = h->logLines().size();
    panel()->Clicked();
    EXPECT_EQ(h->logLines().size(), lines) << "nothing was tried";
}

}  // namespace
