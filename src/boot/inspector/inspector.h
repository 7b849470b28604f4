#pragma once

#include <array>
#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/ref.h"

union SDL_Event;

namespace engine {
class GameObject;
class SdlInput;
class Window;
}  // namespace engine

// The developers' inspector of a window run (Dear ImGui), shown and hidden with F1: the scene
// tree with the objects' active flags, the selected object's transform and components, the
// physics debug drawing, frame-time graphs (CPU and the wait for the display), the screen
// state, running tasks and tweens, the stage and section, and buttons that rebuild or restore
// the stage or win or lose it.
//
// It draws over the finished picture, just before the window shows it, and reads the SDL
// events before the game does: while shown, the mouse events over its panels and the keys
// typed into its fields stay with it, so the game never sees input meant for it. Buttons
// that change the game run at the next frame's input point, not while drawing.
class Inspector : public engine::EngineModule {
  public:
    Inspector(engine::Window& window, engine::SdlInput& input);
    ~Inspector() override;
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    void beginFrame() override;

  private:
    bool filter(const SDL_Event& e);
    void draw();
    void sceneTree(engine::GameObject& go);
    void selectedPanel();
    void componentFields(engine::Component& component);
    void gamePanel();
    void timingPanel();

    engine::Window& window_;
    bool shown_ = false;
    engine::Ref<engine::GameObject> selected_;
    std::vector<std::function<void()>> actions_;
    static constexpr size_t kSamples = 120;
    std::array<float, kSamples> cpuMs_{}, waitMs_{};
    size_t sample_ = 0;
    uint64_t lastDraw_ = 0;
    std::optional<glm::vec2> mouse_;  // window points, from the last mouse event
};
