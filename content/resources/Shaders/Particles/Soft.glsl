// Soft round particles: each billboard is a disc that fades out towards its rim.
// Properties: _Color (times the particle's colour), _Hardness (0 all soft, 1 a hard disc).
#pragma queue transparent
#pragma blend alpha
#pragma zwrite off
#pragma cull off
#pragma shadows off
uniform vec4 _Color = vec4(1.0);
uniform float _Hardness = 0.25;

#ifdef VERTEX
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUV0;
layout(location = 4) in vec4 aColor;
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
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
#endif
