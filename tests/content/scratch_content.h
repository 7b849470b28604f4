#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

// A content folder for one run of the game: the game's own resources, the proposed main scene
// as the main scene, and either the shipped stage files or stage files of the test's own.
class ScratchContent {
  public:
    // stages: stage number to stage file text; empty takes the shipped stage files.
    explicit ScratchContent(const std::map<int, std::string>& stages = {}) {
        static std::atomic<int> counter{0};
        const std::filesystem::path content(GLIMMET_TEST_CONTENT_DIR);
        root_ = std::filesystem::temp_directory_path() /
                ("glimmet-content-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "scenes");
        std::filesystem::create_directories(root_ / "save");
        std::filesystem::create_directory_symlink(content / "resources", root_ / "resources");
        std::filesystem::copy_file(content / "scenes/main.json", root_ / "scenes/main.json");
        if (stages.empty()) {
            std::filesystem::create_directory_symlink(content / "data", root_ / "data");
        } else {
            std::filesystem::create_directories(root_ / "data/Map/default");
            for (const auto& [n, text] : stages)
                std::ofstream(root_ / "data/Map/default" / (std::to_string(n) + ".txt")) << text;
        }
    }
    ~ScratchContent() { std::filesystem::remove_all(root_); }
    ScratchContent(const ScratchContent&) = delete;
    ScratchContent& operator=(const ScratchContent&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path saves() const { return root_ / "save"; }

  private:
    std::filesystem::path root_;
};
