// A texture times a colour, unaffected by light: both stages of the unlit shaders, which
// differ only by their render state. Properties: _Color, _MainTex (white when unset).
#include "Engine/Attributes.glsl"

uniform vec4 _Color = vec4(1.0);
uniform sampler2D _MainTex;

#ifdef VERTEX
uniform mat4 uModel;
uniform mat4 uViewProjection;
out vec2 vUV;
void main() {
    vUV = aUV0;
    gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = _Color * texture(_MainTex, vUV); }
#endif
