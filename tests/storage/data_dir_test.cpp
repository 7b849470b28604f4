/*
 * Checks how the data directory is chosen: a non-empty command-line path, then GLIMMET_DATA_DIR,
 * then an absolute XDG_DATA_HOME, then HOME. The choice reads the process environment, so the
 * fixture saves the variables before a test and puts them back afterwards.
 */
#include "platform/storage/data_dir.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

// Sets the three variables the data directory depends on for one test and restores them after.
class DataDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // The value is copied because a later setenv may invalidate the pointer from getenv.
            // nullopt keeps an unset variable apart from one set to an empty string, so that
            // TearDown can restore either.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        // saved_ was filled in the order of kNames, so the same index fits both.
        for (std::size_t i = 0; i < std::size(kNames); ++i) set(kNames[i], saved_[i]);
    }
    static void set(const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    static constexpr const char* kNames[] = {"GLIMMET_DATA_DIR", "XDG_DATA_HOME", "HOME"};
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(DataDirTest, ChoosesByPrecedence) {
    struct Case {
        const char* name;
        std::optional<std::string> glimmet, xdg, home;
        std::string expected;
    };
    const Case cases[] = {
        {"own variable wins", "/d/own", "/d/xdg", "/d/home", "/d/own"},
        {"xdg data home", std::nullopt, "/d/xdg", "/d/home", "/d/xdg/glimmet"},
        {"empty own variable is unset", "", "/d/xdg", "/d/home", "/d/xdg/glimmet"},
        {"relative xdg is ignored", std::nullopt, "rel/xdg", "/d/home",
         "/d/home/.local/share/glimmet"},
        {"empty xdg is ignored", std::nullopt, "", "/d/home", "/d/home/.local/share/glimmet"},
        {"home", std::nullopt, std::nullopt, "/d/home", "/d/home/.local/share/glimmet"},
    };
    // Each row sets or unsets all three variables, so nothing carries over from the row before.
    for (const Case& c : cases) {
        set("GLIMMET_DATA_DIR", c.glimmet);
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(engine::defaultDataDir(), std::filesystem::path(c.expected)) << c.name;
    }
}

TEST_F(DataDirTest, CommandLineOverrideWinsUnlessEmpty) {
    set("GLIMMET_DATA_DIR", "/d/own");
    EXPECT_EQ(engine::dataDir(std::filesystem::path("/d/cli")), "/d/cli");
    // An empty path counts as no override, just like nullopt, and the environment decides.
    EXPECT_EQ(engine::dataDir(std::filesystem::path()), "/d/own");
    EXPECT_EQ(engine::dataDir(std::nullopt), "/d/own");
}

TEST_F(DataDirTest, StoreFileSitsInTheDirectory) {
    EXPECT_EQ(engine::storeFilePath("/d/data"), "/d/data/store.sqlite3");
}

}  // namespace
