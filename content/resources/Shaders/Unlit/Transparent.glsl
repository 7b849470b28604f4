// A see-through texture times a colour, drawn after the opaque scene (trail dots, glows).
// Properties: _MainTex, _Color.
#pragma queue transparent
#pragma blend alpha
#pragma zwrite off
#pragma shadows off
#include "Include/Unlit.glsl"
