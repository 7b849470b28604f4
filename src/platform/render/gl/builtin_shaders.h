#pragma once

#include "platform/render/shader.h"

namespace engine::gl {

// Shaders of the renderer's own passes, built into the program so that they work whatever
// the content folder holds.
const Shader& copyShader();          // a plain blit of "_MainTex"
const Shader& fxaaShader();          // "_MainTex" with its edges smoothed
const Shader& shadowCasterShader();  // depth only, for the shadow map

}  // namespace engine::gl
