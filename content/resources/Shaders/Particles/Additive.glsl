// Glowing particles that add their light (sparks, stars).
#pragma blend additive
uniform float _Hardness = 0.1;
uniform float _Glow = 1.0;
#include "Include/Particle.glsl"
