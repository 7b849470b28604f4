/*
 * Collects the materials named in the JSON list into a WarmUpSet, one group for meshes and one for
 * particles, and hands it to the render backend. Errors in the list are logged but do not stop the
 * warm-up, which runs with whatever was gathered. Without a render module nothing happens.
 */
#include "boot/renderer_warm_up.h"

#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/material.h"
#include "platform/render/render_module.h"
#include "platform/resources/resources.h"

namespace {

// The list's materials, by shader name, into `out`; false with the reason when malformed.
bool readList(const nlohmann::json& names,
              std::vector<std::shared_ptr<const engine::Material>>& out, std::string& error) {
    if (!names.is_array()) {
        error = "is not a list of shader names";
        return false;
    }
    for (const nlohmann::json& name : names) {
        if (!name.is_string()) {
            error = "holds " + name.dump() + ", not a shader name";
            return false;
        }
        // A name that gives no material is skipped without an error.
        if (auto m = engine::Material::shared(name.get<std::string>())) out.push_back(std::move(m));
    }
    return true;
}

}  // namespace

void warmUpRenderer(engine::Engine& engine) {
    auto* render = engine.module<engine::RenderModule>();
    if (!render) return;
    const auto file = engine::Resources::root() / "Shaders/WarmUp.json";
    engine::WarmUpSet set;
    std::string text, error;
    if (engine::readFile(file, text, error)) {
        // With exceptions turned off, bad JSON comes back as a discarded value, which is tested
        // next.
        const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
        if (list.is_discarded() || !list.is_object()) {
            error = "is not a JSON object";
        } else {
            // Either key may be absent. The first malformed list ends the loop, but materials read
            // before the fault stay in the set.
            for (const char* key : {"meshes", "particles"}) {
                auto& into = std::string_view(key) == "meshes" ? set.meshes : set.particles;
                if (list.contains(key) && !readList(list[key], into, error)) {
                    // The message is built from the inside out: "is not a list of shader names"
                    // gets the key in front here and the file's path below.
                    error = std::string("\"") + key + "\" " + error;
                    break;
                }
            }
        }
        if (!error.empty()) error = file.string() + ": " + error;
    }
    if (!error.empty()) engine::logError("renderer warm-up: " + error);
    render->backend().warmUp(set);
}
