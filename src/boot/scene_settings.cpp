/*
 * Turns --set texts into edits of the main scene's JSON. parseSceneSetting() splits a text into
 * component, field and value; applySceneSettings() finds the components of that type, tries the
 * value on a scratch component and then writes it into the scene. The first error ends the work,
 * and settings applied before it remain in the JSON.
 */
#include "boot/scene_settings.h"

#include <cctype>

#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"

namespace {

using nlohmann::json;

bool isName(std::string_view s) {
    if (s.empty()) return false;
    // The cast is needed because std::isalnum is undefined for negative values, which a plain char
    // can hold.
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// Searches the object and its children at any depth. The results point into the scene itself, so
// writing through them edits it; adding elements to its arrays while they are held could leave
// them dangling.
void componentsOfType(json& object, const std::string& type, std::vector<json*>& out) {
    if (!object.is_object()) return;
    if (object.contains("components") && object["components"].is_array())
        for (json& c : object["components"])
            if (c.is_object() && c.value("type", std::string()) == type) out.push_back(&c);
    if (object.contains("children") && object["children"].is_array())
        for (json& child : object["children"]) componentsOfType(child, type, out);
}

enum class Fit { Fits, UnknownField, WrongKind };

// Reads the value into a scratch component of the type, the way the scene builder will.
Fit tryValue(engine::ComponentRegistry::Factory factory, const std::string& field,
             const json& value) {
    std::unique_ptr<engine::Component> scratch = factory();
    engine::BuildContext ctx;
    // The scratch component belongs to no scene, so object names resolve to null here.
    ctx.resolve = [](std::string_view) -> engine::GameObject* { return nullptr; };
    const json object = {{field, value}};
    engine::FieldReader r(object, "", ctx);
    scratch->readFields(r);
    // A key still unused after readFields() is one the component did not ask for. This is tested
    // first, so an unknown field is not reported as a bad value.
    if (!r.unusedKeys({}).empty()) return Fit::UnknownField;
    return ctx.error.empty() ? Fit::Fits : Fit::WrongKind;
}

}  // namespace

bool parseSceneSetting(std::string_view text, SceneSetting& out, std::string& error) {
    // The first dot and the first equals sign count, so the value may hold more of both:
    // "Ball.speed=1.5" gives Ball, speed and 1.5. "Ball=1.5" is refused because its dot comes
    // after the equals sign. An empty value is accepted.
    const size_t dot = text.find('.');
    const size_t eq = text.find('=');
    if (dot == std::string_view::npos || eq == std::string_view::npos || eq < dot ||
        !isName(text.substr(0, dot)) || !isName(text.substr(dot + 1, eq - dot - 1))) {
        error = "--set takes Component.field=value, not '" + std::string(text) + "'";
        return false;
    }
    out.component = std::string(text.substr(0, dot));
    out.field = std::string(text.substr(dot + 1, eq - dot - 1));
    out.value = std::string(text.substr(eq + 1));
    return true;
}

bool applySceneSettings(json& scene, const std::vector<SceneSetting>& settings,
                        std::string& error) {
    for (const SceneSetting& s : settings) {
        const std::string name = "--set " + s.component + "." + s.field;
        std::vector<json*> targets;
        if (scene.contains("objects") && scene["objects"].is_array())
            for (json& object : scene["objects"]) componentsOfType(object, s.component, targets);
        const auto factory = engine::ComponentRegistry::find(s.component);
        if (targets.empty() || !factory) {
            error = name + ": the main scene has no component " + s.component;
            return false;
        }
        const json parsed = json::parse(s.value, nullptr, false);
        json value = s.value;
        Fit fit = Fit::WrongKind;
        // The value is tried as JSON first, so 1.5 becomes a number and true a boolean. Text that
        // is not JSON, or is a quoted JSON string, stays as typed, quotes included.
        if (!parsed.is_discarded() && !parsed.is_string()) {
            fit = tryValue(factory, s.field, parsed);
            if (fit == Fit::Fits) value = parsed;
        }
        // When the JSON reading does not fit, the plain text gets its turn: 12 for a text field is
        // stored as "12". The result of this second try decides which error is reported.
        if (fit != Fit::Fits) fit = tryValue(factory, s.field, value);
        if (fit == Fit::UnknownField) {
            error = name + ": " + s.component + " has no setting " + s.field;
            return false;
        }
        if (fit == Fit::WrongKind) {
            error = name + ": '" + s.value + "' does not fit that setting";
            return false;
        }
        // All components of the type get the value, and a later setting of the same field replaces
        // an earlier one.
        for (json* t : targets) (*t)[s.field] = value;
    }
    return true;
}
