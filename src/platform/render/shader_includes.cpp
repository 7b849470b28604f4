#include "platform/render/shader_includes.h"

namespace engine {
namespace {

struct BuiltinInclude {
    std::string_view file;
    const char* text;
};

// The vertex inputs by location, as every vertex array of the renderer feeds them (meshes
// leave aColor white, particles give each vertex its colour, blits give a full-screen
// triangle in clip space).
constexpr const char* kAttributes = R"(
#ifdef VERTEX
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV0;
layout(location = 3) in vec2 aUV1;
layout(location = 4) in vec4 aColor;
#endif
)";

// The vertex stage of a blit, and the texture coordinates (0 to 1) it hands the fragment stage.
constexpr const char* kBlit = R"(
#include "Engine/Attributes.glsl"
#ifdef VERTEX
out vec2 vUV;
void main() {
    vUV = aUV0;
    gl_Position = vec4(aPosition.xy, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 vUV;
#endif
)";

constexpr BuiltinInclude kIncludes[] = {
    {"Engine/Attributes.glsl", kAttributes},
    {"Engine/Blit.glsl", kBlit},
};

}  // namespace

const char* builtinShaderInclude(std::string_view file) {
    for (const BuiltinInclude& include : kIncludes)
        if (include.file == file) return include.text;
    return nullptr;
}

}  // namespace engine
