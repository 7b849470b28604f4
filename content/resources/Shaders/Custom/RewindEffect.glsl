// The picture of a rewinding video tape: the image rolls vertically (_OffsetPosY), its
// colour channels drift apart (_OffsetColor), lines wobble sideways (_OffsetDistortion:
// 480 is a faint ripple, small values bend the picture in wide slow waves), and a band of
// tape noise (_SecondaryTex, moved by _OffsetNoiseX / _OffsetNoiseY) runs over it with
// strength _Intensity.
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

#include "Engine/Blit.glsl"

#ifdef FRAGMENT
out vec4 fragColor;

float hash(vec2 p) {
    p = fract(p * vec2(443.897, 441.423));
    p += dot(p, p.yx + 19.19);
    return fract((p.x + p.y) * p.x);
}

void main() {
    vec2 uv = vUV;
    uv.y = fract(uv.y + _OffsetPosY);
    float d = max(_OffsetDistortion, 1.0);
    float bend = sqrt(480.0 / d);
    uv.x += sin(uv.y * d * 0.05 + _OffsetNoiseY * 40.0) * 0.0025 * bend;

    // Tape noise: a band that drifts down the picture, speckled.
    float band = smoothstep(0.0, 0.08, 0.08 - abs(fract(uv.y * 0.7 - _OffsetNoiseY * 3.0) - 0.5));
    uv.x += band * 0.012 * _Intensity;
    vec2 noiseUV = vec2(uv.x * 2.0 + _OffsetNoiseX, uv.y * 3.0 + _OffsetNoiseY);
    float grain = texture(_SecondaryTex, noiseUV).r * hash(floor(noiseUV * vec2(180.0, 320.0)));

    float shift = _OffsetColor;
    vec3 color;
    color.r = texture(_MainTex, uv + vec2(shift, 0.0)).r;
    color.g = texture(_MainTex, uv).g;
    color.b = texture(_MainTex, uv - vec2(shift, 0.0)).b;

    // Washed-out tape colours, scan lines and a darker rim.
    float grey = dot(color, vec3(0.299, 0.587, 0.114));
    color = mix(color, vec3(grey), 0.25 * _Intensity);
    color *= 0.94 + 0.06 * sin(gl_FragCoord.y * 1.7);
    color = mix(color, vec3(1.0), grain * (0.06 + band * 0.7) * _Intensity);
    vec2 c = vUV - 0.5;
    color *= 1.0 - dot(c, c) * 0.9 * _Intensity;
    fragColor = vec4(color, 1.0);
}
#endif
