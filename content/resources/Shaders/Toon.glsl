// The lit material of props and characters: colour (times an optional texture) under the
// toy-like sun. Properties: _Color, _MainTex, _RimColor, _RimStrength, _RimPower, _Gloss,
// _GlossSize, _Softness.
#include "Include/Lighting.glsl"
#include "Include/LitVertex.glsl"

uniform vec4 _Color = vec4(1.0);
uniform sampler2D _MainTex;
uniform vec4 _RimColor = vec4(1.0, 0.97, 0.92, 1.0);
uniform float _RimStrength = 0.35;
uniform float _RimPower = 3.0;
uniform float _Gloss = 0.12;
uniform float _GlossSize = 24.0;
uniform float _Softness = 0.08;

#ifdef FRAGMENT
out vec4 fragColor;
void main() {
    vec4 base = _Color * texture(_MainTex, vUV);
    ToonSurface s;
    s.albedo = base.rgb;
    s.normal = gl_FrontFacing ? vNormal : -vNormal;
    s.worldPos = vWorldPos;
    s.receiveShade = 1.0;
    s.rimStrength = _RimStrength;
    s.rimPower = _RimPower;
    s.rimColor = _RimColor.rgb;
    s.gloss = _Gloss;
    s.glossSize = _GlossSize;
    s.softness = _Softness;
    fragColor = vec4(shadeToon(s), base.a);
}
#endif
