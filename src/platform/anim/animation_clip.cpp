/*
 * Builds an AnimationClip from JSON and checks it on the way in, so that playback can rely on
 * non-empty curves, ordered keys and events inside the clip. fromJson hands each curve to
 * readCurve, which settles the property first, because readKeyValue needs it to know the shape of
 * a key's value. Length, event limits and event order come last, since they depend on the times
 * read before. The steps share one error string, and a failure gives up the whole clip.
 */
#include "platform/anim/animation_clip.h"

#include <algorithm>

#include "platform/anim/json_fields.h"
#include "platform/resources/resources.h"

namespace engine {
namespace {

struct PropertyName {
    const char* name;
    ClipProperty property;
};
constexpr PropertyName kProperties[] = {
    {"localPosition", ClipProperty::LocalPosition},
    {"localEulerAngles", ClipProperty::LocalEulerAngles},
    {"localScale", ClipProperty::LocalScale},
    {"active", ClipProperty::Active},
};

// "localPosition.y" -> LocalPosition, axis 1 of 1.
bool parseProperty(const std::string& text, ClipCurve& out) {
    std::string base = text;
    out.firstAxis = 0;
    out.axes = 3;
    // An axis suffix is a dot and one letter with a name before it: "localScale.z" gives base
    // "localScale", firstAxis 2 and axes 1. Text without one is compared whole.
    if (text.size() > 2 && text[text.size() - 2] == '.') {
        const char axis = text.back();
        if (axis < 'x' || axis > 'z') return false;
        base = text.substr(0, text.size() - 2);
        out.firstAxis = axis - 'x';
        out.axes = 1;
    }
    for (const PropertyName& p : kProperties) {
        if (base != p.name) continue;
        out.property = p.property;
        if (p.property != ClipProperty::Active) return true;
        if (out.axes == 1) return false;  // "active.x" means nothing
        out.axes = 1;
        return true;
    }
    // Channel has no name in the table, so it is reached only through "component" and "channel";
    // an empty property ends here too.
    return false;
}

bool readKeyValue(const nlohmann::json& v, const ClipCurve& c, glm::vec3& out) {
    if (c.property == ClipProperty::Active) {
        if (!v.is_boolean()) return false;
        // Booleans become 1 or 0 and, like the single numbers below, fill all three components, so
        // a reader may take any of them.
        out = glm::vec3(v.get<bool>() ? 1.0f : 0.0f);
        return true;
    }
    if (c.axes == 1) {
        if (!v.is_number()) return false;
        out = glm::vec3(v.get<float>());
        return true;
    }
    if (!v.is_array() || v.size() != 3) return false;
    for (size_t i = 0; i < 3; ++i) {
        if (!v[i].is_number()) return false;
        out[int(i)] = v[i].get<float>();
    }
    return true;
}

bool readCurve(const nlohmann::json& doc, const std::string& at, ClipCurve& c, std::string& error) {
    JsonFields f(doc, at, error);
    f.text("path", c.path);
    std::string property, interpolation = "linear";
    f.text("property", property);
    f.text("component", c.component);
    f.text("channel", c.channel);
    f.text("interpolation", interpolation);
    if (!f.ok()) return false;
    // Either name is enough to make this a channel curve, so giving just one of them, or a
    // property beside them, is an error.
    if (!c.component.empty() || !c.channel.empty()) {
        if (c.component.empty() || c.channel.empty() || !property.empty())
            return f.fail(at, "a channel curve names \"component\" and \"channel\" only");
        c.property = ClipProperty::Channel;
        c.axes = 1;
    } else if (!parseProperty(property, c)) {
        return f.fail(f.pathOf("property"), "unknown property '" + property + "'");
    }
    Interpolation mode = Interpolation::Linear;
    // Tested first, so an active curve is stepped whatever interpolation it names.
    if (interpolation == "step" || c.property == ClipProperty::Active)
        mode = Interpolation::Step;
    else if (interpolation == "smooth")
        mode = Interpolation::Smooth;
    else if (interpolation != "linear")
        return f.fail(f.pathOf("interpolation"), "expected \"linear\", \"step\" or \"smooth\"");

    const nlohmann::json* keys = f.get("keys");
    // At least one key is required because fromJson reads the last key's time without a check.
    if (!keys || !keys->is_array() || keys->empty())
        return f.fail(f.pathOf("keys"), "expected an array of [time, value] keys");
    std::vector<AnimationCurve::Key> out;
    for (size_t i = 0; i < keys->size(); ++i) {
        const nlohmann::json& k = (*keys)[i];
        const std::string kat = f.pathOf("keys") + "/" + std::to_string(i);
        AnimationCurve::Key key{0, glm::vec3(0)};
        if (!k.is_array() || k.size() != 2 || !k[0].is_number())
            return f.fail(kat, "expected [time, value]");
        key.time = k[0].get<float>();
        // Equal times pass and make a jump: keys at 0.2, 0.4, 0.4 are accepted, 0.4 then 0.2 is
        // not. AnimationCurve::evaluate searches by time and needs this order.
        if (key.time < 0 || (!out.empty() && key.time < out.back().time))
            return f.fail(kat, "key times must not be negative or decrease");
        if (!readKeyValue(k[1], c, key.value))
            return f.fail(kat, c.property == ClipProperty::Active ? "expected true or false"
                               : c.axes == 1                      ? "expected a number"
                                                                  : "expected [x, y, z]");
        out.push_back(key);
    }
    c.curve = AnimationCurve(std::move(out), mode);
    return true;
}

// The initialiser registers the loader as a side effect; the value itself only gives the lambda
// something to initialise.
const bool kClipLoader = [] {
    Resources::registerLoader<AnimationClip>(
        {".json"},
        [](const std::string&, const std::string& bytes, std::string& error) {
            const nlohmann::json doc = parseJsonText(bytes, error);
            return error.empty() ? AnimationClip::fromJson(doc, "", error) : nullptr;
        },
        Resources::DecodeOn::AnyThread);
    return true;
}();

}  // namespace

std::shared_ptr<AnimationClip> AnimationClip::fromJson(const nlohmann::json& doc,
                                                       const std::string& jsonPath,
                                                       std::string& error) {
    auto clip = std::make_shared<AnimationClip>();
    JsonFields f(doc, jsonPath, error);
    // A negative length stands for none given; the choice is made once the last time is known.
    float length = -1;
    f.number("length", length);
    float last = 0;
    if (const nlohmann::json* curves = f.get("curves")) {
        if (!curves->is_array()) return f.fail(f.pathOf("curves"), "expected an array"), nullptr;
        for (size_t i = 0; i < curves->size(); ++i) {
            ClipCurve c;
            if (!readCurve((*curves)[i], f.pathOf("curves") + "/" + std::to_string(i), c, error))
                return nullptr;
            last = std::max(last, c.curve.keys().back().time);
            clip->curves.push_back(std::move(c));
        }
    }
    if (const nlohmann::json* events = f.get("events")) {
        if (!events->is_array()) return f.fail(f.pathOf("events"), "expected an array"), nullptr;
        for (size_t i = 0; i < events->size(); ++i) {
            JsonFields ef((*events)[i], f.pathOf("events") + "/" + std::to_string(i), error);
            ClipEvent e;
            ef.number("time", e.time);
            ef.text("function", e.function);
            if (!ef.ok()) return nullptr;
            if (e.function.empty())
                return ef.fail(ef.path(), "an event names a \"function\""), nullptr;
            if (e.time < 0) return ef.fail(ef.pathOf("time"), "must not be negative"), nullptr;
            last = std::max(last, e.time);
            clip->events.push_back(std::move(e));
        }
    }
    if (!f.ok()) return nullptr;
    // With keys up to 0.4 and an event at 0.6 the default is 0.6; an explicit 0.5 stays 0.5.
    clip->length = length >= 0 ? length : last;
    // Playback stops the playhead at the length, so an event beyond it could not be reached; moved
    // to the end, it fires there.
    for (ClipEvent& e : clip->events) e.time = std::min(e.time, clip->length);
    // Stable, so events at one moment, including those just moved to the end, fire in the order
    // they were written.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    return clip;
}

}  // namespace engine
