/*
 * Holds the painter's GLSL text and makes one shader object per mode from it. The vertex stage
 * maps pixels to clip space, so in a target 800 wide x = 0 lands on -1 and x = 400 on 0. For
 * shapes the fragment stage turns the distance to the edge into coverage: with half size (10, 5)
 * and radius 2, the centre gives -5 and the point (10, 0) gives 0, which is half covered when
 * softness is 0.
 */
#include "platform/render/gl/painter_shader.h"

#include <cassert>

namespace engine::gl {
namespace {

// The three programs share one text; each is compiled for one mode, so that a pixel runs
// only its own mode's code (a CPU rasteriser pays for every branch of a shader).
constexpr const char* kSource = R"(
#pragma blend alpha
#pragma ztest off
#pragma zwrite off
#pragma cull off
#ifdef VERTEX
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aShape;
layout(location = 5) in vec4 aBorderColor;
layout(location = 6) in vec2 aBorderMode;
uniform vec2 uScreenSize;
out vec2 vUV;
out vec4 vColor;
out vec2 vLocal;
flat out vec4 vShape;
flat out vec4 vBorderColor;
flat out vec2 vBorderMode;
void main() {
    vUV = aUV;
    vColor = aColor;
    vLocal = aLocal;
    vShape = aShape;
    vBorderColor = aBorderColor;
    vBorderMode = aBorderMode;
    gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D uAtlas;
in vec2 vUV;
in vec4 vColor;
in vec2 vLocal;
flat in vec4 vShape;
flat in vec4 vBorderColor;
flat in vec2 vBorderMode;
out vec4 fragColor;

// Signed distance to the edge of a box of half size h with corners of radius r (< 0 inside).
float roundedBox(vec2 p, vec2 h, float r) {
    vec2 q = abs(p) - h + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main() {
#if defined(MODE_IMAGE)
    fragColor = vColor * texture(_MainTex, vUV);
#elif defined(MODE_GLYPH)
    fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUV).r);
#else
    float d = roundedBox(vLocal, vShape.xy, vShape.z);
    float pixel = max(fwidth(d), 1e-3);
    float softness = vShape.w;
    float inside = softness > 0.0 ? 1.0 - smoothstep(-softness, softness, d)
                                  : clamp(0.5 - d / pixel, 0.0, 1.0);
    vec4 fill = vColor * texture(_MainTex, vUV);
    float borderWidth = vBorderMode.x;
    if (borderWidth > 0.0) {
        // The border lies over the fill, as paint over paint.
        vec4 border = vBorderColor;
        border.a *= clamp(0.5 + (d + borderWidth) / pixel, 0.0, 1.0);
        float a = border.a + fill.a * (1.0 - border.a);
        vec3 rgb = border.rgb * border.a + fill.rgb * fill.a * (1.0 - border.a);
        fill = vec4(a > 0.0 ? rgb / a : fill.rgb, a);
    }
    fragColor = vec4(fill.rgb, fill.a * inside);
#endif
}
#endif
)";

// The define goes in front of the text, where the #if chain of the fragment stage can see it. That
// chain tests for image and glyph and takes shape as its #else, so a misspelt define would draw
// shapes.
const Shader& buildMode(const char* name, const char* define) {
    auto* shader = new Shader();  // lives for the whole run, like the program it names
    std::string error;
    // The parse stands outside the assert because it must also run in builds that compile asserts
    // out; there ok is unused, hence the attribute.
    [[maybe_unused]] const bool ok =
        Shader::parse(name, std::string("#define ") + define + "\n" + kSource, *shader, error);
    assert(ok && "the painter shader does not parse");
    return *shader;
}

}  // namespace

const Shader& painterShader(int mode) {
    // The first call builds all three, whatever its mode, and later calls return the same objects.
    // The mode numbers must match GlPainter::Mode; a value other than 0 or 1 selects the shape
    // shader.
    static const Shader& image = buildMode("Hidden/PainterImage", "MODE_IMAGE");
    static const Shader& glyph = buildMode("Hidden/PainterGlyph", "MODE_GLYPH");
    static const Shader& shape = buildMode("Hidden/PainterShape", "MODE_SHAPE");
    return mode == 0 ? image : mode == 1 ? glyph : shape;
}

}  // namespace engine::gl
