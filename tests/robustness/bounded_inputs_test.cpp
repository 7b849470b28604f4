#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "../stage/stage_fixture.h"
#include "platform/anim/animation_clip.h"
#include "platform/anim/animator_controller.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"
#include "platform/resources/data_files.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"
#include "platform/widgets/sprite.h"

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
    std::filesystem::create_symlink("/dev/zero", stageFile(5));
    std::ofstream(stageFile(6)) << std::string(DataFiles::MAX_FILE_BYTES + 1, ' ');
    std::ofstream(stageFile(7)) << std::string(DataFiles::MAX_FILE_BYTES - 2, ' ') << "{}";

    struct Case {
        int stage;
        std::string problem;  // empty: the file reads
    };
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

    objs.resize(objs.size() - std::string(R"(,{"k": 1})").size());
    writeStage(3, R"({"objs": [)" + objs + R"(], "ds": "1;Prefabs/Prop"})");
    load(3, 2000);
    EXPECT_EQ(gm->environment->childCount(), 5000u);
}

// Each kind of file read by resource path (templates, animator controllers and clips, sprites,
// textures, shaders) goes through the same bounded read: a folder, a device or an oversized
// file under a resource's name gives no resource and an error line naming it and the fault.
TEST_F(BoundedStageTest, ResourceFilesThatAreNoSmallRegularFileAreRefusedSayingWhy) {
    using engine::Resources;
    struct Kind {
        std::string path, extension;
        std::function<bool(const std::string&)> loads;
    };
    const Kind kinds[] = {
        {"Prefabs/Bad", ".json",
         [](auto& p) { return bool(Resources::load<engine::Template>(p)); }},
        {"Animators/Bad", ".json",
         [](auto& p) { return bool(Resources::load<engine::AnimatorController>(p)); }},
        {"Animations/Bad", ".json",
         [](auto& p) { return bool(Resources::load<engine::AnimationClip>(p)); }},
        {"Sprites/Bad", ".png", [](auto& p) { return bool(Resources::load<engine::Sprite>(p)); }},
        {"Textures/Bad", ".png",
         [](auto& p) { return bool(Resources::load<engine::Texture2D>(p)); }},
        {"Shaders/Bad", ".glsl", [](auto& p) { return bool(Resources::load<engine::Shader>(p)); }},
    };
    struct Fault {
        std::string name, problem;
        std::function<void(const std::filesystem::path&)> make;
    };
    const Fault faults[] = {
        {"folder", "is a folder, not a file",
         [](auto& f) { std::filesystem::create_directories(f); }},
        {"device", "is not a regular file",
         [](auto& f) { std::filesystem::create_symlink("/dev/zero", f); }},
        {"oversized",
         "is larger than " + std::to_string(engine::MAX_RESOURCE_FILE_BYTES) + " bytes",
         [](auto& f) {
             std::ofstream{f};
             std::filesystem::resize_file(f, engine::MAX_RESOURCE_FILE_BYTES + 1);
         }},
    };
    for (const Kind& kind : kinds) {
        for (const Fault& fault : faults) {
            SCOPED_TRACE(kind.path + " as a " + fault.name);
            const auto file = dir / "resources" / (kind.path + kind.extension);
            std::filesystem::remove_all(file);
            std::filesystem::create_directories(file.parent_path());
            fault.make(file);
            Resources::clearCache();
            errorLines.clear();
            EXPECT_FALSE(kind.loads(kind.path));
            const auto said = [&](const std::string& line) {
                return line.find("resource '" + kind.path + "'") != std::string::npos &&
                       line.find(fault.problem) != std::string::npos;
            };
            EXPECT_TRUE(std::any_of(errorLines.begin(), errorLines.end(), said))
                << "one error line names the resource and the fault";
        }
    }
}

}  // namespace
