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

const Shader& fxaaShader() {
    // Fast approximate anti-aliasing: finds edges by luma contrast in a 3 x 3 neighbourhood
    // and blends along them. The picture and its target have the same size, so the
    // neighbourhood is read texel by texel (no filtering: far cheaper on a CPU rasteriser);
    // only pixels on an edge take the filtered taps along it: four, or with LIGHT_SHADING
    // the nearer two (a software rasteriser shades blocks of pixels together, so nearly every
    // pixel pays for those taps). Text is drawn after it, so it stays sharp.
    static const Shader& s = build("Hidden/FXAA", R"(
#pragma ztest off
#pragma zwrite off
#pragma cull off
#include "Engine/Blit.glsl"
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec3 at(ivec2 p, ivec2 last) { return texelFetch(_MainTex, clamp(p, ivec2(0), last), 0).rgb; }
void main() {
    vec2 t = _MainTex_TexelSize.xy;
    ivec2 last = ivec2(_MainTex_TexelSize.zw) - 1;
    ivec2 c = ivec2(gl_FragCoord.xy);
    vec3 rgbM = at(c, last);
    float lNW = luma(at(c + ivec2(-1, -1), last));
    float lNE = luma(at(c + ivec2(1, -1), last));
    float lSW = luma(at(c + ivec2(-1, 1), last));
    float lSE = luma(at(c + ivec2(1, 1), last));
    float lM = luma(rgbM);
    float lMin = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
    float lMax = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
    if (lMax - lMin < max(0.0312, lMax * 0.125)) {
        fragColor = vec4(rgbM, 1.0);
        return;
    }
    vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
    float reduce = max((lNW + lNE + lSW + lSE) * 0.03125, 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * t;
    vec3 a = 0.5 * (texture(_MainTex, vUV + dir * (1.0 / 3.0 - 0.5)).rgb +
                    texture(_MainTex, vUV + dir * (2.0 / 3.0 - 0.5)).rgb);
#ifdef LIGHT_SHADING
    fragColor = vec4(a, 1.0);
#else
    vec3 b = a * 0.5 + 0.25 * (texture(_MainTex, vUV - dir * 0.5).rgb +
                               texture(_MainTex, vUV + dir * 0.5).rgb);
    float lB = luma(b);
    fragColor = vec4((lB < lMin || lB > lMax) ? a : b, 1.0);
#endif
}
#endif
)");
    return s;
}

const Shader& depthCopyShader() {
    // Texel for texel: the source and the target have the same size.
    static const Shader& s = build("Hidden/DepthCopy", R"(
#pragma cull off
#include "Engine/Blit.glsl"
#ifdef FRAGMENT
uniform sampler2D _MainTex;
void main() { gl_FragDepth = texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0).r; }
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
