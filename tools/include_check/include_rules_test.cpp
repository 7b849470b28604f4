/*
 * Writes a small made-up source tree to a temporary folder, runs checkIncludes over its src folder
 * and compares the result with a table, entry by entry. The tree mixes forbidden includes with
 * allowed ones and with look-alikes in comments and string literals, so a surplus report fails the
 * test just as a missed one does. Editing a text in the tree can shift the line numbers that the
 * expected table names.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

#include "include_rules.h"

namespace fs = std::filesystem;

namespace {

struct File {
    const char* path;  // under src/
    const char* text;
};

// A small tree: core builds on nothing, task on core, res on task (and so on core).
const File kTree[] = {
    {"platform/core/CMakeLists.txt",
     "glimmet_add_module(core\n    SOURCES a.cpp  # MODULES task\n    LIBS glm::glm)\n"},
    {"platform/task/CMakeLists.txt",
     "glimmet_add_module(task SOURCES t.cpp MODULES core LIBS Threads::Threads)\n"},
    {"platform/res/CMakeLists.txt",
     "glimmet_add_module(res\n    SOURCES r.cpp\n    MODULES task)\n"},
    {"platform/core/a.h", "#pragma once\n"},
    {"platform/core/a.cpp",
     "#include \"platform/core/a.h\"\n"
     "#include <vector>\n"
     "#include \"platform/task/task.h\"  // core does not build on task\n"
     "// #include \"boot/x.h\"\n"
     "/* #include \"boot/y.h\"\n"
     "*/\n"
     "const char* kShader = R\"glsl(\n"
     "#include \"boot/z.h\"\n"
     ")glsl\";\n"
     "const char* kText = \"#include \\\"boot/w.h\\\"\";\n"
     "#  include <platform/res/r.h>\n"},
    {"platform/task/t.h", "#include \"boot/b.h\"\n"},
    {"platform/task/gl/deep.cpp", "#include \"platform/res/r.h\"\n"},
    {"platform/res/r.cpp",
     "#include \"platform/core/a.h\"\n"
     "#include \"../task/t.h\"\n"
     "#include \"stage/s.h\"\n"},
    {"stage/s.h", "#include \"platform/res/r.h\"\n#include \"boot/b.h\"\n"},
    {"boot/b.h", "#include \"stage/s.h\"\n#include \"platform/task/t.h\"\n"},
    {"main.cpp", "#include \"boot/b.h\"\n"},
};

struct Expected {
    const char* where;
    const char* problem;  // a part of the message
};

const Expected kViolations[] = {
    {"src/platform/core/a.cpp:3",
     "engine module 'core' does not build on 'task' (its MODULES: none)"},
    {"src/platform/core/a.cpp:11", "does not build on 'res'"},
    {"src/platform/res/r.cpp:3", "engine module 'res' never includes game code"},
    {"src/platform/task/gl/deep.cpp:1", "'task' does not build on 'res' (its MODULES: core)"},
    {"src/platform/task/t.h:1", "engine module 'task' never includes boot"},
    {"src/stage/s.h:2", "game code never includes boot"},
};

TEST(IncludeCheckTest, ReportsEveryIncludeThatCrossesAModuleBoundaryWithItsFileAndLine) {
    // The process id keeps test processes that run at the same time out of each other's tree.
    const fs::path root =
        fs::path(testing::TempDir()) / ("include_check_" + std::to_string(getpid()));
    fs::remove_all(root);
    for (const File& f : kTree) {
        const fs::path file = root / "src" / f.path;
        fs::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the check reads it.
        std::ofstream(file) << f.text;
    }
    const auto found = checkIncludes(root / "src");
    // Removed before the assertions, because a failing ASSERT leaves the test at once.
    fs::remove_all(root);

    // The sizes must agree before the loop uses one index for both lists.
    ASSERT_EQ(found.size(), std::size(kViolations));
    for (size_t i = 0; i < found.size(); ++i) {
        const std::string text = found[i].text();
        // The colon between file and line has no space after it, so the first ": " ends the
        // location.
        EXPECT_EQ(text.substr(0, text.find(": ")), kViolations[i].where) << text;
        EXPECT_NE(text.find(kViolations[i].problem), std::string::npos) << text;
    }
}

}  // namespace
