// Snow-covered ground: soft white snow with a hint of blue, pressed into trails where the
// splat map (_Splatmap, red = pressed, read at the first texture coordinates) says so. The
// trail's edges catch the light as a groove would. Properties: _Color (snow), _TrailColor
// (pressed snow), _Splatmap, _Depth (how strongly trails shade).
#include "Include/Lighting.glsl"

uniform vec4 _Color = vec4(0.96, 0.98, 1.0, 1.0);
uniform vec4 _TrailColor = vec4(0.76, 0.85, 0.95, 1.0);
uniform sampler2D _Splatmap;
uniform vec4 _Splatmap_TexelSize = vec4(1.0);
uniform float _Depth = 1.0;

ToonSurface surfaceParameters() {
    ToonSurface s;
    s.albedo = _Color.rgb;
    s.normal = vec3(0.0, 1.0, 0.0);
    s.worldPos = vec3(0.0);
    s.receiveShade = 1.0;
    s.rimStrength = 0.1;
    s.rimPower = 4.0;
    s.rimColor = vec3(0.85, 0.92, 1.0);
    s.gloss = 0.05;
    s.glossSize = 12.0;
    s.softness = 0.2;
    s.sunShift = 0.0;
    return s;
}

#include "Include/LitVertex.glsl"

#ifdef FRAGMENT
out vec4 fragColor;

float pressed(vec2 uv) {
    // An unset splat map reads white: treat that as untouched snow.
    return _Splatmap_TexelSize.z > 1.0 ? clamp(texture(_Splatmap, uv).r, 0.0, 1.0) : 0.0;
}

void main() {
    vec2 texel = _Splatmap_TexelSize.xy * 1.5;
    float p = pressed(vUV);
#ifdef LIGHT_SHADING
    // Differences over the same span ahead of the point instead of round it: two lookups
    // fewer, the groove's light shifted by a texel and a half.
    float dx = pressed(vUV + vec2(2.0 * texel.x, 0.0)) - p;
    float dy = pressed(vUV + vec2(0.0, 2.0 * texel.y)) - p;
#else
    float dx = pressed(vUV + vec2(texel.x, 0.0)) - pressed(vUV - vec2(texel.x, 0.0));
    float dy = pressed(vUV + vec2(0.0, texel.y)) - pressed(vUV - vec2(0.0, texel.y));
#endif
    // Tilt the normal across the groove (texture u along x, v along z of a plane).
    vec3 tilt = vec3(dx, 0.0, dy) * 2.5 * _Depth;

    float trail = p * _Depth;
    ToonSurface s = surfaceParameters();
#ifdef LIGHT_SHADING
    // The vertices lit untouched snow: the groove turns it towards or away from the sun, and
    // the trail's colour tints it.
    s.sunShift = dot(tilt, uLightDirection);
    vec3 tint = mix(vec3(1.0), _TrailColor.rgb / max(_Color.rgb, vec3(0.001)), trail);
    fragColor = vec4(shadeToon(s) * tint, 1.0);
#else
    s.albedo = mix(_Color.rgb, _TrailColor.rgb, trail);
    s.normal = normalize(normalize(vNormal) + tilt);
    s.worldPos = vWorldPos;
    fragColor = vec4(shadeToon(s), 1.0);
#endif
}
#endif
