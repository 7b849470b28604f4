#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "autoplay/autoplay_pilot.h"
#include "harness.h"
#include "platform/storage/data_dir.h"
#include "platform/storage/kv_store.h"
#include "platform/storage/record_json.h"
#include "shop/user_data.h"
#include "stage/game_manager.h"

// The player's record when saving goes wrong, played through the real game.

namespace {

// A scratch data directory holding a store with the given record.
class SavedRecord {
  public:
    explicit SavedRecord(const std::string& name, const std::string& record = {}) {
        dir_ = std::filesystem::temp_directory_path() /
               ("glimmet-robust-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        auto opened = engine::KeyValueStore::open(file());
        EXPECT_TRUE(opened) << opened.error;
        if (!opened) return;
        if (!record.empty()) opened.store->setString(UserData::STORE_KEY, record);
        EXPECT_TRUE(opened.store->commit());
    }
    ~SavedRecord() { std::filesystem::remove_all(dir_); }

    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path file() const { return engine::storeFilePath(dir_); }
    UserData read() const {
        auto opened = engine::KeyValueStore::open(file());
        UserData record;
        if (!opened) return record;
        EXPECT_TRUE(engine::readRecord(opened.store->getString(UserData::STORE_KEY), record));
        return record;
    }

  private:
    std::filesystem::path dir_;
};

std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A saved level no game could have written is played as stage 1, and winning it saves stage
// 2: the sanitizer build stops the test on any signed overflow on the way.
TEST(SavedRecordTest, ALevelOutOfRangePlaysStageOneAndAWinSavesStageTwo) {
    SavedRecord saved("level", R"({"level": 2147483647, "gem": -5})");
    Harness::Options options;
    options.autoplay = true;
    options.dataDir = saved.dir();
    Harness h(options);
    ASSERT_TRUE(h.boot());
    const AutoplayPilot* director = nullptr;
    ASSERT_TRUE(h.runUntil(
        [&] {
            director = h.scene().findObjectOfType<AutoplayPilot>();
            return director && director->wins() + director->losses() > 0;
        },
        6000));
    ASSERT_EQ(director->wins(), 1) << "the autoplayer wins stage 1";
    ASSERT_NE(GameManager::Instance(), nullptr);
    EXPECT_EQ(GameManager::Instance()->currStage, 1);
    const UserData record = saved.read();
    EXPECT_EQ(record.level, 2);
    EXPECT_GE(record.gem, 0);
}

// A store file that became read-only: the first save says so on the error log, with the
// store's reason, and the game plays on to the end of the stage. Run as a player would, by
// the real program; as root (which may write any file) the game runs as an unprivileged user.
TEST(SavedRecordTest, AReadOnlyStoreFileGivesAnErrorLineAndTheGameGoesOn) {
    const std::string before = R"({"level":1,"gem":20,"equips":[],"equipped":[],"sound":true,)"
                               R"("vibrate":true,"balls":["BA001"],"ball":"Ball"})";
    SavedRecord saved("readonly", before);
    const uid_t nobody = 65534;
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(saved.dir().c_str(), nobody, nobody), 0);
        ASSERT_EQ(::chown(saved.file().c_str(), nobody, nobody), 0);
    }
    ASSERT_EQ(::chmod(saved.file().c_str(), 0444), 0);
    const std::string bytes = readText(saved.file());
    const auto log = saved.dir().parent_path() / (saved.dir().filename().string() + ".log");

    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(out, 2);
        if (root && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) _exit(90);
        ::execl(GLIMMET_PROGRAM, GLIMMET_PROGRAM, "--headless", "--autoplay", "--play-stage", "1",
                "--log-level", "error", "--data-dir", saved.dir().c_str(), nullptr);
        _exit(91);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string output = readText(log);
    std::filesystem::remove(log);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("stage 1 won"), std::string::npos) << output;

    // The first line of all is the first save's (the win), with SQLite's reason.
    const std::string line = "[error] Progress could not be saved (" + saved.file().string();
    EXPECT_EQ(output.find(line), 0u) << output;
    EXPECT_NE(output.find("readonly database"), std::string::npos) << output;

    EXPECT_EQ(readText(saved.file()), bytes);
    EXPECT_EQ(saved.read().level, 1);
}

}  // namespace
