// The committed icon atlases are what the icon tool renders from the templates today: an
// edited template (or atlas) without the other fails here. Regenerate with
//   build/dev/tools/icongen/icongen content/resources/Sprites/Atlases
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "icon_renderer.h"
#include "platform/resources/resources.h"

void keepGlDriverLoaded();

namespace {

const std::filesystem::path kAtlases =
    std::filesystem::path(GLIMMET_TEST_CONTENT_DIR) / "resources/Sprites/Atlases";

engine::ImageData committed(const std::string& name) {
    std::ifstream in(kAtlases / (name + ".png"), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    engine::ImageData image;
    std::string error;
    EXPECT_TRUE(engine::decodeImage(bytes.str(), image, error)) << name << ": " << error;
    return image;
}

class IconAtlasTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        engine::Resources::setRoot(std::filesystem::path(GLIMMET_TEST_CONTENT_DIR) / "resources");
        std::string error;
        ASSERT_TRUE(renderer.open(error)) << error;
        keepGlDriverLoaded();
    }
    IconRenderer renderer;
};

TEST_F(IconAtlasTest, TheCommittedAtlasesMatchWhatTheToolRendersToday) {
    for (const AtlasJob& job : shopAtlases()) {
        SCOPED_TRACE(job.name);
        const engine::ImageData now = renderer.renderAtlas(job);
        const engine::ImageData kept = committed(job.name);
        ASSERT_EQ(kept.width, now.width);
        ASSERT_EQ(kept.height, now.height);
        // Software GL may round a few edge pixels differently between build types: small
        // differences on few pixels pass, a changed picture does not.
        size_t off = 0;
        double total = 0;
        for (size_t i = 0; i < now.rgba.size(); ++i) {
            const int d = std::abs(int(now.rgba[i]) - int(kept.rgba[i]));
            total += d;
            off += d > 40;
        }
        EXPECT_LT(total / double(now.rgba.size()), 1.0);
        EXPECT_LT(double(off) / double(now.rgba.size()), 0.002) << off << " values differ";
        // Every icon has a sprite description at its place in the atlas.
        for (size_t i = 0; i < job.icons.size(); ++i) {
            std::ifstream in(kAtlases / job.name / (job.icons[i].name + ".sprite.json"));
            ASSERT_TRUE(in) << job.icons[i].name;
            const auto rect = nlohmann::json::parse(in).at("rect").get<std::array<int, 4>>();
            EXPECT_EQ(rect, iconRect(i, job.icons.size())) << job.icons[i].name;
        }
    }
}

}  // namespace
