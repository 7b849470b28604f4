// A flat colour, unaffected by light. Properties: _Color.
#include "Include/Unlit.glsl"
