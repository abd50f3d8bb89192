// The 3D half of the GL backend: mesh buffers cached by mesh id and version, instanced draws, the sun's
// shadow map, the sky, lights and fog.
#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/gl_backend.hpp"
#include "engine/render/gl_program.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

namespace engine {

namespace {
// Places instanced vertices in the world and hands the fragment stage what it lights with. aModel
// takes locations 4 to 7, one per column, so the splat weights sit at 8. The inverse transpose
// keeps normals perpendicular to their surface under uneven scale; they are normalised later, per
// pixel. With uMetricUv a cube scaled by (4, 1, 2) has the uv of its top face multiplied by s.xz =
// (4, 2), so the texture tiles instead of stretching.
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;
layout(location = 8) in vec4 aSplat;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform int uMetricUv;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vLight;
out vec4 vSplat;
void main() {
    vec4 w = aModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = transpose(inverse(mat3(aModel))) * aNormal;
    vUv = aUv;
    if (uMetricUv == 1) {
        // Metres on the unscaled face times the object's scale along that face's two axes (which
        // they are follows from the face's normal, as the shapes lay their uv out).
        vec3 s = vec3(length(aModel[0].xyz), length(aModel[1].xyz), length(aModel[2].xyz));
        vec3 an = abs(aNormal);
        vUv *= an.y >= an.x && an.y >= an.z ? s.xz : an.x >= an.z ? s.zy : s.xy;
    }
    vColor = aColor;
    vSplat = aSplat;
    vLight = uLightViewProj * w;
    gl_Position = uViewProj * w;
}
)";

// Computes base colour, light, emission and fog per pixel. shadowAt returns 1, fully lit, outside
// the map, and its bias grows as the light grazes the face: 0.0012 head on, 0.002 at ndl = 0.5.
// Soft shadows average four filtered lookups half a texel off centre. A point light fades with the
// square of the remaining range, so halfway out it gives 0.5 * 0.5 = 0.25. Splat weights are
// divided by their sum, floored at 1e-4 so a vertex with no weights avoids a division by zero.
const char* kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vLight;
in vec4 vSplat;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec2 uTexOffset;
uniform vec2 uTexScale;
uniform sampler2D uTex;
uniform sampler2DShadow uShadow;
uniform int uShadows;
uniform int uSoftShadows;
uniform int uUnlit;
uniform int uSun;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform float uTexel;
uniform int uPointCount;
uniform vec4 uPointPos[4];
uniform vec4 uPointColor[4];
uniform int uFog;
uniform vec3 uFogColor;
uniform float uFogStart;
uniform float uFogEnd;
uniform vec3 uCamPos;
#ifdef SPLAT
// A terrain: each layer's texture tinted by its colour, weighted by the vertex's splat.
uniform sampler2D uLayer0;
uniform sampler2D uLayer1;
uniform sampler2D uLayer2;
uniform sampler2D uLayer3;
uniform vec4 uLayerColor[4];
uniform vec4 uLayerRepeat;
vec4 splatBase() {
    vec4 w = vSplat / max(dot(vSplat, vec4(1.0)), 1e-4);
    vec3 c = w.x * texture(uLayer0, vUv * uLayerRepeat.x).rgb * uLayerColor[0].rgb;
    c += w.y * texture(uLayer1, vUv * uLayerRepeat.y).rgb * uLayerColor[1].rgb;
    c += w.z * texture(uLayer2, vUv * uLayerRepeat.z).rgb * uLayerColor[2].rgb;
    c += w.w * texture(uLayer3, vUv * uLayerRepeat.w).rgb * uLayerColor[3].rgb;
    return vec4(c, 1.0);
}
#endif
out vec4 fragColor;
float shadowAt(float ndl) {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = max(0.004 * (1.0 - ndl), 0.0012);
    if (uSoftShadows == 0) return texture(uShadow, vec3(p.xy, p.z - bias));
    float s = 0.0;
    for (int i = -1; i <= 1; i += 2)
        for (int j = -1; j <= 1; j += 2)
            s += texture(uShadow, vec3(p.xy + vec2(i, j) * 0.5 * uTexel, p.z - bias));
    return s * 0.25;
}
void main() {
#ifdef SPLAT
    vec4 base = splatBase();
#else
    vec4 base = texture(uTex, vUv * uTexScale + uTexOffset) * uColor * vColor;
#endif
    vec3 c;
    if (uUnlit == 1) {
        c = base.rgb + uEmission;
    } else {
        vec3 n = normalize(vNormal);
        // Light the side that is seen: a back face, or a face drawn again with the other winding over
        // the same normals (a thin piece's two sides), turns its normal toward the viewer.
        vec3 face = cross(dFdx(vWorld), dFdy(vWorld));
        if (dot(face, uCamPos - vWorld) < 0.0) face = -face;
        if (dot(n, face) < 0.0) n = -n;
        vec3 light = uAmbient;
        if (uSun == 1) {
            float ndl = max(dot(n, -uSunDir), 0.0);
            float lit = uShadows == 1 && ndl > 0.0 ? mix(1.0, shadowAt(ndl), uShadowStrength) : 1.0;
            light += uSunColor * ndl * lit;
        }
        for (int i = 0; i < uPointCount; ++i) {
            vec3 d = uPointPos[i].xyz - vWorld;
            float dist = length(d);
            float att = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
            light += uPointColor[i].rgb * max(dot(n, d / max(dist, 1e-4)), 0.0) * att * att;
        }
        c = base.rgb * light + uEmission;
    }
    if (uFog == 1) {
        float f = clamp((length(vWorld - uCamPos) - uFogStart) / max(uFogEnd - uFogStart, 1e-3), 0.0, 1.0);
        c = mix(c, uFogColor, f);
    }
    fragColor = vec4(c, base.a);
}
)";

// The cheapest tier's lit shader: sun, ambient and point lights worked out at the vertices, no shadow
// map, fog per pixel (a ground of few large faces would fog wrongly per vertex).
const char* kVertexLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;
uniform mat4 uViewProj;
uniform int uMetricUv;
uniform int uUnlit;
uniform int uSun;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform int uPointCount;
uniform vec4 uPointPos[4];
uniform vec4 uPointColor[4];
uniform vec3 uCamPos;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
out vec3 vLit;
void main() {
    vec4 w = aModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vUv = aUv;
    if (uMetricUv == 1) {
        vec3 s = vec3(length(aModel[0].xyz), length(aModel[1].xyz), length(aModel[2].xyz));
        vec3 an = abs(aNormal);
        vUv *= an.y >= an.x && an.y >= an.z ? s.xz : an.x >= an.z ? s.zy : s.xy;
    }
    vColor = aColor;
    vec3 light = vec3(1.0);
    if (uUnlit == 0) {
        vec3 n = normalize(mat3(aModel) * aNormal);
        // The side that is seen is the side lit.
        if (dot(n, uCamPos - w.xyz) < 0.0) n = -n;
        light = uAmbient;
        if (uSun == 1) light += uSunColor * max(dot(n, -uSunDir), 0.0);
        for (int i = 0; i < uPointCount; ++i) {
            vec3 d = uPointPos[i].xyz - w.xyz;
            float dist = length(d);
            float att = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
            light += uPointColor[i].rgb * max(dot(n, d / max(dist, 1e-4)), 0.0) * att * att;
        }
    }
    vLit = light;
    gl_Position = uViewProj * w;
}
)";

// Multiplies the light interpolated from the vertices into the base colour; unlit materials arrive
// with vLit = 1. Fog runs linearly between start and end: with 10 and 30, a point 20 away is half
// fog colour. The 1e-3 floor covers an end equal to the start.
const char* kVertexLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
in vec3 vLit;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec2 uTexOffset;
uniform vec2 uTexScale;
uniform sampler2D uTex;
uniform int uTextured;
uniform int uFog;
uniform vec3 uFogColor;
uniform float uFogStart;
uniform float uFogEnd;
uniform vec3 uCamPos;
out vec4 fragColor;
void main() {
    // Most materials are plain colours: no texel is read for them.
    vec4 base = uColor * vColor;
    if (uTextured == 1) base *= texture(uTex, vUv * uTexScale + uTexOffset);
    vec3 c = base.rgb * vLit + uEmission;
    if (uFog == 1) {
        float f = clamp((length(vWorld - uCamPos) - uFogStart) / max(uFogEnd - uFogStart, 1e-3), 0.0, 1.0);
        c = mix(c, uFogColor, f);
    }
    fragColor = vec4(c, base.a);
}
)";

// Uses locations 0 and 4 as the lit shaders do, so the shadow pass draws from the same vertex
// arrays and instance buffer without a layout of its own.
const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 4) in mat4 aModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * aModel * vec4(aPos, 1.0); }
)";
const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// One triangle over the whole viewport; the colour comes from the view direction's height. The
// direction through a pixel is an affine function of its position on screen (the unprojected points
// share one w across the screen), so it is worked out at the three corners and only normalised per pixel.
const char* kSkyVertex = R"(#version 330 core
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
    vDir = b.xyz / b.w - a.xyz / a.w;
    gl_Position = vec4(p, 0.999999, 1.0);
}
)";
// Directions below the horizon clamp to the horizon colour. The square root makes the blend rise
// quickly near it: a direction with y = 0.25 is already halfway to uTop.
const char* kSkyFragment = R"(#version 330 core
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
    float t = clamp(normalize(vDir).y, 0.0, 1.0);
    fragColor = vec4(mix(uHorizon, uTop, sqrt(t)), 1.0);
}
)";

void uniformColor3(GLint loc, Color c) { glUniform3f(loc, c.r, c.g, c.b); }

// upload's attribute offsets of 0, 3, 6, 8 and 12 floats follow this layout, as does the order
// packVertices writes; change them together.
constexpr int kFloatsPerVertex = 12;       // position 3, normal 3, uv 2, colour 4
constexpr int kFloatsPerSplatVertex = 16;  // and a terrain's four splat weights
}  // namespace

namespace {
// The lit shader's uniforms, found once per program (the plain one and the terrain's).
struct LitUniforms {
    // locateLit fills these by position, so the declaration order here has to match its
    // initialiser list.
    GLint viewProj, lightViewProj, color, emission, texOffset, texScale, tex, shadow, shadows, unlit, sun,
        sunDir, sunColor, ambient, shadowStrength, texel, pointCount, pointPos, pointColor, fog, fogColor,
        fogStart, fogEnd, camPos, metricUv, softShadows, textured;
    GLint layer[4], layerColor, layerRepeat;
};

LitUniforms locateLit(GLuint program) {
    auto L = [&](const char* n) { return glGetUniformLocation(program, n); };
    return {L("uViewProj"),
            L("uLightViewProj"),
            L("uColor"),
            L("uEmission"),
            L("uTexOffset"),
            L("uTexScale"),
            L("uTex"),
            L("uShadow"),
            L("uShadows"),
            L("uUnlit"),
            L("uSun"),
            L("uSunDir"),
            L("uSunColor"),
            L("uAmbient"),
            L("uShadowStrength"),
            L("uTexel"),
            L("uPointCount"),
            L("uPointPos"),
            L("uPointColor"),
            L("uFog"),
            L("uFogColor"),
            L("uFogStart"),
            L("uFogEnd"),
            L("uCamPos"),
            L("uMetricUv"),
            L("uSoftShadows"),
            L("uTextured"),
            {L("uLayer0"), L("uLayer1"), L("uLayer2"), L("uLayer3")},
            L("uLayerColor"),
            L("uLayerRepeat")};
}

// The layers' textures sit on the units after the main texture (0) and the shadow map (1).
constexpr int kFirstLayerUnit = 2;
}  // namespace

// Holds the GL objects of the scene passes. The zero defaults matter: the delete calls ignore 0,
// so a set left half built by a failed initScene can be destroyed.
struct GlBackend::SceneGl {
    GLuint lit = 0, vertexLit = 0, terrain = 0, shadow = 0, sky = 0, skyVao = 0;
    GLuint instanceVbo = 0;
    size_t instanceBytes = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    // The cheapest tier's sampler for tiled textures: bilinear from the nearest mip level, not blended
    // between two (half the texel reads on a software rasteriser).
    GLuint oneMipSampler = 0;
    // The uniforms of each lit program (the vertex-lit one has fewer: the others are -1, which GL ignores).
    LitUniforms u{}, vu{}, ut{};
    // Side of the shadow map as last allocated; drawScene compares it with the view's size to
    // decide on a new allocation.
    int shadowSize = 0;
    GLint shadowLvp = -1, skyInv = -1, skyTop = -1, skyHorizon = -1;

    ~SceneGl() {
        glDeleteProgram(lit);
        glDeleteProgram(vertexLit);
        glDeleteProgram(terrain);
        glDeleteProgram(shadow);
        glDeleteProgram(sky);
        glDeleteVertexArrays(1, &skyVao);
        glDeleteBuffers(1, &instanceVbo);
        glDeleteFramebuffers(1, &shadowFbo);
        glDeleteSamplers(1, &oneMipSampler);
        glDeleteTextures(1, &shadowTex);
    }
};

// Defined here, where SceneGl is complete; the header just declares it, and unique_ptr's default
// deleter could not delete an incomplete type.
void GlBackend::SceneGlDeleter::operator()(SceneGl* s) const { delete s; }

// Builds into a local set and moves it to scene_ at the very end, so scene_ is either null or
// complete. On a failure the local set's deleter frees what was made, and the next drawScene tries
// again.
bool GlBackend::initScene(std::string& err) {
    std::unique_ptr<SceneGl, SceneGlDeleter> s(new SceneGl());
    s->lit = linkProgram(kLitVertex, kLitFragment, "scene shader", err);
    if (!s->lit) return false;
    s->vertexLit = linkProgram(kVertexLitVertex, kVertexLitFragment, "scene shader", err);
    if (!s->vertexLit) return false;
    // The terrain's program is the same shader with its splat part switched on.
    const std::string terrainFragment =
        std::string("#version 330 core\n#define SPLAT\n") + (std::strchr(kLitFragment, '\n') + 1);
    // GLSL wants #version before other code, so terrainFragment starts with its own version line
    // and the define, then continues after the first newline of kLitFragment.
    s->terrain = linkProgram(kLitVertex, terrainFragment.c_str(), "terrain shader", err);
    if (!s->terrain) return false;
    s->shadow = linkProgram(kShadowVertex, kShadowFragment, "scene shader", err);
    if (!s->shadow) return false;
    s->sky = linkProgram(kSkyVertex, kSkyFragment, "scene shader", err);
    if (!s->sky) return false;
    s->u = locateLit(s->lit);
    s->vu = locateLit(s->vertexLit);
    s->ut = locateLit(s->terrain);
    s->shadowLvp = glGetUniformLocation(s->shadow, "uLightViewProj");
    s->skyInv = glGetUniformLocation(s->sky, "uInvViewProj");
    s->skyTop = glGetUniformLocation(s->sky, "uTop");
    s->skyHorizon = glGetUniformLocation(s->sky, "uHorizon");
    // The core profile needs a vertex array bound to draw, even for the sky's triangle, which
    // takes no attributes.
    glGenVertexArrays(1, &s->skyVao);
    glGenBuffers(1, &s->instanceVbo);
    glGenSamplers(1, &s->oneMipSampler);
    glSamplerParameteri(s->oneMipSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glSamplerParameteri(s->oneMipSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(s->oneMipSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(s->oneMipSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);

    glGenTextures(1, &s->shadowTex);
    glBindTexture(GL_TEXTURE_2D, s->shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0,
                 GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    s->shadowSize = kShadowMapSize;
    // With comparison switched on, linear filtering can blend the results of neighbouring depth
    // tests, so one lookup already softens a shadow's edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // sampler2DShadow needs a comparing texture: a lookup gives 1 where the reference depth is at
    // most the stored one, meaning nothing nearer to the light covers the point.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &s->shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, s->shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, s->shadowTex, 0);
    // The framebuffer has depth alone, so colour drawing and reading are switched off for it.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    if (!complete) {
        err = "the shadow map framebuffer is incomplete";
        return false;
    }
    scene_ = std::move(s);
    return true;
}

namespace {
// Interleaves vertices [first, end) as the lit shader reads them.
int floatsPerVertex(const Mesh& m) {
    // Splat weights count when there is one per vertex; with a mismatch the mesh falls back to 12
    // floats and is packed without them.
    return !m.splat().empty() && m.splat().size() == m.vertices().size() ? kFloatsPerSplatVertex
                                                                         : kFloatsPerVertex;
}

// Writes vertices first to end - 1 at the start of out, which must hold (end - first) * stride
// floats: with first = 100, vertex 100 lands at out[0]. Where the normal, uv or colour array is
// too short, the vertex gets an upward normal, zero uv or the default Color instead of a read past
// the end.
void packVertices(const Mesh& m, size_t first, size_t end, float* out) {
    const auto& v = m.vertices();
    const auto& n = m.normals();
    const auto& uv = m.uv();
    const auto& c = m.colors();
    const int stride = floatsPerVertex(m);
    for (size_t i = first; i < end; ++i) {
        float* o = out + (i - first) * static_cast<size_t>(stride);
        Vec3 nn = i < n.size() ? n[i] : Vec3(0, 1, 0);
        Vec2 t = i < uv.size() ? uv[i] : Vec2(0.0f);
        Color cc = i < c.size() ? c[i] : Color{};
        const float vals[kFloatsPerVertex] = {v[i].x, v[i].y, v[i].z, nn.x, nn.y, nn.z,
                                              t.x,    t.y,    cc.r,   cc.g, cc.b, cc.a};
        std::copy(vals, vals + kFloatsPerVertex, o);
        if (stride == kFloatsPerSplatVertex) {
            const Vec4 w = m.splat()[i];
            o[12] = w.x, o[13] = w.y, o[14] = w.z, o[15] = w.w;
        }
    }
}
}  // namespace

// Brings a mesh's buffers up to date in the cheapest way that fits: nothing when the version
// matches, a partial write when a range of vertices changed, a full upload otherwise. It may
// return without binding anything, so callers bind the vertex array themselves. The pointer stays
// valid while the entry lives, since unordered_map does not move its elements.
GlBackend::GpuMesh* GlBackend::upload(const Mesh& m) {
    // A mesh seen for the first time gets an empty entry here, with vao = 0 marking that nothing
    // was made yet.
    GpuMesh& g = meshes_[m.id()];
    // Stamped before the early return, otherwise an unchanged mesh would look idle to evictMeshes
    // and be freed while in use.
    g.lastFrame = frameNo_;
    if (g.vao && g.version == m.version()) return &g;
    size_t first = 0, end = 0;
    const int stride = floatsPerVertex(m);
    // The partial path needs the same stride and a range that ends inside the reserved storage;
    // indices and sub-mesh tables are left as they are.
    if (g.vao && g.floatsPerVertex == stride && m.changedRangeSince(g.version, first, end) &&
        end * static_cast<size_t>(stride) * sizeof(float) <= g.vboBytes) {
        // Only part of the vertices changed (a terrain edit): send that part alone.
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        g.version = m.version();
        scratch_.resize((end - first) * static_cast<size_t>(stride));
        packVertices(m, first, end, scratch_.data());
        glBufferSubData(GL_ARRAY_BUFFER,
                        static_cast<GLintptr>(first * static_cast<size_t>(stride) * sizeof(float)),
                        static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)), scratch_.data());
        return &g;
    }
    // Attribute pointers hold the stride, so a mesh that gains or loses its splat weights needs
    // them set again.
    const bool layout = !g.vao || g.floatsPerVertex != stride;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        // Divisor 1 steps the four matrix columns once per instance instead of per vertex. Their
        // pointers are left to bindInstances, as they depend on the draw.
        for (int i = 0; i < 4; ++i) {
            glEnableVertexAttribArray(4 + i);
            glVertexAttribDivisor(4 + i, 1);
        }
    } else {
        // Binding the vertex array also brings back its element buffer, which the index upload
        // below writes to; the array buffer is not part of that state and is bound by hand.
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    }
    if (layout) {
        g.floatsPerVertex = stride;
        const auto bytes = static_cast<GLsizei>(static_cast<size_t>(stride) * sizeof(float));
        auto at = [](size_t floats) { return reinterpret_cast<void*>(floats * sizeof(float)); };
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, bytes, at(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, bytes, at(3));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, bytes, at(6));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, bytes, at(8));
        if (stride == kFloatsPerSplatVertex) {
            glEnableVertexAttribArray(8);
            glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, bytes, at(12));
        } else {
            // A former splat mesh has this attribute on; with 12 floats a vertex it would read the
            // next vertex's data.
            glDisableVertexAttribArray(8);
        }
    }
    g.version = m.version();
    scratch_.resize(m.vertices().size() * static_cast<size_t>(stride));
    packVertices(m, 0, m.vertices().size(), scratch_.data());
    scratchIdx_.clear();
    g.firstIndex.resize(static_cast<size_t>(m.subMeshCount()));
    g.indexCount.resize(static_cast<size_t>(m.subMeshCount()));
    // Sub-meshes go end to end into one index buffer: with 36 and 12 indices the second starts at
    // 36. Indices are copied unchanged, so they count from the mesh's first vertex.
    for (int s = 0; s < m.subMeshCount(); ++s) {
        g.firstIndex[static_cast<size_t>(s)] = static_cast<uint32_t>(scratchIdx_.size());
        g.indexCount[static_cast<size_t>(s)] = static_cast<uint32_t>(m.triangles(s).size());
        scratchIdx_.insert(scratchIdx_.end(), m.triangles(s).begin(), m.triangles(s).end());
    }
    size_t vb = scratch_.size() * sizeof(float), ib = scratchIdx_.size() * sizeof(uint32_t);
    // Buffers only grow, so a mesh rebuilt every frame re-specifies nothing once it is big enough.
    if (vb > g.vboBytes) {
        // Half as much again plus 64 bytes: a need of 1000 reserves 1564. Reallocating keeps the
        // buffer's name, so the vertex array's pointers stay good.
        g.vboBytes = vb * 3 / 2 + 64;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vboBytes), nullptr, GL_DYNAMIC_DRAW);
    }
    if (ib > g.eboBytes) {
        g.eboBytes = ib * 3 / 2 + 64;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.eboBytes), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), scratch_.data());
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), scratchIdx_.data());
    return &g;
}

// OpenGL 3.3 has no first instance in its draw calls, so the matrix columns are pointed at the
// draw's first matrix instead: instance 10 starts at byte 640. This rewrites the mesh's vertex
// array for the draw and leaves the instance buffer bound, so it comes after upload.
void GlBackend::bindInstances(GpuMesh& g, uint32_t firstInstance) {
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, scene_->instanceVbo);
    const size_t base = static_cast<size_t>(firstInstance) * sizeof(Mat4);
    for (int i = 0; i < 4; ++i)
        glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                              reinterpret_cast<void*>(base + static_cast<size_t>(i) * sizeof(Vec4)));
}

void GlBackend::evictMeshes() {
    // Meshes that went away leave their buffers behind; free those not drawn for a while.
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        // frameNo_ counts drawn scene views, not window frames, so several views per frame age a
        // mesh faster. As the check runs every 60 views, an idle mesh goes after 121 to 180 of
        // them; drawn again, it is uploaded afresh.
        if (frameNo_ - it->second.lastFrame > 120) {
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            glDeleteVertexArrays(1, &it->second.vao);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

// d.subMesh must be a valid sub-mesh of d.mesh, as it indexes the tables directly. Upload comes
// first because it may create the vertex array that bindInstances binds.
void GlBackend::drawInstanced(const SceneDraw& d) {
    GpuMesh* g = upload(*d.mesh);
    bindInstances(*g, d.firstInstance);
    const auto sub = static_cast<size_t>(d.subMesh);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(g->indexCount[sub]), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<uintptr_t>(g->firstIndex[sub]) * 4),
                            static_cast<GLsizei>(d.instanceCount));
}

// Renders one view: instance upload, shadow pass, clear, sky, opaque draws, then transparent ones,
// and finally the state and viewport go back for the UI. The order carries meaning, since the lit
// pass reads the shadow map and blending needs the opaque colours in place. It calls initScene on
// first use; if that fails the view is skipped.
void GlBackend::drawScene(const SceneView& v) {
    if (!scene_) {
        std::string err;
        if (!initScene(err)) return;
    }
    SceneGl& s = *scene_;
    countSceneView(v, stats_);
    if (v.instances.empty() && v.clear == SceneView::Clear::DepthOnly) return;

    // Instances for every draw of this view, once.
    glBindBuffer(GL_ARRAY_BUFFER, s.instanceVbo);
    size_t ib = v.instances.size() * sizeof(Mat4);
    if (ib > s.instanceBytes) {
        // Room for half as many again plus 16: 100 matrices of 64 bytes reserve 10624 bytes,
        // enough for 166.
        s.instanceBytes = ib * 3 / 2 + sizeof(Mat4) * 16;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.instanceBytes), nullptr, GL_STREAM_DRAW);
    }
    if (ib) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), v.instances.data());

    // A leftover scissor would cut the shadow map's clear. The depth mask goes on below for the
    // same reason: glClear leaves depth alone while it is off.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);

    // Shadow pass.
    if (v.shadows) {
        if (v.shadowMapSize != s.shadowSize) {
            // A quality change: the map's storage takes the new size (the framebuffer keeps it).
            s.shadowSize = v.shadowMapSize;
            glBindTexture(GL_TEXTURE_2D, s.shadowTex);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, s.shadowSize, s.shadowSize, 0,
                         GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
        glViewport(0, 0, s.shadowSize, s.shadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        // Both sides of a face cast here, so the shadow does not depend on winding. The polygon
        // offset below pushes stored depths away from the light, which helps keep faces from
        // shadowing themselves.
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.0f);
        glUseProgram(s.shadow);
        glUniformMatrix4fv(s.shadowLvp, 1, GL_FALSE, glm::value_ptr(v.lightViewProjection));
        for (const SceneDraw& d : v.shadowCasters) drawInstanced(d);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    const GLint vx = static_cast<GLint>(v.viewport.x), vy = static_cast<GLint>(v.viewport.y);
    const GLsizei vw = static_cast<GLsizei>(v.viewport.width + 0.5f),
                  vh = static_cast<GLsizei>(v.viewport.height + 0.5f);
    glViewport(vx, vy, vw, vh);
    // glClear ignores the viewport but obeys the scissor, so this confines the clear to the view's
    // rectangle and leaves the rest of the frame as it was.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    if (v.clear == SceneView::Clear::SolidColor) {
        glClearColor(v.skyTop.r, v.skyTop.g, v.skyTop.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    const Mat4 vp = v.projection * v.view;
    // The sky goes first, under everything; the cheapest tier draws it last instead, depth-tested
    // behind what is drawn, so only the pixels it shows are shaded.
    auto drawSky = [&](bool behind) {
        // With depth writes off the sky can't hide what is drawn after it. When drawn behind, its
        // depth of about 0.999999 passes where the cleared depth of 1 still stands and fails
        // against nearer geometry.
        glDepthMask(GL_FALSE);
        if (behind)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glUseProgram(s.sky);
        Mat4 inv = glm::inverse(vp);
        glUniformMatrix4fv(s.skyInv, 1, GL_FALSE, glm::value_ptr(inv));
        uniformColor3(s.skyTop, v.skyTop);
        uniformColor3(s.skyHorizon, v.skyGradient ? v.skyHorizon : v.skyTop);
        glBindVertexArray(s.skyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats_.drawCalls;
        ++stats_.triangles;
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    };
    const bool sky = v.clear == SceneView::Clear::Sky;
    if (sky && !v.vertexLighting) drawSky(false);

    float pos[kMaxPointLights * 4] = {}, col[kMaxPointLights * 4] = {};
    // Needs pointLightCount to be at most kMaxPointLights, the size of the arrays; the floor on
    // the range keeps the shader from dividing by zero.
    for (int i = 0; i < v.pointLightCount; ++i) {
        const PointLightData& p = v.pointLights[i];
        const float pp[4] = {p.position.x, p.position.y, p.position.z, std::max(p.range, 1e-3f)};
        const float cc[4] = {p.color.r * p.intensity, p.color.g * p.intensity, p.color.b * p.intensity, 1};
        std::copy(pp, pp + 4, pos + i * 4);
        std::copy(cc, cc + 4, col + i * 4);
    }
    // What every draw of the view shares, in both lit programs; the plain one stays in use.
    auto viewUniforms = [&](GLuint program, const LitUniforms& u) {
        glUseProgram(program);
        glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(vp));
        glUniformMatrix4fv(u.lightViewProj, 1, GL_FALSE, glm::value_ptr(v.lightViewProjection));
        glUniform1i(u.tex, 0);
        glUniform1i(u.shadow, 1);
        glUniform1i(u.sun, v.hasSun ? 1 : 0);
        glUniform3f(u.sunDir, v.sunDirection.x, v.sunDirection.y, v.sunDirection.z);
        glUniform3f(u.sunColor, v.sunColor.r * v.sunIntensity, v.sunColor.g * v.sunIntensity,
                    v.sunColor.b * v.sunIntensity);
        uniformColor3(u.ambient, v.ambient);
        glUniform1f(u.shadowStrength, v.shadowStrength);
        glUniform1f(u.texel, 1.0f / static_cast<float>(s.shadowSize));
        glUniform1i(u.softShadows, v.softShadows ? 1 : 0);
        glUniform1i(u.pointCount, v.pointLightCount);
        glUniform4fv(u.pointPos, kMaxPointLights, pos);
        glUniform4fv(u.pointColor, kMaxPointLights, col);
        glUniform1i(u.fog, v.fog ? 1 : 0);
        uniformColor3(u.fogColor, v.fogColor);
        glUniform1f(u.fogStart, v.fogStart);
        glUniform1f(u.fogEnd, v.fogEnd);
        glUniform3f(u.camPos, v.cameraPosition.x, v.cameraPosition.y, v.cameraPosition.z);
    };
    // The terrain program's uniforms are set just for views with an opaque splat draw. This comes
    // before the base program's turn, as the last program set here stays in use for drawList.
    if (std::any_of(v.opaque.begin(), v.opaque.end(),
                    [](const SceneDraw& d) { return d.splat != nullptr; })) {
        viewUniforms(s.terrain, s.ut);
        for (int i = 0; i < 4; ++i) glUniform1i(s.ut.layer[i], kFirstLayerUnit + i);
    }
    // The cheapest tier lights at the vertices and reads no shadow map; it stays in use.
    const GLuint baseProgram = v.vertexLighting ? s.vertexLit : s.lit;
    const LitUniforms& base = v.vertexLighting ? s.vu : s.u;
    viewUniforms(baseProgram, base);
    // The shadow map goes on unit 1; unit 0 is made active again because drawList binds main
    // textures to whichever unit is active.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, s.shadowTex);
    glActiveTexture(GL_TEXTURE0);

    // Tracks which program drawList last chose, so that it switches when a draw needs the other
    // one; it carries over from the opaque list to the transparent.
    const LitUniforms* in = &base;
    auto drawList = [&](const std::vector<SceneDraw>& list, bool transparent) {
        for (const SceneDraw& d : list) {
            const Material& m = *d.material;
            auto tex = textures_.find(d.texture.id);
            if (tex == textures_.end()) continue;
            if (d.splat && d.mesh->splat().size() == d.mesh->vertices().size()) {
                if (in != &s.ut) glUseProgram(s.terrain), in = &s.ut;
                // Layers beyond the count keep zero colour and so add nothing, yet still get a
                // texture bound. A layer whose texture is unknown falls back to the draw's main
                // one.
                float colors[16] = {}, repeat[4] = {};
                for (int i = 0; i < 4; ++i) {
                    auto lt = i < d.splat->count ? textures_.find(d.splat->texture[i].id) : textures_.end();
                    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + kFirstLayerUnit + i));
                    glBindTexture(GL_TEXTURE_2D, lt != textures_.end() ? lt->second.name : tex->second.name);
                    if (i >= d.splat->count) continue;
                    const Color c = d.splat->color[i];
                    colors[i * 4] = c.r, colors[i * 4 + 1] = c.g, colors[i * 4 + 2] = c.b,
                               colors[i * 4 + 3] = 1;
                    // A tile of 4 gives a repeat of 0.25, one texture repeat across 4 uv units.
                    repeat[i] = 1.0f / d.splat->tile[i];
                }
                glActiveTexture(GL_TEXTURE0);
                glUniform4fv(in->layerColor, 4, colors);
                glUniform4f(in->layerRepeat, repeat[0], repeat[1], repeat[2], repeat[3]);
            } else if (in != &base) {
                glUseProgram(baseProgram), in = &base;
            }
            const LitUniforms& u = *in;
            if (transparent) glBlendFunc(GL_SRC_ALPHA, m.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
            glBindTexture(GL_TEXTURE_2D, tex->second.name);
            if (in == &s.vu) {
                // A bound sampler object overrides the texture's own filter and wrap settings; 0
                // hands control back to the texture.
                glBindSampler(0, tex->second.mipmapped ? s.oneMipSampler : 0);
                glUniform1i(u.textured, tex->second.white ? 0 : 1);
            }
            glUniform4f(u.color, m.color.r, m.color.g, m.color.b, m.color.a);
            glUniform3f(u.emission, m.emission.r, m.emission.g, m.emission.b);
            glUniform2f(u.texOffset, d.textureOffset.x, d.textureOffset.y);
            glUniform2f(u.texScale, d.textureScale.x, d.textureScale.y);
            glUniform1i(u.unlit, m.unlit ? 1 : 0);
            glUniform1i(u.metricUv, d.mesh->metricUv ? 1 : 0);
            glUniform1i(u.shadows, v.shadows && d.receiveShadows ? 1 : 0);
            drawInstanced(d);
        }
    };
    // Front faces are clockwise on screen, as they are in the world.
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    drawList(v.opaque, false);
    glDisable(GL_CULL_FACE);
    if (sky && v.vertexLighting) {
        drawSky(true);
        glUseProgram(s.vertexLit);
    }
    // Blended surfaces still test against the opaque depth but do not write their own, so one does
    // not hide another behind it. They are drawn in list order.
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    drawList(v.transparent, true);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    // Left bound, the sampler would override filtering for whatever uses unit 0 next, such as the
    // UI.
    if (v.vertexLighting) glBindSampler(0, 0);
    glBindVertexArray(0);
    glViewport(0, 0, width_, height_);
    if (++frameNo_ % 60 == 0) evictMeshes();
}

}  // namespace engine
