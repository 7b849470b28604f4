// Presses one soft round mark into the snow's splat map (a texture whose red channel
// is how deep the snow is pressed: 0 untouched, 1 down to the ground). Drawn over the map
// with alpha blending, which gives pressed + (1 - pressed) * mark: repeated marks press
// deeper, never past 1, with no copy of the map to read from. _Coordinates.xy is the mark's
// centre in texture coordinates, _Size its radius and _Strength how much one mark presses.
// The radius is in world units of the ground the map covers, _Ground (x and z extent; the
// snow ground is 8 x 14), so that marks are round on the ground although the map is square.
#pragma ztest off
#pragma zwrite off
#pragma cull off
#pragma blend alpha
uniform vec4 _Coordinates = vec4(0.5, 0.5, 0.0, 0.0);
uniform float _Size = 0.3;
uniform float _Strength = 0.5;
uniform vec4 _Ground = vec4(8.0, 14.0, 0.0, 0.0);

#include "Engine/Blit.glsl"

#ifdef FRAGMENT
out vec4 fragColor;
void main() {
    float r = length((vUV - _Coordinates.xy) * _Ground.xy) / max(_Size, 1e-4);
    // A round dent, deepest in the middle and fading softly to its rim, so that the marks of
    // a moving ball run together.
    float mark = (1.0 - smoothstep(0.15, 1.0, r)) * clamp(_Strength, 0.0, 1.0);
    fragColor = vec4(1.0, 0.0, 0.0, mark);
}
#endif
