// Shared lighting of the toy look: a soft-edged sun, percentage-closer shadows, sky and
// ground ambient, a rim of light round the silhouette. Colours are given in display (sRGB)
// colour and lit in linear colour. With LIGHT_SHADING (the lighter quality tiers) the surface
// is lit per vertex (LitVertex.glsl): its colour in the shade and in the sun, where it lies in
// the shadow map, how it faces the sun and the highlight; a pixel only draws the sharp edges
// (day and night, the highlight's rim) and one shadow lookup. A software rasteriser pays for
// every instruction of a pixel, and its triangles are a few pixels wide.

uniform vec3 uLightDirection;  // unit, towards the sun
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform sampler2DShadow uShadowMap;
uniform mat4 uWorldToShadow;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform float uShadowSoft;
uniform vec3 uCameraPosition;
uniform mat4 uView;
uniform mat4 uProjection;

#ifdef LIGHT_SHADING
// Few values cross from the vertex to the pixel: a software rasteriser sets up and
// interpolates each one for every triangle and pixel. The shadow map's projection is
// orthographic, so the shadow coordinates interpolate exactly.
#ifdef VERTEX
#define LIGHT_VARYING out
#else
#define LIGHT_VARYING in
#endif
LIGHT_VARYING vec3 vShadowCoord;
LIGHT_VARYING vec3 vShade;     // linear colour where the sun does not reach
LIGHT_VARYING vec3 vSunlit;    // linear colour the sun adds where it reaches
LIGHT_VARYING vec2 vSunTerms;  // x: n.l; y: the highlight's exponent, glossSize (n.h - 1)
#endif

// Gamma 2 is close enough to display colour and far cheaper than pow() on a software GPU.
vec3 toLinear(vec3 c) { return c * c; }
vec3 toDisplay(vec3 c) { return sqrt(max(c, vec3(0.0))); }

// From the surface towards the eye: for an orthographic camera the same everywhere.
vec3 viewDirection(vec3 worldPos) {
    if (uProjection[3][3] > 0.5) return normalize(vec3(uView[0][2], uView[1][2], uView[2][2]));
    return normalize(uCameraPosition - worldPos);
}

// Where a surface point lies in the shadow map (x, y in [0, 1] on the map, z its depth).
vec3 shadowCoord(vec3 worldPos, vec3 normal) {
    float facing = clamp(dot(normal, uLightDirection), 0.0, 1.0);
    // Push the lookup off the surface, more where the sun grazes it: no acne on slopes.
    vec3 offset = normal * (0.02 + 0.05 * (1.0 - facing));
    vec4 s = uWorldToShadow * vec4(worldPos + offset, 1.0);
    return s.xyz / s.w;
}

// 1 where the sun reaches the point, 0 in full shadow (before shadow strength).
float sunVisibility(vec3 worldPos, vec3 normal) {
    if (uShadowStrength <= 0.0) return 1.0;
#ifdef LIGHT_SHADING
    vec3 p = vShadowCoord;
#else
    vec3 p = shadowCoord(worldPos, normal);
#endif
    if (p.z >= 1.0 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0) return 1.0;
#ifdef LIGHT_SHADING
    // One lookup: one depth test in the lighter tiers' unfiltered map.
    return texture(uShadowMap, p);
#else
    if (uShadowSoft < 0.5) return texture(uShadowMap, p);
    // Four filtered lookups round the point: sixteen depth tests, softly blended.
    float d = uShadowTexel * 1.1;
    float sum = texture(uShadowMap, p + vec3(-d, -d, 0.0)) + texture(uShadowMap, p + vec3(d, -d, 0.0)) +
                texture(uShadowMap, p + vec3(-d, d, 0.0)) + texture(uShadowMap, p + vec3(d, d, 0.0));
    return sum * 0.25;
#endif
}

// The narrow highlight is drawn where x^n (x = n.h) lies between 0.6 and 0.75. Near x = 1,
// where it is not negligible, x^n is close to e^(n (x - 1)): the lighter shading tests that
// exponent against the logarithms of those bounds, which spares it the power.
const float kHighlightLow = -0.5108;   // ln 0.6
const float kHighlightHigh = -0.2877;  // ln 0.75

struct ToonSurface {
    vec3 albedo;        // display colour
    vec3 normal;        // unit, world space
    vec3 worldPos;
    float receiveShade; // 1: shadows fall on it
    float rimStrength;
    float rimPower;
    vec3 rimColor;
    float gloss;        // highlight strength
    float glossSize;    // larger: smaller highlight
    float softness;     // width of the day-night edge
    float sunShift;     // added to n.l by the lighter shading, which cannot bend the normal
};

#ifdef LIGHT_SHADING
#ifdef VERTEX
// The per-vertex part of shadeToon() for a surface (its albedo, normal, place, rim and gloss).
void lightVertex(ToonSurface s) {
    vec3 n = normalize(s.normal);
    vec3 l = normalize(uLightDirection);
    vec3 v = viewDirection(s.worldPos);
    vShadowCoord = shadowCoord(s.worldPos, n);
    vec3 albedo = toLinear(s.albedo);
    vec3 ambient = toLinear(mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5));
    vec3 rim = toLinear(s.rimColor) * (pow(1.0 - max(dot(n, v), 0.0), s.rimPower) * s.rimStrength);
    vShade = albedo * ambient * 0.62 + rim * 0.35;
    vSunlit = albedo * toLinear(uLightColor) * 0.72 + rim * 0.65;
    vSunTerms = vec2(dot(n, l), s.glossSize * (max(dot(n, normalize(l + v)), 0.0) - 1.0));
}
#else
// The lit colour, in display colour, from the vertex's terms: of the surface only the
// shade, the gloss, the softness and the sun shift are read (the vertex took the rest).
vec3 shadeToon(ToonSurface s) {
    float day = smoothstep(-s.softness, s.softness + 0.2, vSunTerms.x + s.sunShift);
    float visible = mix(1.0, sunVisibility(s.worldPos, s.normal), uShadowStrength * s.receiveShade);
    float lit = day * visible;
    float highlight = smoothstep(kHighlightLow, kHighlightHigh, vSunTerms.y) * s.gloss;
    return toDisplay(vShade + (vSunlit + toLinear(uLightColor) * highlight) * lit);
}
#endif
#else
// The lit colour, in display colour.
vec3 shadeToon(ToonSurface s) {
    vec3 n = normalize(s.normal);
    vec3 l = normalize(uLightDirection);
    vec3 v = viewDirection(s.worldPos);
    float ndl = dot(n, l);
    float day = smoothstep(-s.softness, s.softness + 0.2, ndl);
    float visible = mix(1.0, sunVisibility(s.worldPos, n), uShadowStrength * s.receiveShade);
    float lit = day * visible;

    vec3 albedo = toLinear(s.albedo);
    vec3 ambient = toLinear(mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5));
    vec3 sun = toLinear(uLightColor);
    vec3 color = albedo * (ambient * 0.62 + sun * lit * 0.72);

    vec3 h = normalize(l + v);
    float highlight = smoothstep(0.6, 0.75, pow(max(dot(n, h), 0.0), s.glossSize));
    color += sun * highlight * s.gloss * lit;

    float rim = pow(1.0 - max(dot(n, v), 0.0), s.rimPower);
    color += toLinear(s.rimColor) * rim * s.rimStrength * mix(0.35, 1.0, lit);
    return toDisplay(color);
}
#endif
