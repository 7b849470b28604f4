// The picture of a video tape being rewound. Properties (the rewind effect shakes them every
// frame):
//   _SecondaryTex      tape noise: r static grain, g dropout dashes along the rows, b soft clouds
//   _OffsetPosY        the picture rolls vertically by this part of its height (0: steady)
//   _OffsetColor       red and blue drift apart sideways by this part of the width
//   _OffsetDistortion  how the lines wobble sideways: 480 a faint fine ripple, small values bend
//                      the whole picture in wide waves
//   _Intensity         strength of the noise, the bands and the tape colours
//   _OffsetNoiseX/Y    where the noise is read (a new place every frame: the static moves)
// On top: noise bands rolling down the picture with the lines torn sideways inside them, the
// jagged head-switching strip at the bottom, scan lines, and a blinking rewind sign.
#pragma ztest off
#pragma zwrite off
#pragma cull off
uniform sampler2D _MainTex;
uniform sampler2D _SecondaryTex;
uniform float _OffsetPosY = 0.0;
uniform float _OffsetColor = 0.01;
uniform float _OffsetDistortion = 480.0;
uniform float _Intensity = 0.64;
uniform float _OffsetNoiseX = 0.0;
uniform float _OffsetNoiseY = 0.0;
uniform float uTime;
uniform vec2 uScreenSize;

#include "Engine/Blit.glsl"

#ifdef FRAGMENT
out vec4 fragColor;

const float PI = 3.14159265;

vec2 screenPixels() {
    return max(uScreenSize, vec2(1.0));
}

// The noise texture at a screen position in pixels, two pixels per texel, moved by the
// frame's offsets.
vec4 tapeNoise(vec2 pixel, vec2 drift) {
    return texture(_SecondaryTex, pixel / 512.0 + vec2(_OffsetNoiseX, _OffsetNoiseY) + drift);
}

// 1 inside a band of the given half height around `centre` (in picture heights), soft edges.
float band(float y, float centre, float halfHeight) {
    float d = abs(fract(y - centre + 0.5) - 0.5);
    return 1.0 - smoothstep(halfHeight * 0.35, halfHeight, d);
}

// Signed distance in pixels to a triangle pointing left: tip at `tip`, `w` wide, `h` half high.
float leftTriangle(vec2 p, vec2 tip, float w, float h) {
    vec2 q = p - tip;
    float slanted = (abs(q.y) - h * q.x / w) / sqrt(1.0 + (h / w) * (h / w));
    return max(max(-q.x, q.x - w), slanted);
}

vec3 rgbToYiq(vec3 c) {
    return vec3(dot(c, vec3(0.299, 0.587, 0.114)), dot(c, vec3(0.596, -0.274, -0.322)),
                dot(c, vec3(0.211, -0.523, 0.312)));
}

vec3 yiqToRgb(vec3 c) {
    return vec3(c.x + 0.956 * c.y + 0.621 * c.z, c.x - 0.272 * c.y - 0.647 * c.z,
                c.x - 1.106 * c.y + 1.703 * c.z);
}

void main() {
    vec2 size = screenPixels();
    vec2 texel = 1.0 / size;
    float k = _Intensity;

    // Vertical hold: a slight jitter every frame, and the rare roll with its dark seam.
    float jitter = (_OffsetNoiseX / 0.6 - 0.5) * 3.0 * texel.y;
    float rolled = vUV.y + _OffsetPosY + jitter;
    float seamPos = fract(rolled);
    float seam = step(0.001, abs(_OffsetPosY)) *
                 (1.0 - smoothstep(0.0, 0.025, min(seamPos, 1.0 - seamPos)));
    vec2 uv = vec2(vUV.x, seamPos);
    vec2 pixel = uv * size;

    // Lines wobble sideways; a small setting bends the picture in wide waves.
    float fine = clamp(_OffsetDistortion / 480.0, 0.0, 1.0);
    float waves = mix(1.5, 90.0, fine);
    float amount = mix(0.035, 0.0018, pow(fine, 0.3));
    float wobble = sin(uv.y * waves * 2.0 * PI + uTime * 9.0 + _OffsetNoiseY * 30.0) * amount;
    float lineJitter = (tapeNoise(vec2(0.0, pixel.y), vec2(0.0)).r - 0.5) * 2.5 * texel.x;

    // Two noise bands roll down the picture; inside them the lines tear sideways.
    float bands = max(band(uv.y, fract(-uTime * 0.55 + _OffsetNoiseY), 0.045),
                      0.75 * band(uv.y, fract(-uTime * 0.55 + 0.43), 0.022));
    vec4 n = tapeNoise(pixel, vec2(0.0));
    float tear = (tapeNoise(vec2(0.0, pixel.y), vec2(0.31, 0.0)).b - 0.5) * 0.14 * bands * k;

    // Head switching: the lowest lines of the picture are pulled sideways.
    float head = 1.0 - smoothstep(0.0, 0.03, vUV.y);
    float headPull = head * (0.02 + 0.03 * n.r) * k;

    uv.x += wobble + lineJitter + tear + headPull;

    // Colour: red and blue apart, and the tape's smeared chroma around a sharp luma.
    vec2 shift = vec2(_OffsetColor, 0.0);
    vec3 sharp = vec3(texture(_MainTex, uv + shift).r, texture(_MainTex, uv).g,
                      texture(_MainTex, uv - shift).b);
    vec2 bleed = vec2(3.0 * texel.x, 0.0);
    vec3 smeared = (texture(_MainTex, uv - bleed + shift * 0.5).rgb +
                    texture(_MainTex, uv + bleed + shift * 0.5).rgb + sharp) / 3.0;
    vec3 yiq = vec3(rgbToYiq(sharp).x, rgbToYiq(smeared).yz);
    yiq.yz *= 1.0 - 0.2 * k;  // a little washed out
    vec3 color = yiqToRgb(yiq);
    color = mix(vec3(0.04, 0.035, 0.06), vec3(0.98), color);  // soft tape contrast

    // Noise: fine static everywhere, dashes of dropout here and there; in the bands the
    // picture sinks into streaks of snow.
    float grain = (n.r - 0.5) * 0.16 * k;
    float dropout = n.g * step(0.82, n.g) * step(0.62, n.b);
    float streak = tapeNoise(vec2(pixel.x * 0.2, pixel.y), vec2(0.57, 0.0)).r;
    color += grain;
    color = mix(color, vec3(1.0), clamp(dropout * 0.85 * k, 0.0, 1.0));
    color = mix(color, vec3(0.45 + 0.55 * streak), clamp(bands * 0.85 * k, 0.0, 0.55));
    color *= 1.0 - 0.5 * k * bands * (1.0 - bands) * 4.0 * (1.0 - bands);  // dark band rims
    color = mix(color, vec3(0.9), head * n.r * 0.5 * k);

    // Scan lines, the roll's seam and a darker rim.
    color *= 1.0 - 0.07 * k * step(1.0, mod(floor(gl_FragCoord.y), 3.0));
    color *= 1.0 - 0.9 * seam;
    vec2 c = vUV - 0.5;
    color *= 1.0 - dot(c, c) * 0.8 * k;

    // The rewind sign in the top left corner, blinking.
    vec2 p = gl_FragCoord.xy;
    float s = size.y / 960.0;
    vec2 at = vec2(34.0, size.y - 64.0 * s);
    float glyph = min(leftTriangle(p, at, 26.0 * s, 17.0 * s),
                     leftTriangle(p, at + vec2(24.0 * s, 0.0), 26.0 * s, 17.0 * s));
    float shown = step(0.35, fract(uTime * 1.1));
    float shadow = clamp(2.5 - leftTriangle(p, at + vec2(2.0, -2.0) * s, 26.0 * s, 17.0 * s), 0.0,
                         1.0);
    shadow = max(shadow, clamp(2.5 - leftTriangle(p, at + vec2(26.0, -2.0) * s, 26.0 * s,
                                                   17.0 * s),
                               0.0, 1.0));
    color = mix(color, vec3(0.05), shadow * 0.45 * shown);
    color = mix(color, vec3(1.0), clamp(0.5 - glyph, 0.0, 1.0) * shown);

    fragColor = vec4(clamp(color, 0.0, 1.0), 1.0);
}
#endif
