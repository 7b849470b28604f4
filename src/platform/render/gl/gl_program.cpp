/*
 * Turns a shader's one source text into linked GL programs and feeds them their values. programFor
 * compiles the text once per stage, links the two, looks up the engine's uniforms and lets
 * collectUniforms list the others it supports as material properties. The result stays in the
 * shader's GPU slot, one program per variant, for later calls. applyProperties walks that list and
 * sets uniforms of the program in use, so the caller must bind it first.
 */
#include "platform/render/gl/gl_program.h"

#include <set>

#include "platform/core/log.h"
#include "platform/render/gl/gl_context.h"
#include "platform/render/gl/gl_objects.h"

namespace engine::gl {
namespace {

// Uniforms the engine sets itself; they are not material properties.
const std::set<std::string, std::less<>> kEngineUniforms = {
    "uModel",          "uView",          "uProjection", "uViewProjection", "uNormalMatrix",
    "uCameraPosition", "uTime",          "uScreenSize", "uLightDirection", "uLightColor",
    "uAmbientSky",     "uAmbientGround", "uShadowMap",  "uWorldToShadow",  "uShadowStrength",
    "uShadowTexel",    "uShadowSoft"};

// A shader's programs: the full one and the light variant, each made when first asked for.
struct GlProgramSet : GpuObject {
    // Indexed by lightShading: 0 is the full program, 1 the light one. Null means not asked for
    // yet; a failed build is not null.
    std::unique_ptr<GlProgram> variants[2];
};

GLuint compile(GLenum stage, const std::string& source, const std::string& name,
               bool lightShading) {
    const std::string header = std::string("#version 330 core\n#define ") +
                               (stage == GL_VERTEX_SHADER ? "VERTEX" : "FRAGMENT") + "\n" +
                               (lightShading ? "#define LIGHT_SHADING\n" : "") + "#line 1\n";
    const std::string full = header + source;
    const char* text = full.c_str();
    const GLuint s = glCreateShader(stage);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[4096] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        logError("shader '" + name + "' (" + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                 ") does not compile: " + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

bool isSampler(GLenum type) {
    return type == GL_SAMPLER_2D;
}

void collectUniforms(GlProgram& p) {
    GLint count = 0;
    glGetProgramiv(p.id, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char nameBuf[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(p.id, GLuint(i), sizeof nameBuf, &length, &size, &type, nameBuf);
        const std::string name(nameBuf, size_t(length));
        // GL names an array by its first element, as in uTable[0], so the bracket test also
        // catches an array of length one, whose size is 1.
        if (size != 1 || name.find('[') != std::string::npos) continue;  // no arrays
        if (kEngineUniforms.count(name) || name.ends_with("_TexelSize")) continue;
        if (type != GL_FLOAT && type != GL_FLOAT_VEC2 && type != GL_FLOAT_VEC3 &&
            type != GL_FLOAT_VEC4 && !isSampler(type))
            continue;
        GlProgram::Property prop;
        prop.id = shaderPropertyId(name);
        prop.location = glGetUniformLocation(p.id, name.c_str());
        prop.type = type;
        prop.texelSize = glGetUniformLocation(p.id, (name + "_TexelSize").c_str());
        // Right after linking, a uniform still holds the initial value from the shader, or zero;
        // read after a draw it would be the last value set. GL writes as many floats as the type
        // has, and the other components stay 0.
        if (!isSampler(type)) glGetUniformfv(p.id, prop.location, &prop.initial.x);
        p.properties.push_back(prop);
    }
}

size_t gProgramsCompiled = 0;

}  // namespace

size_t programsCompiled() {
    return gProgramsCompiled;
}

GlProgram::~GlProgram() {
    // An id means something only in the context that made it; in a later context the same number
    // may name another program.
    if (context == liveContext() && id) glDeleteProgram(id);
}

GlProgram& programFor(const Shader& shader, bool lightShading) {
    GlProgramSet* set = current<GlProgramSet>(shader.gpu());
    if (!set) set = &store(shader.gpu(), std::make_unique<GlProgramSet>());
    std::unique_ptr<GlProgram>& slot = set->variants[lightShading ? 1 : 0];
    if (slot) return *slot;
    // The slot is filled before compiling, so a failure is remembered too: later calls return this
    // program with ok false and neither compile nor log again.
    slot = std::make_unique<GlProgram>();
    ++gProgramsCompiled;
    GlProgram* p = slot.get();
    p->context = liveContext();
    const GLuint vs = compile(GL_VERTEX_SHADER, shader.source, shader.name, lightShading);
    const GLuint fs =
        vs ? compile(GL_FRAGMENT_SHADER, shader.source, shader.name, lightShading) : 0;
    if (vs && fs) {
        p->id = glCreateProgram();
        glAttachShader(p->id, vs);
        glAttachShader(p->id, fs);
        glLinkProgram(p->id);
        GLint ok = 0;
        glGetProgramiv(p->id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[4096] = {};
            glGetProgramInfoLog(p->id, sizeof log, nullptr, log);
            logError("shader '" + shader.name + "' does not link: " + log);
        }
        p->ok = ok != 0;
    }
    // Detached, the shader objects (each with the driver's whole compiled form of its
    // source) are freed at once instead of living as long as the program.
    if (vs) {
        if (p->id) glDetachShader(p->id, vs);
        glDeleteShader(vs);
    }
    if (fs) {
        if (p->id) glDetachShader(p->id, fs);
        glDeleteShader(fs);
    }
    if (p->ok) {
        // A uniform the linked program does not use gives -1, a location that glUniform calls
        // silently ignore.
        auto loc = [&](const char* n) { return glGetUniformLocation(p->id, n); };
        p->model = loc("uModel");
        p->view = loc("uView");
        p->projection = loc("uProjection");
        p->viewProjection = loc("uViewProjection");
        p->normalMatrix = loc("uNormalMatrix");
        p->cameraPosition = loc("uCameraPosition");
        p->time = loc("uTime");
        p->screenSize = loc("uScreenSize");
        p->lightDirection = loc("uLightDirection");
        p->lightColor = loc("uLightColor");
        p->ambientSky = loc("uAmbientSky");
        p->ambientGround = loc("uAmbientGround");
        p->shadowMap = loc("uShadowMap");
        p->worldToShadow = loc("uWorldToShadow");
        p->shadowStrength = loc("uShadowStrength");
        p->shadowTexel = loc("uShadowTexel");
        p->shadowSoft = loc("uShadowSoft");
        collectUniforms(*p);
        glUseProgram(p->id);
        // The sampler's unit is state of the program, so setting it once is enough, but the
        // program must be in use for it. The first successful build therefore leaves this program
        // bound in place of the caller's.
        if (p->shadowMap >= 0) glUniform1i(p->shadowMap, kShadowUnit);
    }
    return *p;
}

void applyProperties(const GlProgram& program, const PropertyBlock& material,
                     const PropertyBlock* overrides, GLuint whiteTexture) {
    GLint unit = 0;
    for (const GlProgram::Property& prop : program.properties) {
        const MaterialValue* v = overrides ? overrides->find(prop.id) : nullptr;
        if (!v) v = material.find(prop.id);
        if (isSampler(prop.type)) {
            const Texture* tex =
                v && v->kind == MaterialValue::Kind::Texture ? v->texture.get() : nullptr;
            const GLuint name = tex ? textureFor(*tex) : whiteTexture;
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D, name);
            glUniform1i(prop.location, unit);
            if (prop.texelSize >= 0) {
                const float w = tex ? float(tex->width()) : 1, h = tex ? float(tex->height()) : 1;
                glUniform4f(prop.texelSize, 1 / w, 1 / h, w, h);
            }
            // Material textures take units 0 to 14, as 15 holds the shadow map. The count stops at
            // 14, so a sixteenth sampler shares that unit with the fifteenth and replaces its
            // texture.
            if (unit + 1 < kShadowUnit) ++unit;
            continue;
        }
        // An override of the wrong kind still hides the material's value, and the initial one is
        // used. That one is sent as well, because the program keeps whatever an earlier draw set.
        const glm::vec4 x = v && v->kind != MaterialValue::Kind::Texture ? v->value : prop.initial;
        switch (prop.type) {
            case GL_FLOAT:
                glUniform1f(prop.location, x.x);
                break;
            case GL_FLOAT_VEC2:
                glUniform2f(prop.location, x.x, x.y);
                break;
            case GL_FLOAT_VEC3:
                glUniform3f(prop.location, x.x, x.y, x.z);
                break;
            default:
                glUniform4f(prop.location, x.x, x.y, x.z, x.w);
                break;
        }
    }
    // With unit 0 active again, a later glBindTexture that picks no unit does not replace a
    // texture bound here on a higher one.
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace engine::gl
