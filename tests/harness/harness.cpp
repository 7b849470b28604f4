#include "harness.h"

#include <unistd.h>
#include <atomic>

#include "platform/core/application.h"

namespace {

std::filesystem::path freshDataDir() {
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("glimmet-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

Harness::Harness() : Harness(Options{}) {}

Harness::Harness(Options options) {
    if (options.dataDir.empty()) {
        dataDir_ = freshDataDir();
        ownsDataDir_ = true;
    } else {
        dataDir_ = options.dataDir;
    }
    engine::setLogSink([this](engine::LogLevel level, std::string_view line) {
        static const char* names[] = {"[info] ", "[warning] ", "[error] "};
        logLines_.push_back(std::string(names[int(level)]) + std::string(line));
    });
    BootOptions boot;
    boot.headless = true;
    boot.dataDir = dataDir_;
    boot.contentDir = defaultContentDir();
    boot.seed = options.seed;
    boot.playStage = options.playStage;
    boot.autoplay = options.autoplay;
    boot.straightToPlay = options.straightToPlay;
    boot.physicsDebug = options.physicsDebug;
    boot.ads = options.ads;
    runtime_ = std::make_unique<GameRuntime>(boot);
    if (options.debugBuild) engine::Application::overrideDebugBuild(*options.debugBuild);
}

Harness::~Harness() {
    runtime_.reset();
    engine::setLogSink({});
    if (ownsDataDir_) std::filesystem::remove_all(dataDir_);
}

bool Harness::boot() {
    return runtime_->boot();
}

void Harness::step(int frames) {
    engine().runFrames(frames);
}

bool Harness::runUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        engine().frame();
        if (condition()) return true;
    }
    return false;
}

void Harness::press(glm::vec2 position) {
    runtime_->scriptedInput()->press(position);
}
void Harness::moveTo(glm::vec2 position) {
    runtime_->scriptedInput()->moveTo(position);
}
void Harness::release() {
    runtime_->scriptedInput()->release();
}

void Harness::tap(glm::vec2 position, int holdFrames) {
    press(position);
    step(holdFrames);
    release();
    step(1);
}

void Harness::pressKey(const std::string& name) {
    runtime_->scriptedInput()->pressKey(name);
}

bool Harness::logged(const std::string& part) const {
    for (const std::string& line : logLines_)
        if (line.find(part) != std::string::npos) return true;
    return false;
}
