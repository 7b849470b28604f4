// The vertex stage of lit surfaces: the world position, the world normal and the first
// texture coordinates, handed to the fragment stage as vWorldPos, vNormal and vUV. Include it
// after Lighting.glsl and after the including shader's
//     ToonSurface surfaceParameters()
// which gives the surface at a vertex (its albedo and its constant parameters): the lighter
// shading lights it per vertex (lightVertex() in Lighting.glsl).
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
    ToonSurface s = surfaceParameters();
    s.normal = vNormal;
    s.worldPos = vWorldPos;
    lightVertex(s);
#endif
}
#endif

#ifdef FRAGMENT
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
#endif
