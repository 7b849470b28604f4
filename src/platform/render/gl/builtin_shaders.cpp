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

const Shader& painterShader() {
    static const Shader& s = build("Hidden/Painter", R"(
#pragma blend alpha
#pragma ztest off
#pragma zwrite off
#pragma cull off
// The painter's own vertex format: 2-D pixel positions and a coverage flag.
#ifdef VERTEX
layout(location = 0) in vec2 aPosition;
layout(location = 2) in vec2 aUV0;
layout(location = 3) in float aCoverage;
layout(location = 4) in vec4 aColor;
uniform vec2 uScreenSize;
out vec2 vUV;
out vec4 vColor;
out float vCoverage;
void main() {
    vUV = aUV0;
    vColor = aColor;
    vCoverage = aCoverage;
    gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
in vec2 vUV;
in vec4 vColor;
in float vCoverage;
out vec4 fragColor;
void main() {
    vec4 t = texture(_MainTex, vUV);
    // Text reads coverage from the red channel of the glyph atlas.
    fragColor = vColor * (vCoverage > 0.5 ? vec4(1.0, 1.0, 1.0, t.r) : t);
}
#endif
)");
    return s;
}

}  // namespace engine::gl
