/*
 * Puts awkward stage files into the fixture's data folder and checks how they are turned down.
 * Each bad file is first read directly through DataFiles::readText, then loaded as a stage, so the
 * same reason must reach both the caller and the log. A second test goes past the limit on objects
 * in one stage. Both limits are also tried at their exact value, which must still be accepted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../stage/stage_fixture.h"
#include "platform/resources/data_files.h"

// Inputs that are not what a data file should be are refused with a message saying what they
// are, without reading without end or building for minutes.

namespace {

using engine::DataFiles;

class BoundedStageTest : public StageFixture {
  protected:
    std::filesystem::path stageFile(int n) const {
        return dir / "data/Map/default" / (std::to_string(n) + ".txt");
    }
};

TEST_F(BoundedStageTest, DataFilesThatAreNoSmallRegularFileAreRefusedSayingWhy) {
    std::filesystem::create_directories(stageFile(4));
    // This device never reaches an end and reports no size, so a check of the size alone would let
    // it through.
    std::filesystem::create_symlink("/dev/zero", stageFile(5));
    std::ofstream(stageFile(6)) << std::string(DataFiles::MAX_FILE_BYTES + 1, ' ');
    // The padding and the two braces come to exactly MAX_FILE_BYTES, so the limit itself is
    // allowed.
    std::ofstream(stageFile(7)) << std::string(DataFiles::MAX_FILE_BYTES - 2, ' ') << "{}";

    struct Case {
        int stage;
        std::string problem;  // empty: the file reads
    };
    // Stage 8 is never written, which makes it the missing file.
    const Case cases[] = {
        {4, "4.txt is a folder, not a file"},
        {5, "5.txt is not a regular file"},
        {6, "6.txt is larger than " + std::to_string(DataFiles::MAX_FILE_BYTES) + " bytes"},
        {7, ""},
        {8, "8.txt: no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        const engine::DataText read = DataFiles::readText(stageFile(c.stage));
        if (c.problem.empty()) {
            EXPECT_TRUE(read.ok()) << read.error;
            EXPECT_EQ(read.text.size(), DataFiles::MAX_FILE_BYTES);
            continue;
        }
        EXPECT_FALSE(read.ok());
        EXPECT_TRUE(read.text.empty());
        EXPECT_NE(read.error.find(c.problem), std::string::npos) << read.error;

        // The stage builder reports it and builds nothing.
        logLines.clear();
        load(c.stage);
        EXPECT_TRUE(logged("Error while retrieving stage data"));
        EXPECT_TRUE(logged(c.problem));
        EXPECT_TRUE(gm->sections.empty());
    }
}

TEST_F(BoundedStageTest, AStageOfTooManyObjectsIsRefusedBeforeAnythingIsBuilt) {
    writeTemplate("Prefabs/Prop", R"({"name": "Prop"})");
    std::string objs;
    for (int i = 0; i < 5001; ++i) objs += std::string(i ? "," : "") + R"({"k": 1})";
    writeStage(2, R"({"objs": [)" + objs + R"(], "ds": "1;Prefabs/Prop"})");
    load(2);
    EXPECT_TRUE(logged("2.txt: 5001 objects, more than the 5000 a stage may place"));
    EXPECT_EQ(gm->environment->childCount(), 0u);

    // Cutting the last object with its leading comma leaves valid JSON with exactly 5000 objects,
    // the most a stage may place.
    objs.resize(objs.size() - std::string(R"(,{"k": 1})").size());
    writeStage(3, R"({"objs": [)" + objs + R"(], "ds": "1;Prefabs/Prop"})");
    load(3, 2000);
    EXPECT_EQ(gm->environment->childCount(), 5000u);
}

}  // namespace
