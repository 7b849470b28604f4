// Round particles: each billboard is a disc that fades out towards its rim. Both stages of
// the particle shaders, which differ only by their blend mode and the defaults of _Hardness
// and _Glow, declared by the including file before this one. Properties: _Color (times the
// particle's colour), _Hardness (0 all soft, 1 a hard disc), _Glow (1 squares the fade, for
// a tighter glow).
#pragma queue transparent
#pragma zwrite off
#pragma cull off
#pragma shadows off
#include "Engine/Attributes.glsl"

uniform vec4 _Color = vec4(1.0);

#ifdef VERTEX
uniform mat4 uViewProjection;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV0 * 2.0 - 1.0;
    vColor = aColor * _Color;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float d = length(vUV);
    float a = 1.0 - smoothstep(_Hardness, 1.0, d);
    if (a <= 0.0) discard;
    float fade = _Glow > 0.5 ? a * a : a;
    fragColor = vec4(vColor.rgb, vColor.a * fade);
}
#endif
