#pragma once

#include "platform/render/shader.h"

namespace engine::gl {

// Shaders of the renderer's own passes, built into the program so that they work whatever
// the content folder holds.
const Shader& copyShader();          // a plain blit of "_MainTex"
const Shader& fxaaShader();          // "_MainTex" with its edges smoothed
const Shader& shadowCasterShader();  // depth only, for the shadow map
// The depth of the texture on unit 0 (sampled without comparison) into the bound target's.
const Shader& depthCopyShader();

}  // namespace engine::gl
