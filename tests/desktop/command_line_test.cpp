#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "boot/boot_options.h"
#include "run_program.h"

namespace {

using Env = std::map<std::string, std::optional<std::string>>;

struct Case {
    const char* name;
    std::vector<std::string> args;
    Env env;
    int exitCode;
    const char* output;  // a regular expression found in what the program printed
};

class CommandLine : public ::testing::TestWithParam<Case> {};

// Without a display the program must not fall back to a run nobody sees.
const Env kNoDisplay{{"DISPLAY", std::nullopt},
                     {"WAYLAND_DISPLAY", std::nullopt},
                     {"SDL_VIDEODRIVER", std::nullopt}};

TEST_P(CommandLine, ExitCodeAndMessage) {
    const Case& c = GetParam();
    const ProgramRun run = runProgram(GLIMMET_PROGRAM, c.args, c.env);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_TRUE(std::regex_search(run.output, std::regex(c.output))) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Program, CommandLine,
    ::testing::Values(
        Case{"Version", {"--version"}, {}, 0, "^glimmet " GLIMMET_VERSION "\n$"},
        Case{"Help", {"--help"}, {}, 0, "^Usage: glimmet \\[options\\]\n"},
        Case{"UnknownOption", {"--fly"}, {}, 2, "unknown option '--fly'[^]*Usage: glimmet"},
        Case{"BadValue", {"--frames", "many"}, {}, 2, "--frames needs[^]*Usage: glimmet"},
        Case{"SmallWindow", {"--window-size", "100x200"}, {}, 2, "--window-size needs"},
        Case{"MissingValue", {"--headless", "--seed"}, {}, 2, "--seed needs a value"},
        Case{"NoDisplay",
             {"--frames", "1"},
             kNoDisplay,
             2,
             "^glimmet: no display[^\n]*pass --headless[^\n]*\n$"},
        Case{"NoDisplayButHeadless", {"--headless", "--frames", "1"}, kNoDisplay, 0, ""}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// With no sound card, ALSA's own lines stay off the terminal; the game says once that it plays
// without sound.
TEST(QuietStart, NoSoundCardGivesOneWarning) {
    // A sanitizer build's leak checker reports allocations of the GL and sound drivers that
    // SDL loads at this window run's exit (nameless once unloaded); they are not the game's.
    const ProgramRun run = runProgram(GLIMMET_PROGRAM, {"--frames", "2", "--log-level", "warning"},
                                      {{"SDL_VIDEODRIVER", "offscreen"},
                                       {"SDL_AUDIODRIVER", "alsa"},
                                       {"ALSA_CONFIG_PATH", std::nullopt},
                                       {"ASAN_OPTIONS", "detect_leaks=0"}});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("ALSA lib"), std::string::npos) << run.output;
    const std::regex warning("without sound");
    EXPECT_EQ(std::distance(std::sregex_iterator(run.output.begin(), run.output.end(), warning),
                            std::sregex_iterator()),
              1)
        << run.output;
}

// --help is generated from the table the parser reads: every line it shows is accepted, with
// a sample value where it takes one.
TEST(Usage, EveryListedOptionIsAccepted) {
    std::istringstream lines(bootUsage());
    std::string line;
    std::getline(lines, line);  // "Usage: ..."
    const std::regex option("^  (--[a-z-]+)(?: (\\S+))?  ");
    int listed = 0;
    for (; std::getline(lines, line);) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(line, m, option)) << "not an option line: " << line;
        ++listed;
        std::vector<std::string> args{"glimmet", m[1]};
        if (m[2].matched) {
            const std::string placeholder = m[2];
            static const std::map<std::string, std::string> samples{
                {"N", "3"},
                {"FILE", "x.png"},
                {"DIR", "/tmp"},
                {"L", "error"},
                {"A,B", "hit,claim"},
                {"WxH", "400x1400"},
                {"ID", "2"},
                {"C.field=VALUE", "SDKController.crossPromotionServer=http://127.0.0.1:1"},
                {"fill=F,latency=S,showfail=F,length=S", "fill=0.5"}};
            ASSERT_TRUE(samples.count(placeholder)) << "no sample for " << placeholder;
            args.push_back(samples.at(placeholder));
        }
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        BootOptions options;
        std::string error;
        EXPECT_TRUE(parseBootOptions(int(argv.size()), argv.data(), options, error))
            << line << ": " << error;
    }
    EXPECT_GE(listed, 10);
}

}  // namespace
