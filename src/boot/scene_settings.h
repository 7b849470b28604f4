#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

// One run's override of a setting of a main-scene component: --set Component.field=value.
// The value is read as JSON when it reads as JSON of the field's kind (numbers, true/false,
// lists), else as text, so addresses and keys need no quotes.
struct SceneSetting {
    std::string component;
    std::string field;
    std::string value;
};

// "Component.field=value"; false with the reason when it has not that shape.
bool parseSceneSetting(std::string_view text, SceneSetting& out, std::string& error);

// Writes the settings into every component of that type among the scene's objects (at any
// depth), before anything is built. False, naming the setting, for a component type the
// scene does not have, a field the type does not read, or a value that does not fit it.
bool applySceneSettings(nlohmann::json& scene, const std::vector<SceneSetting>& settings,
                        std::string& error);
