// The vertex stage of lit surfaces: the world position, the world normal and the first
// texture coordinates, handed to the fragment stage as vWorldPos, vNormal and vUV (and what
// the lighter shading takes per vertex, Lighting.glsl). Include it after Lighting.glsl.
#include "Engine/Attributes.glsl"

#ifdef VERTEX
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
#ifdef LIGHT_SHADING
    vShadowCoord = shadowCoord(world.xyz, normalize(vNormal));
    vViewDirection = viewDirection(world.xyz);
#endif
}
#endif

#ifdef FRAGMENT
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
#endif
