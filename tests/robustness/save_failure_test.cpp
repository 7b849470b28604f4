#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "autoplay/autoplay_pilot.h"
#include "harness.h"
#include "platform/core/game_object.h"
#include "platform/storage/data_dir.h"
#include "platform/storage/kv_store.h"
#include "platform/storage/record_json.h"
#include "platform/widgets/button.h"
#include "platform/widgets/event_system.h"
#include "platform/widgets/rect_transform.h"
#include "platform/widgets/text.h"
#include "shop/user_data.h"
#include "stage/game_manager.h"
#include "ui/save_notice.h"
#include "ui/ui_main_menu.h"
#include "ui/ui_manager.h"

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

// Makes the store file read-only for whoever plays next; as root (who may write any file) that
// is an unprivileged user the folder is handed to, so call dropToNobody() in the player's
// process. Returns false when that could not be arranged.
constexpr uid_t kNobody = 65534;
bool makeReadOnly(const SavedRecord& saved) {
    if (::geteuid() == 0 && (::chown(saved.dir().c_str(), kNobody, kNobody) != 0 ||
                             ::chown(saved.file().c_str(), kNobody, kNobody) != 0))
        return false;
    return ::chmod(saved.file().c_str(), 0444) == 0;
}
bool dropToNobody() {
    return ::geteuid() != 0 || (::setgid(kNobody) == 0 && ::setuid(kNobody) == 0);
}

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
    ASSERT_TRUE(makeReadOnly(saved));
    const std::string bytes = readText(saved.file());
    const auto log = saved.dir().parent_path() / (saved.dir().filename().string() + ".log");

    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(out, 2);
        if (!dropToNobody()) _exit(90);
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

    // The first error line is the first save that changes the record (one read exactly as
    // stored is not written again as the main menu comes up), with SQLite's reason.
    const std::string line = "[error] Progress could not be saved (" + saved.file().string();
    ASSERT_NE(output.find("[error]"), std::string::npos) << output;
    EXPECT_EQ(output.find(line), output.find("[error]")) << output;
    EXPECT_NE(output.find("readonly database"), std::string::npos) << output;

    EXPECT_EQ(readText(saved.file()), bytes);
    EXPECT_EQ(saved.read().level, 1);
}

// The same read-only store, seen by the player: the first save (the sound setting applied as
// the main menu comes up) shows the notice over the screens, it goes away by itself, each
// later failed save (the sound switch) shows it again, and play goes on beneath it. The game
// runs in a child process that may drop its privileges; it reports each failed check on its
// error output and in its exit status.
TEST(SavedRecordTest, AFailedSaveShowsANoticeThatTakesNoTapAndGoesAway) {
    SavedRecord saved("notice", R"({"level":1,"gem":20})");
    ASSERT_TRUE(makeReadOnly(saved));
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        int failed = 0;
        auto check = [&failed](bool ok, const char* what) {
            if (!ok) std::fprintf(stderr, "failed: %s\n", what), ++failed;
        };
        if (!dropToNobody()) _exit(90);
        {
            Harness::Options options;
            options.dataDir = saved.dir();
            Harness h(options);
            if (!h.boot() || !h.reachMainMenu()) _exit(91);
            UIManager* ui = UIManager::Instance.get();
            const SaveNotice* notice = ui ? ui->uiSaveNotice.get() : nullptr;
            if (!notice || !ui->uiMainMenu) _exit(92);
            const int showing = int(notice->seconds * 30) + 30;  // frames, with a margin
            check(notice->shown(), "the first failed save shows the notice");
            const auto* message = notice->gameObject().getComponentInChildren<engine::Text>();
            check(message && message->text == "progress could not be saved", "its words");
            const auto& lines = h.logLines();
            const auto firstError = std::find_if(
                lines.begin(), lines.end(), [](auto& l) { return l.rfind("[error]", 0) == 0; });
            check(firstError != lines.end() &&
                      firstError->rfind("[error] Progress could not be saved (", 0) == 0,
                  "the first error line is the failed save's");
            check(h.runUntil([&] { return !notice->shown(); }, showing),
                  "the notice goes by itself");
            check(h.tapButton(ui->uiMainMenu->sound.get()), "the sound switch is tapped");
            check(notice->shown(), "the next failed save shows it again");
            // The notice takes no tap: at its middle the screens beneath answer.
            const auto* pill =
                message ? message->gameObject().getComponent<engine::RectTransform>() : nullptr;
            if (pill) {
                const engine::UiRect r = pill->screenRect();
                const engine::GameObject* hit =
                    engine::EventSystem::raycast((r.min + r.max) * 0.5f);
                while (hit && hit != &notice->gameObject()) hit = hit->parent();
                check(!hit, "a tap on the notice goes through");
            }
            check(h.tapStage(), "the stage is tapped");
            check(h.runUntil([&] { return ui->CURRSTATE == Enums::UISTATE::GAMEPLAY; }, 60),
                  "play starts");
        }
        std::fflush(stderr);
        _exit(failed);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the failed checks above";
}

}  // namespace
