// The lit material of props and characters: colour (times an optional texture) under the
// toy-like sun. Properties: _Color, _MainTex, _RimColor, _RimStrength, _RimPower, _Gloss,
// _GlossSize, _Softness.
#include "Include/Lighting.glsl"

uniform vec4 _Color = vec4(1.0);
uniform sampler2D _MainTex;
uniform vec4 _RimColor = vec4(1.0, 0.97, 0.92, 1.0);
uniform float _RimStrength = 0.35;
uniform float _RimPower = 3.0;
uniform float _Gloss = 0.12;
uniform float _GlossSize = 24.0;
uniform float _Softness = 0.08;

ToonSurface surfaceParameters() {
    ToonSurface s;
    s.albedo = _Color.rgb;
    s.normal = vec3(0.0, 1.0, 0.0);
    s.worldPos = vec3(0.0);
    s.receiveShade = 1.0;
    s.rimStrength = _RimStrength;
    s.rimPower = _RimPower;
    s.rimColor = _RimColor.rgb;
    s.gloss = _Gloss;
    s.glossSize = _GlossSize;
    s.softness = _Softness;
    s.sunShift = 0.0;
    return s;
}

#include "Include/LitVertex.glsl"

#ifdef FRAGMENT
out vec4 fragColor;
void main() {
    vec4 texel = texture(_MainTex, vUV);
    ToonSurface s = surfaceParameters();
#ifdef LIGHT_SHADING
    // The vertices lit the colour; the texture tints it.
    fragColor = vec4(shadeToon(s) * texel.rgb, _Color.a * texel.a);
#else
    s.albedo = _Color.rgb * texel.rgb;
    s.normal = gl_FrontFacing ? vNormal : -vNormal;
    s.worldPos = vWorldPos;
    fragColor = vec4(shadeToon(s), _Color.a * texel.a);
#endif
}
#endif
