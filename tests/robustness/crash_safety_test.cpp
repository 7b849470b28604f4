#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "platform/core/engine.h"
#include "platform/storage/kv_store.h"
#include "platform/storage/shared_store.h"
#include "shop/user_data.h"

// The game killed at any moment while it saves: the store always opens afterwards, and it
// holds a record that a save reported as committed, never one older than the last such report.

namespace {

constexpr int32_t kReady = -1;

// The game's save path, forever: reports kReady on `ack` once the store is open and the
// record read, then each round raises the balance by one, saves, and reports the saved
// balance once the save returned committed.
[[noreturn]] void saveForever(const std::filesystem::path& file, int ack) {
    auto opened = engine::KeyValueStore::open(file);
    if (!opened) _exit(2);
    engine::Engine run;  // the shared store belongs to a run
    engine::setSharedStore(opened.store.get());
    UserData record = UserData::Load();
    if (::write(ack, &kReady, sizeof kReady) != sizeof kReady) _exit(4);
    for (;;) {
        ++record.gem;
        record.level = record.level % UserData::LEVEL_COUNT + 1;
        record.Save();
        if (record.saveFailed()) _exit(3);
        if (::write(ack, &record.gem, sizeof record.gem) != sizeof record.gem) _exit(4);
    }
}

// The balance in the store, read as the next run of the game would; -1 if it would not open.
int32_t storedBalance(const std::filesystem::path& file, std::string& error) {
    auto opened = engine::KeyValueStore::open(file);
    if (!opened) {
        error = opened.error;
        return -1;
    }
    engine::Engine run;  // the shared store belongs to a run
    engine::setSharedStore(opened.store.get());
    return UserData::Load().gem;
}

TEST(CrashSafetyTest, KilledWhileSavingTheStoreHoldsTheLastAcknowledgedRecord) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("glimmet-kill-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const auto file = dir / "store.sqlite3";
    std::mt19937 random(20251224);
    std::uniform_int_distribution<int> delayMicros(0, 12000);

    int32_t acknowledged = 20;  // a new record's balance, before any save
    int kills = 0, killsWithAnAck = 0;
    for (int round = 0; round < 300; ++round) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ::close(pipeFds[0]);
            saveForever(file, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        // Every other kill may come while the store opens; the rest come while it saves
        // (however slow the build is to start the child).
        int32_t ready = 0;
        if (round % 2 == 1) {
            ASSERT_EQ(::read(pipeFds[0], &ready, sizeof ready), ssize_t(sizeof ready));
        }
        ::usleep(useconds_t(delayMicros(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself, status " << status;
        ++kills;

        int32_t ack = 0;
        bool acked = false;
        while (::read(pipeFds[0], &ack, sizeof ack) == sizeof ack) {
            if (ack == kReady) continue;
            EXPECT_EQ(ack, acknowledged + 1) << "each save goes on from the last";
            acknowledged = ack;
            acked = true;
        }
        ::close(pipeFds[0]);
        killsWithAnAck += acked;

        std::string error;
        const int32_t stored = storedBalance(file, error);
        ASSERT_NE(stored, -1) << "round " << round << ": " << error;
        // The save in flight when the kill came may have committed without its report.
        ASSERT_TRUE(stored == acknowledged || stored == acknowledged + 1)
            << "round " << round << ": stored " << stored << ", last acknowledged " << acknowledged;
        acknowledged = stored;
    }
    EXPECT_EQ(kills, 300);
    EXPECT_GT(killsWithAnAck, 0) << "no kill came after a save";
    std::filesystem::remove_all(dir);
}

}  // namespace
