// A whole stage built from a stage file over the shipped templates, as the game builds one:
// the file is read from the data folder, every object instantiated and placed, and a few
// frames of play run. Whatever the file holds, the build ends and nothing crashes.

#include <filesystem>
#include <fstream>
#include <string>

#include "boot/game_runtime.h"
#include "fuzz_support.h"
#include "platform/resources/data_files.h"
#include "platform/task/task.h"
#include "stage/game_manager.h"

namespace {

std::filesystem::path dataRoot() {
    static const std::filesystem::path root =
        fuzz::scratchDir(std::filesystem::temp_directory_path(), "glimmet-fuzz-stages");
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::game(true);
    std::filesystem::create_directories(dataRoot() / "Map/default");
    engine::DataFiles::setRoot(dataRoot());
    fuzz::silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int level = 0;
    // A different stage number each time, so each input is built (not restored).
    level = level % 2 + 1;
    std::ofstream(dataRoot() / "Map/default" / (std::to_string(level) + ".txt"),
                  std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));

    engine::Engine& eng = fuzz::game(true).engine();
    GameManager* gm = GameManager::Instance();
    FUZZ_CHECK(gm != nullptr);
    const engine::TaskHandle build = engine::startTask(*gm, gm->LoadStage(level));
    // The largest stage allowed takes a physics step for every five objects.
    for (int frame = 0; frame < 1200 && engine::isTaskRunning(build); ++frame) eng.frame();
    FUZZ_CHECK(!engine::isTaskRunning(build));
    eng.runFrames(3);
    return 0;
}
