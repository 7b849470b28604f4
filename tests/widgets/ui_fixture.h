/*
 * Runs a real engine without a player: scripted input goes in through an input module, and an
 * event system handles it as frames are stepped. A test builds its widgets with the helpers, feeds
 * the input pointer and calls eng.frame() for the effects to show.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/render/painter2d.h"
#include "platform/widgets/button.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/event_system.h"
#include "platform/widgets/image.h"
#include "platform/widgets/rect_transform.h"
#include "recording_painter.h"

// An engine with scripted input and an event system, a window of 600 x 960 (canvas scale 1,
// so canvas units are screen pixels) and helpers that build elements by their screen corner.
class UiTest : public ::testing::Test {
  protected:
    UiTest() {
        auto source = std::make_unique<engine::ScriptedInput>();
        // The raw pointer must be taken before the move, which leaves source empty. The module
        // then owns the input, and tests keep steering it through this pointer.
        input = source.get();
        eng.addModule(std::make_unique<engine::InputModule>(std::move(source)));
        events = &engine::EventSystem::install(eng);
        engine::screenSize() = {600, 960};
    }

    engine::Scene& scene() { return eng.scene(); }

    engine::Canvas& makeCanvas(const std::string& name = "Canvas") {
        return scene().createObject(name).addComponent<engine::Canvas>();
    }
    // An element whose bottom-left corner sits at `corner` of its parent, `size` big.
    engine::RectTransform& element(const std::string& name, engine::GameObject& parent,
                                   glm::vec2 corner, glm::vec2 size) {
        auto& rt = scene().createObject(name, &parent).addComponent<engine::RectTransform>();
        // With both anchors and the pivot at the bottom-left, the anchored position is the corner
        // itself and the size delta the full size: corner (100, 100) and size (200, 100) cover x
        // 100 to 300 and y 100 to 200.
        rt.setAnchors({0, 0}, {0, 0});
        rt.setPivot({0, 0});
        rt.setAnchoredPosition(corner);
        rt.setSizeDelta(size);
        return rt;
    }
    engine::Image& image(const std::string& name, engine::GameObject& parent, glm::vec2 corner,
                         glm::vec2 size, glm::vec4 colour = glm::vec4(1)) {
        auto& img = element(name, parent, corner, size).gameObject().addComponent<engine::Image>();
        img.color = colour;
        return img;
    }
    engine::Button& button(const std::string& name, engine::GameObject& parent, glm::vec2 corner,
                           glm::vec2 size) {
        return image(name, parent, corner, size).gameObject().addComponent<engine::Button>();
    }

    // Press and release both precede the one frame, so it has to see a complete click.
    void tap(glm::vec2 p) {
        input->press(p);
        input->release();
        eng.frame();
    }

    engine::Engine eng;
    engine::ScriptedInput* input = nullptr;
    engine::EventSystem* events = nullptr;
};
