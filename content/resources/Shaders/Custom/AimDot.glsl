// A dot of the aim preview: a bright core inside a dark ring, so that it reads on green grass
// and white snow alike. Drawn after the opaque scene with the depth test on: it shows over the
// ground but stays behind the characters and props in front of it.
// Properties: _Color (core), _OutlineColor (ring), _Outline (ring width, 0 to 1 of the radius).
#pragma queue transparent
#pragma blend alpha
#pragma zwrite off
#pragma shadows off
uniform vec4 _Color = vec4(1.0, 0.9, 0.3, 1.0);
uniform vec4 _OutlineColor = vec4(0.16, 0.18, 0.3, 1.0);
uniform float _Outline = 0.3;

#ifdef VERTEX
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
void main() {
    vNormal = uNormalMatrix * aNormal;
    gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0);
}
#endif

#ifdef FRAGMENT
in vec3 vNormal;
uniform mat4 uView;
out vec4 fragColor;
void main() {
    // Towards the viewer, in world space (the third row of the view rotation).
    vec3 toViewer = normalize(vec3(uView[0][2], uView[1][2], uView[2][2]));
    float facing = clamp(dot(normalize(vNormal), toViewer), 0.0, 1.0);
    // Distance from the dot's centre as seen on screen: 0 at the centre, 1 at the rim.
    float d = sqrt(1.0 - facing * facing);
    float ring = smoothstep(1.0 - _Outline - 0.06, 1.0 - _Outline + 0.02, d);
    vec3 core = _Color.rgb * (0.85 + 0.15 * facing);
    fragColor = vec4(mix(core, _OutlineColor.rgb, ring), mix(_Color.a, _OutlineColor.a, ring));
}
#endif
