#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/render/gpu_slot.h"

namespace engine {

enum class BlendMode { Off, Alpha, Additive, Premultiplied };
enum class CullMode { Back, Front, Off };

// Draw order of materials: lower queues first; queues from 2500 up are drawn back to front
// after the opaque ones.
namespace RenderQueue {
constexpr int Background = 1000;
constexpr int Opaque = 2000;
constexpr int Transparent = 3000;
constexpr int Overlay = 4000;
}  // namespace RenderQueue

// A GLSL program loaded by name: "Toon" is content/resources/Shaders/Toon.glsl and
// "Custom/RewindEffect" is Shaders/Custom/RewindEffect.glsl. One file holds both stages:
//
//   #pragma queue transparent       background | opaque | transparent | overlay | a number
//   #pragma blend alpha             off | alpha | additive | premultiplied
//   #pragma cull off                back | front | off
//   #pragma zwrite off              on | off
//   #pragma ztest off               on | off (off: always passes)
//   #pragma shadows off             on | off (whether it casts into the shadow map)
//   #include "Include/Lighting.glsl"   (a file under Shaders/, pasted in place)
//   #include "Engine/Blit.glsl"        (a file built into the engine, see below)
//   #ifdef VERTEX   ... vertex stage ...   #endif
//   #ifdef FRAGMENT ... fragment stage ... #endif
//
// The backend adds "#version 330 core", defines VERTEX or FRAGMENT, and on the lighter
// quality tiers LIGHT_SHADING (for cheaper code where the look allows). Built-in includes:
//   "Engine/Attributes.glsl"  declares the vertex stage's inputs below
//   "Engine/Blit.glsl"        the whole vertex stage of a blit, handing vec2 vUV in [0, 1] on
// What a shader may use:
//   inputs   layout(location = 0) vec3 aPosition, 1 vec3 aNormal, 2 vec2 aUV0, 3 vec2 aUV1,
//            4 vec4 aColor (white for meshes; per-particle colour for particles)
//   per draw mat4 uModel, uView, uProjection, uViewProjection; mat3 uNormalMatrix;
//            vec3 uCameraPosition; float uTime (game seconds); vec2 uScreenSize
//   lighting vec3 uLightDirection (towards the light), uLightColor (colour x intensity),
//            uAmbientSky, uAmbientGround; sampler2DShadow uShadowMap; mat4 uWorldToShadow;
//            float uShadowStrength (0 when the light casts no shadows)
//   material every other uniform is a material property of the same name ("_Color",
//            "_MainTex", "_Splatmap"); a texture "X" also gets vec4 X_TexelSize
//            (1 / width, 1 / height, width, height). Unset textures read white; unset
//            numbers keep the value the shader initialises them with.
//   blits    "_MainTex" is the source picture; aPosition is in clip space, aUV0 in [0, 1].
struct Shader {
    std::string name;
    std::string source;  // both stages, includes pasted, pragmas removed
    BlendMode blend = BlendMode::Off;
    CullMode cull = CullMode::Back;
    bool zWrite = true;
    bool zTest = true;
    bool castShadows = true;
    int queue = RenderQueue::Opaque;

    // The shader of that name, loaded once; null (with an error line) when it is missing or
    // its file is malformed.
    static std::shared_ptr<const Shader> find(std::string_view name);
    // A plain unlit shader built into the engine, for when a shader file is missing.
    static std::shared_ptr<const Shader> fallback();
    // Parses a shader file's text; false with an error text when malformed.
    static bool parse(std::string_view name, std::string_view text, Shader& out,
                      std::string& error);

    // The compiled program (backend use only).
    GpuSlot& gpu() const { return gpu_; }

  private:
    mutable GpuSlot gpu_;
};

}  // namespace engine
