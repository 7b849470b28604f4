#include "platform/render/gl/builtin_shaders.h"

#include <cassert>

namespace engine::gl {
namespace {

const Shader& build(const char* name, const char* source) {
    auto* s = new Shader();  // lives for the whole run, like the program it names
    std::string error;
    [[maybe_unused]] const bool ok = Shader::parse(name, source, *s, error);
    assert(ok && "a built-in shader does not parse");
    return *s;
}

}  // namespace

const Shader& copyShader() {
    static const Shader& s = build("Hidden/Copy", R"(
#pragma ztest off
#pragma zwrite off
#pragma cull off
#include "Engine/Blit.glsl"
#ifdef FRAGMENT
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, vUV); }
#endif
)");
    return s;
}

const Shader& shadowCasterShader() {
    static const Shader& s = build("Hidden/ShadowCaster", R"(
#pragma cull off
#include "Engine/Attributes.glsl"
#ifdef VERTEX
uniform mat4 uModel;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0); }
#endif
#ifdef FRAGMENT
void main() {}
#endif
)");
    return s;
}

}  // namespace engine::gl
