/*
 * Builds an AnimatorController from JSON and registers the loader that lets Resources do so for
 * .json files. The work runs top down: fromJson collects the shared clips, readLayer takes a
 * layer, readState a state, and readStateClip settles where the state's clip comes from. They
 * share one error string, so the first problem stops the whole load and the caller gets null, not
 * a partly filled controller. Entry and next names become indices once the states of a layer are
 * in place.
 */
#include "platform/anim/animator_controller.h"

#include <map>

#include "platform/anim/json_fields.h"
#include "platform/resources/resources.h"

namespace engine {
namespace {

using ClipTable = std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>>;

// One shared clip without content is used for states that name none, so their clip can be
// dereferenced without a null check.
std::shared_ptr<const AnimationClip> emptyClip() {
    static const auto clip = std::make_shared<const AnimationClip>();
    return clip;
}

// Tries the sources in order: an absent key gives the empty clip, an object is parsed in place,
// and a string is looked up in the controller's own table before it is taken as a resource path. A
// table entry therefore hides a resource of the same name. A null result makes readState fail.
std::shared_ptr<const AnimationClip> readStateClip(JsonFields& f, const ClipTable& clips,
                                                   std::string& error) {
    const nlohmann::json* v = f.get("clip");
    if (!v) return emptyClip();
    if (v->is_object()) return AnimationClip::fromJson(*v, f.pathOf("clip"), error);
    if (!v->is_string()) {
        f.fail(f.pathOf("clip"), "expected a clip name, a clip resource path or a clip object");
        return nullptr;
    }
    const std::string name = v->get<std::string>();
    if (const auto it = clips.find(name); it != clips.end()) return it->second;
    auto clip = Resources::load<AnimationClip>(name);
    if (!clip) f.fail(f.pathOf("clip"), "no clip '" + name + "' in \"clips\" or as a resource");
    return clip;
}

// The next name is handed back as text, because the state it refers to may come later in the
// array. s may be partly filled when this returns false.
bool readState(const nlohmann::json& doc, const std::string& at, const ClipTable& clips,
               AnimatorState& s, std::string& nextName, std::string& error) {
    JsonFields f(doc, at, error);
    f.text("name", s.name);
    f.number("speed", s.speed);
    f.flag("loop", s.loop);
    f.text("next", nextName);
    // One check covers the four reads above, since reads after a failure do nothing.
    if (!f.ok()) return false;
    if (s.name.empty()) return f.fail(f.pathOf("name"), "a state needs a name");
    s.clip = readStateClip(f, clips, error);
    if (!s.clip) return false;
    if (const nlohmann::json* list = f.get("behaviours")) {
        if (!list->is_array()) return f.fail(f.pathOf("behaviours"), "expected an array");
        for (size_t i = 0; i < list->size(); ++i) {
            const std::string bat = f.pathOf("behaviours") + "/" + std::to_string(i);
            if (!(*list)[i].is_string()) return f.fail(bat, "expected a behaviour type name");
            AnimatorState::Behaviour b{(*list)[i].get<std::string>(), nullptr};
            // The type must be registered before the controller loads, or the whole load fails.
            // Just the factory is stored; no behaviour object is made here.
            b.create = StateBehaviourRegistry::find(b.type);
            if (!b.create) return f.fail(bat, "no state behaviour type '" + b.type + "'");
            s.behaviours.push_back(std::move(b));
        }
    }
    return true;
}

bool readLayer(const nlohmann::json& doc, const std::string& at, const ClipTable& clips,
               AnimatorLayer& layer, std::string& error) {
    JsonFields f(doc, at, error);
    std::string entry;
    f.text("name", layer.name);
    f.text("entry", entry);
    const nlohmann::json* states = f.get("states");
    if (!f.ok()) return false;
    if (!states || !states->is_array() || states->empty())
        return f.fail(f.pathOf("states"), "a layer needs an array of states");
    // Runs parallel to layer.states: a state is either pushed in array order or ends the load, so
    // index i means the same state in both.
    std::vector<std::string> nextNames(states->size());
    for (size_t i = 0; i < states->size(); ++i) {
        AnimatorState s;
        if (!readState((*states)[i], f.pathOf("states") + "/" + std::to_string(i), clips, s,
                       nextNames[i], error))
            return false;
        // find returns the first match, so a second state of the same name could not be reached by
        // entry or next.
        if (layer.find(s.name) >= 0)
            return f.fail(f.pathOf("states") + "/" + std::to_string(i) + "/name",
                          "state '" + s.name + "' appears twice in the layer");
        layer.states.push_back(std::move(s));
    }
    // Second pass, now that the states have their indices. With Idle first and Throw second, a
    // next of "Idle" in Throw sets states[1].next to 0. An empty or absent name keeps the default
    // -1.
    for (size_t i = 0; i < nextNames.size(); ++i) {
        if (nextNames[i].empty()) continue;
        layer.states[i].next = layer.find(nextNames[i]);
        if (layer.states[i].next < 0)
            return f.fail(f.pathOf("states") + "/" + std::to_string(i) + "/next",
                          "no state '" + nextNames[i] + "' in this layer");
    }
    // Without an entry name the default index 0 stays, which is valid because an empty states
    // array was refused above.
    if (!entry.empty()) {
        layer.entry = layer.find(entry);
        if (layer.entry < 0) return f.fail(f.pathOf("entry"), "no state '" + entry + "'");
    }
    return true;
}

const bool kControllerLoader = [] {
    Resources::registerLoader<AnimatorController>(
        {".json"},
        [](const std::string&, const std::string& bytes, std::string& error) {
            const nlohmann::json doc = parseJsonText(bytes, error);
            return error.empty() ? AnimatorController::fromJson(doc, error) : nullptr;
        },
        // Pure but for the clip resources it names, which decode on any thread too.
        Resources::DecodeOn::AnyThread);
    return true;
}();

}  // namespace

// Linear scan. readLayer also calls it while the layer is still being filled, to spot duplicates.
int AnimatorLayer::find(std::string_view state) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == state) return int(i);
    return -1;
}

// Clips are read before layers, which refer to them by name. The table lasts for this call; states
// share ownership of the clips they use.
std::shared_ptr<AnimatorController> AnimatorController::fromJson(const nlohmann::json& doc,
                                                                 std::string& error) {
    JsonFields f(doc, "", error);
    ClipTable clips;
    if (const nlohmann::json* table = f.get("clips")) {
        // fail returns bool, so the comma operator records the problem and still lets the function
        // return null.
        if (!table->is_object()) return f.fail("/clips", "expected an object of clips"), nullptr;
        for (const auto& [name, clipDoc] : table->items()) {
            auto clip = AnimationClip::fromJson(clipDoc, "/clips/" + name, error);
            if (!clip) return nullptr;
            clips.emplace(name, std::move(clip));
        }
    }
    const nlohmann::json* layers = f.get("layers");
    if (!f.ok()) return nullptr;
    if (!layers || !layers->is_array() || layers->empty())
        return f.fail("/layers", "a controller needs an array of layers"), nullptr;
    auto controller = std::make_shared<AnimatorController>();
    for (size_t i = 0; i < layers->size(); ++i) {
        AnimatorLayer layer;
        if (!readLayer((*layers)[i], "/layers/" + std::to_string(i), clips, layer, error))
            return nullptr;
        controller->layers.push_back(std::move(layer));
    }
    return controller;
}

}  // namespace engine
