#pragma once

#include <string_view>

namespace engine {

// The text of an include file built into the engine ("Engine/Attributes.glsl"), or null when
// there is none of that name. Shader files and the renderer's own shaders include these, so
// they work whatever the content folder holds.
const char* builtinShaderInclude(std::string_view file);

}  // namespace engine
