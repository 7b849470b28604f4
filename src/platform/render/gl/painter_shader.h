#pragma once

#include "platform/render/shader.h"

namespace engine::gl {

// The 2-D painter's programs, one per mode: image quads, glyphs from the atlas and rounded
// shapes. All take the same vertices:
//   locations  0 vec2 position (pixels)   1 vec2 uv        2 vec4 colour
//              3 vec2 local (pixels from the shape's centre)
//              4 vec4 shape (half width, half height, corner radius, softness)
//              5 vec4 border colour       6 vec2 (border width, mode)
//   mode       0 colour x _MainTex;  1 colour x coverage in uAtlas (red);  2 rounded shape
//   samplers   _MainTex on unit 0, uAtlas on unit 1
const Shader& painterShader(int mode);

}  // namespace engine::gl
