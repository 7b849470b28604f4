// --stats from the real program: headless and in a (offscreen) window, the report is there at
// exit, in its fixed form, with figures that agree with each other. No figure is held to a
// speed: those are measured, not tested.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ProgramRun {
    std::string output;
    int status = -1;
};

ProgramRun runProgram(const std::string& args, const std::string& environment = "") {
    ProgramRun r;
    const std::string command = environment + GLIMMET_PROGRAM + " " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) r.output.append(buf, n);
    r.status = ::pclose(pipe);
    return r;
}

// The "stats" lines in order, each split into its words after "stats".
std::vector<std::vector<std::string>> statsLines(const std::string& output) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("stats ", 0) != 0) continue;
        std::istringstream words(line.substr(6));
        std::vector<std::string> w;
        for (std::string x; words >> x;) w.push_back(x);
        lines.push_back(w);
    }
    return lines;
}

void expectWellFormed(const std::string& output, bool interactiveRequired) {
    const std::regex number(R"(\d+(\.\d+)?)");
    const std::regex speed(R"(\d+x)");
    const auto lines = statsLines(output);
    const std::vector<std::string> names = {"frames",        "cpu-ms",        "wall-ms",    "speed",
                                            "first-frame-s", "interactive-s", "peak-rss-mb"};
    ASSERT_EQ(lines.size(), names.size()) << output;
    std::map<std::string, std::vector<std::string>> by;
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_FALSE(lines[i].empty()) << output;
        EXPECT_EQ(lines[i][0], names[i]) << output;
        by[lines[i][0]] = {lines[i].begin() + 1, lines[i].end()};
    }
    ASSERT_EQ(by["frames"].size(), 1u);
    EXPECT_GT(std::stoi(by["frames"][0]), 0);
    for (const char* spread : {"cpu-ms", "wall-ms"}) {
        const auto& w = by[spread];
        ASSERT_EQ(w.size(), 6u) << spread;
        EXPECT_EQ(w[0], "p50");
        EXPECT_EQ(w[2], "p99");
        EXPECT_EQ(w[4], "max");
        for (size_t i : {1u, 3u, 5u}) ASSERT_TRUE(std::regex_match(w[i], number)) << w[i];
        EXPECT_LE(std::stod(w[1]), std::stod(w[3])) << spread;
        EXPECT_LE(std::stod(w[3]), std::stod(w[5])) << spread;
    }
    ASSERT_EQ(by["speed"].size(), 1u);
    EXPECT_TRUE(std::regex_match(by["speed"][0], speed)) << by["speed"][0];
    ASSERT_TRUE(std::regex_match(by["first-frame-s"].at(0), number));
    const std::string interactive = by["interactive-s"].at(0);
    if (interactiveRequired || interactive != "none") {
        ASSERT_TRUE(std::regex_match(interactive, number)) << interactive;
        EXPECT_GE(std::stod(interactive), std::stod(by["first-frame-s"][0]));
    }
    ASSERT_TRUE(std::regex_match(by["peak-rss-mb"].at(0), number));
    EXPECT_GT(std::stod(by["peak-rss-mb"][0]), 0);
}

class StatsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("glimmet-stats-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string dataDir() const { return " --data-dir " + dir_.string(); }

    std::filesystem::path dir_;
};

TEST_F(StatsTest, HeadlessAutoplayReportsAtTheEnd) {
    const ProgramRun r =
        runProgram("--headless --play-stage 1 --autoplay --stats --log-level error" + dataDir());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("stage 1 won"), std::string::npos) << r.output;
    expectWellFormed(r.output, true);
}

TEST_F(StatsTest, WindowedRunReportsToo) {
    // The GL driver's allocations at exit are not ours and, once its libraries are unloaded,
    // nameless to the leak checker of a sanitizer build: the windowed child skips that check
    // (the headless run keeps it).
    const ProgramRun r = runProgram("--frames 120 --stats --log-level error" + dataDir(),
                                    "ASAN_OPTIONS=detect_leaks=0 ");
    EXPECT_EQ(r.status, 0) << r.output;
    expectWellFormed(r.output, false);
    EXPECT_NE(r.output.find("stats frames 120"), std::string::npos) << r.output;
}

TEST_F(StatsTest, NoReportWithoutTheOption) {
    const ProgramRun r = runProgram("--headless --frames 5 --log-level error" + dataDir());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(statsLines(r.output).empty()) << r.output;
}

}  // namespace
