#pragma once

#include <epoxy/gl.h>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/render/material.h"
#include "platform/render/shader.h"

namespace engine::gl {

// A linked shader with the locations of the engine's uniforms and the material properties
// it declares (see shader.h for the names).
struct GlProgram : GpuObject {
    GLuint id = 0;
    uint64_t context = 0;
    bool ok = false;

    GLint model = -1, view = -1, projection = -1, viewProjection = -1, normalMatrix = -1;
    GLint cameraPosition = -1, time = -1, screenSize = -1;
    GLint lightDirection = -1, lightColor = -1, ambientSky = -1, ambientGround = -1;
    GLint shadowMap = -1, worldToShadow = -1, shadowStrength = -1, shadowTexel = -1,
          shadowSoft = -1;

    struct Property {
        int id = 0;  // shaderPropertyId of the uniform's name
        GLint location = -1;
        GLenum type = 0;
        GLint texelSize = -1;  // "<name>_TexelSize" of a texture
        glm::vec4 initial{0};  // the value the shader starts with
    };
    std::vector<Property> properties;

    ~GlProgram() override;
};

// The program of a shader, compiled on first use; the light variant is compiled with
// LIGHT_SHADING defined (the lighter quality tiers). A shader that fails to compile is
// reported once (with the driver's log) and yields a program with ok == false.
GlProgram& programFor(const Shader& shader, bool lightShading = false);
// How many programs programFor has compiled in this process (a frame after a warm-up that
// covered it compiles none).
size_t programsCompiled();

// Texture units below this are for material textures; the shadow map has its own unit.
constexpr GLint kShadowUnit = 15;

// Sets every material property of the bound program: the block's value, else the
// material's, else the shader's initial value (white for textures).
void applyProperties(const GlProgram& program, const PropertyBlock& material,
                     const PropertyBlock* overrides, GLuint whiteTexture);

}  // namespace engine::gl
