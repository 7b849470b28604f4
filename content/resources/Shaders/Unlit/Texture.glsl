// A texture times a colour, unaffected by light. Properties: _MainTex, _Color.
#include "Include/Unlit.glsl"
