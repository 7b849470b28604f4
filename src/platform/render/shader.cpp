#include "platform/render/shader.h"

#include <charconv>
#include <sstream>

#include "platform/core/log.h"
#include "platform/render/shader_includes.h"
#include "platform/resources/resources.h"

namespace engine {
namespace {

constexpr std::string_view kFolder = "Shaders/";
constexpr std::string_view kBuiltinFolder = "Engine/";
// Ends the recursion when files include each other in a circle. The shader file itself is depth 0,
// so includes may nest eight deep.
constexpr int kMaxIncludeDepth = 8;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool onOff(std::string_view v, bool& out) {
    // The comma stores the setting and then returns true, so the result says whether the word was
    // understood, not which one it was: "off" sets out to false and returns true.
    if (v == "on") return out = true, true;
    if (v == "off") return out = false, true;
    return false;
}

bool applyPragma(std::string_view key, std::string_view value, Shader& s) {
    if (key == "queue") {
        if (value == "background") return s.queue = RenderQueue::Background, true;
        if (value == "opaque") return s.queue = RenderQueue::Opaque, true;
        if (value == "transparent") return s.queue = RenderQueue::Transparent, true;
        if (value == "overlay") return s.queue = RenderQueue::Overlay, true;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), s.queue);
        // The number must fill the whole value: "2450" passes, "2450x" does not.
        return ec == std::errc() && end == value.data() + value.size();
    }
    if (key == "blend") {
        if (value == "off") return s.blend = BlendMode::Off, true;
        if (value == "alpha") return s.blend = BlendMode::Alpha, true;
        if (value == "additive") return s.blend = BlendMode::Additive, true;
        if (value == "premultiplied") return s.blend = BlendMode::Premultiplied, true;
        return false;
    }
    if (key == "cull") {
        if (value == "back") return s.cull = CullMode::Back, true;
        if (value == "front") return s.cull = CullMode::Front, true;
        if (value == "off") return s.cull = CullMode::Off, true;
        return false;
    }
    if (key == "zwrite") return onOff(value, s.zWrite);
    if (key == "ztest") return onOff(value, s.zTest);
    if (key == "shadows") return onOff(value, s.castShadows);
    return false;
}

// The text of an included file: built into the engine under "Engine/", else a file under
// Shaders/ in the content folder.
bool readInclude(const std::string& file, std::string& body) {
    // A name under "Engine/" is never looked up in the content folder, so a content file cannot
    // replace a built-in one.
    if (file.starts_with(kBuiltinFolder)) {
        const char* builtin = builtinShaderInclude(file);
        if (builtin) body = builtin;
        return builtin != nullptr;
    }
    std::string error;
    // The path check comes first, so a refused path is never opened.
    return Resources::isSafePath(file) && readFile(Resources::root() / kFolder / file, body, error);
}

bool expand(std::string_view text, Shader& s, std::ostringstream& out, int depth,
            std::string& error) {
    std::istringstream lines{std::string(text)};
    std::string raw;
    int number = 0;
    while (std::getline(lines, raw)) {
        // Counts within the current text, starting from 1 again in each include.
        ++number;
        const std::string_view line = trim(raw);
        if (line.starts_with("#pragma ")) {
            std::string_view rest = trim(line.substr(8));
            const size_t space = rest.find(' ');
            // "queue transparent" splits at index 5 into "queue" and "transparent". Without a
            // space the key is the whole rest and the value is empty, which applyPragma() rejects
            // for every key.
            const std::string_view key = rest.substr(0, space);
            const std::string_view value =
                space == std::string_view::npos ? "" : trim(rest.substr(space));
            if (!applyPragma(key, value, s)) {
                error = "line " + std::to_string(number) + ": unknown #pragma " + std::string(rest);
                return false;
            }
            out << '\n';
            continue;
        }
        if (line.starts_with("#include ")) {
            const std::string_view quoted = trim(line.substr(9));
            // Three characters is the least that holds a name between two quotes, so an empty ""
            // is refused too.
            if (quoted.size() < 3 || quoted.front() != '"' || quoted.back() != '"') {
                error = "line " + std::to_string(number) + ": #include needs a \"file\"";
                return false;
            }
            const std::string file(quoted.substr(1, quoted.size() - 2));
            std::string body;
            if (depth >= kMaxIncludeDepth || !readInclude(file, body)) {
                error = "line " + std::to_string(number) + ": cannot include '" + file + "'";
                return false;
            }
            if (!expand(body, s, out, depth + 1, error)) {
                error = "in '" + file + "' " + error;
                return false;
            }
            continue;
        }
        // The untrimmed line is written. Its added newline also keeps an include's last line from
        // running into the text that follows.
        out << raw << '\n';
    }
    return true;
}

// The constant exists for its initialiser, which registers the loader before shaders are requested
// by name.
const bool kShaderLoader = [] {
    Resources::registerLoader<Shader>(
        {".glsl"}, [](const std::string& path, const std::string& bytes, std::string& error) {
            auto s = std::make_shared<Shader>();
            std::string_view name = path;
            // "Shaders/Toon" becomes "Toon", the form that find() takes.
            if (name.starts_with(kFolder)) name.remove_prefix(kFolder.size());
            if (!Shader::parse(name, bytes, *s, error)) return std::shared_ptr<Shader>();
            return s;
        });
    return true;
}();

}  // namespace

// Fills out as it goes, so after a false return it may hold settings from the lines already read
// and should be dropped.
bool Shader::parse(std::string_view name, std::string_view text, Shader& out, std::string& error) {
    out.name = std::string(name);
    std::ostringstream body;
    if (!expand(text, out, body, 0, error)) return false;
    out.source = std::move(body).str();
    // Searches the expanded source for the bare words, so a stage may come from an include, as the
    // vertex stage does with "Engine/Blit.glsl".
    if (out.source.find("VERTEX") == std::string::npos ||
        out.source.find("FRAGMENT") == std::string::npos) {
        error = "needs both an #ifdef VERTEX and an #ifdef FRAGMENT part";
        return false;
    }
    return true;
}

std::shared_ptr<const Shader> Shader::fallback() {
    // Parsed once, on the first call; later calls share the same object and its compiled program.
    static const std::shared_ptr<const Shader> shader = [] {
        auto s = std::make_shared<Shader>();
        std::string error;
        parse("Hidden/Fallback", R"(
uniform vec4 _Color = vec4(1.0);
#include "Engine/Attributes.glsl"
#ifdef VERTEX
uniform mat4 uModel;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0); }
#endif
#ifdef FRAGMENT
out vec4 fragColor;
void main() { fragColor = _Color; }
#endif
)",
              *s, error);
        return s;
    }();
    return shader;
}

std::shared_ptr<const Shader> Shader::find(std::string_view name) {
    const std::string path = std::string(kFolder) + std::string(name);
    auto shader = Resources::load<Shader>(path);
    // A null result can also mean a file that exists but did not load, so "not found" is logged
    // only when there is no such file.
    if (!shader && !Resources::exists<Shader>(path))
        logError("shader '" + std::string(name) + "' not found (no " + path + ".glsl)");
    return shader;
}

}  // namespace engine
