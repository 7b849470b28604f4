// Soft round particles (snow, dust, puffs), blended over the picture.
#pragma blend alpha
uniform float _Hardness = 0.25;
uniform float _Glow = 0.0;
#include "Include/Particle.glsl"
