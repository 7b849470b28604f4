// Paints one mark into the snow's splat map (a float texture): the red channel is how deep
// the snow is pressed, 0 untouched to 1 down to the ground. Used as a blit from a copy of
// the map: _MainTex is that copy, _Coordinates.xy the mark's texture position, _Size its
// radius in texture units and _Strength how much one mark presses.
#pragma ztest off
#pragma zwrite off
#pragma cull off
uniform sampler2D _MainTex;
uniform vec4 _Coordinates = vec4(0.5, 0.5, 0.0, 0.0);
uniform float _Size = 0.02;
uniform float _Strength = 0.5;

#include "Engine/Blit.glsl"

#ifdef FRAGMENT
out vec4 fragColor;
void main() {
    vec4 old = texture(_MainTex, vUV);
    float d = distance(vUV, _Coordinates.xy);
    float mark = (1.0 - smoothstep(0.0, max(_Size, 1e-5), d)) * _Strength;
    fragColor = vec4(min(old.r + mark, 1.0), old.gba);
}
#endif
