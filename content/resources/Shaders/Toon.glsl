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

#ifdef VERTEX
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV0;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUV;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorldPos = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUV = aUV0;
    gl_Position = uViewProjection * world;
}
#endif

#ifdef FRAGMENT
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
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
