// Reminders: the game going to the background schedules one for a day later, coming back
// withdraws it, and the wording's title and body always come from the same index.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <set>
#include "harness.h"
#include "platform/sdk/desktop_notify.h"
#include "platform/sdk/local_notifications.h"
#include "platform/sdk/service_files.h"
#include "services/local_notification_manager.h"

namespace {

using std::chrono::system_clock;

class RemindersTest : public ::testing::Test {
  protected:
    void boot(uint64_t seed = 1, std::filesystem::path dir = {}) {
        Harness::Options o;
        o.seed = seed;
        o.playStage = 1;
        o.tapToPlay = false;
        o.dataDir = std::move(dir);
        o.debugBuild = true;  // the log lines checked are debug-build lines
        h = std::make_unique<Harness>(o);
        ASSERT_TRUE(h->boot());
        ASSERT_TRUE(h->reachMainMenu());
        h->step(2);
        manager = LocalNotificationManager::existingInstance();
        ASSERT_TRUE(manager);
    }
    void pause(bool paused) {
        h->engine().setApplicationPaused(paused);
        h->step(1);
    }
    std::unique_ptr<Harness> h;
    LocalNotificationManager* manager = nullptr;
};

TEST_F(RemindersTest, TwoPausesLeaveOneReminderADayAfterTheSecond) {
    boot();
    pause(true);
    pause(false);
    EXPECT_TRUE(engine::LocalNotifications::scheduled().empty()) << "coming back withdraws it";
    const auto secondPause = system_clock::now();
    pause(true);
    const auto after = system_clock::now();
    const auto list = engine::LocalNotifications::scheduled();
    ASSERT_EQ(list.size(), 1u) << engine::ServiceFiles::read("reminders.json").dump();
    const engine::ScheduledNotification& r = list.front();
    EXPECT_EQ(r.channel, LocalNotificationManager::CHANNEL_ID);
    EXPECT_GE(r.notification.fireTime, std::chrono::time_point_cast<std::chrono::seconds>(
                                           secondPause + std::chrono::hours(24)));
    EXPECT_LE(r.notification.fireTime, after + std::chrono::hours(24));
    EXPECT_EQ(r.notification.title, manager->title);
    EXPECT_EQ(r.notification.text, manager->body);
    const auto channels = engine::LocalNotifications::channels();
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0].name, "ZORVIK Channel");
    EXPECT_EQ(channels[0].description, "This channel for ZORVIK Games");
    EXPECT_EQ(channels[0].importance, 4);
    EXPECT_TRUE(h->logged("setOneDay Notification"));

    pause(false);
    EXPECT_TRUE(engine::LocalNotifications::scheduled().empty());
    EXPECT_TRUE(h->logged("cancel All Notifications"));
}

// Where no service manager fires it, a reminder that fell due while the game was closed is
// shown at the next start (and left on display), and the start withdraws what is not due
// yet; one the timer showed while the game was closed is withdrawn.
TEST_F(RemindersTest, ADueReminderIsShownAtTheNextStart) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("glimmet-reminders-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    boot(1, dir);
    pause(true);
    const std::string title = manager->title;
    h.reset();  // the game is closed while in the background
    // A day goes by: the kept reminder falls due.
    const auto file = dir / "reminders.json";
    nlohmann::json doc;
    std::ifstream(file) >> doc;
    ASSERT_EQ(doc["scheduled"].size(), 1u);
    doc["scheduled"][0]["fire_time"] = doc["scheduled"][0]["fire_time"].get<int64_t>() - 86400 - 5;
    std::ofstream(file) << doc.dump();
    engine::clearKeptDesktopNotifications();

    boot(1, dir);
    const auto shown = engine::keptDesktopNotifications();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, title);
    EXPECT_TRUE(shown[0].urgent) << "the channel's importance is high";
    EXPECT_FALSE(shown[0].withdrawn) << "the start's withdrawal spares what it has just shown";
    EXPECT_TRUE(engine::LocalNotifications::scheduled().empty());

    // One that the service manager's timer showed while the game was closed is withdrawn
    // when the game comes back.
    pause(true);
    const int id = engine::LocalNotifications::scheduled().at(0).id;
    h.reset();
    engine::clearKeptDesktopNotifications();
    engine::ServiceFiles::setDirectory(dir);  // as the timer's run of the game has it
    engine::setDesktopNotificationsShown(false);
    ASSERT_TRUE(engine::LocalNotifications::showNow(id));
    engine::ServiceFiles::setDirectory({});
    boot(1, dir);
    const auto fired = engine::keptDesktopNotifications();
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_TRUE(fired[0].withdrawn);
    h.reset();
    std::filesystem::remove_all(dir);
}

TEST_F(RemindersTest, TitleAndBodyComeFromTheSameIndex) {
    boot();
    const auto shipped = manager->messages;
    h.reset();
    ASSERT_TRUE(shipped);
    const auto& titles = shipped->pushNotificationProperty.Title();
    const auto& bodies = shipped->pushNotificationProperty.Body();
    ASSERT_GE(titles.size(), 3u);
    ASSERT_EQ(titles.size(), bodies.size());
    for (const auto& t : titles) EXPECT_FALSE(t.empty());
    for (const auto& b : bodies) EXPECT_FALSE(b.empty());
    std::set<std::string> seen;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        boot(seed);
        const auto at = std::find(titles.begin(), titles.end(), manager->title);
        ASSERT_NE(at, titles.end());
        EXPECT_EQ(manager->body, bodies[size_t(at - titles.begin())]);
        seen.insert(manager->title);
        h.reset();
    }
    EXPECT_GT(seen.size(), 1u) << "the wording is drawn";
}

TEST(ReminderWordingTest, AMissingOrEmptyWordingSchedulesNothing) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("glimmet-wording-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    engine::ServiceFiles::setDirectory(dir);
    struct Case {
        const char* asset;
        int index;
    };
    const Case cases[] = {
        {R"({"pushNotificationProperty": {"t": [], "b": []}})", 0},
        {R"({"pushNotificationProperty": {"t": ["A", "B"], "b": ["a"]}})", 1},
        {R"({"pushNotificationProperty": {"t": ["", "B"], "b": ["a", "b"]}})", 0},
        {R"({"pushNotificationProperty": {"t": ["A"], "b": [""]}})", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asset);
        auto messages = std::make_shared<PushNotificationMessages>();
        std::string error;
        ASSERT_TRUE(PushNotificationMessages::Read(c.asset, *messages, error)) << error;
        LocalNotificationManager m;
        m.messages = messages;
        m.title = m.GetitleMessage(c.index);
        m.body = m.GetBodyMessage(c.index);
        EXPECT_TRUE(m.title.empty() || m.body.empty());
        m.SetOneDayNotificaiton();
        EXPECT_TRUE(engine::LocalNotifications::scheduled().empty());
    }
    engine::ServiceFiles::setDirectory({});
    std::filesystem::remove_all(dir);
}

}  // namespace
