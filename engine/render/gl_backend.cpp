/*
 * Draws batched UI through OpenGL and keeps the texture table and frame state that the 3D scene
 * drawing shares. init must succeed, with a context current, before the UI is drawn. A frame then
 * runs beginFrame, which records the size and clears, any scene and UI draws, and endFrame;
 * readPixels reads the result back using the size beginFrame recorded. Textures are handed out as
 * ids of the table's own, and draw commands look the GL name up by id, so a destroyed texture's
 * commands are skipped.
 */
#include "engine/render/gl_backend.hpp"
#include "engine/render/gl_program.hpp"

#include <epoxy/gl.h>

#include <cstddef>

#include "engine/render/mesh.hpp"

namespace engine {

namespace {
// Positions are pixels with y up from the bottom left, mapped to clip space: on a screen 800 wide,
// x = 400 gives 400 / 800 * 2 - 1 = 0.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";
// Texture times vertex colour: a white texel passes the colour through, so a plain panel can use
// the same shader as text.
const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

}  // namespace

// A zero program_ means init made no GL objects, so the destructor returns before any GL call.
// Otherwise the context must still be current.
GlBackend::~GlBackend() {
    if (!program_) return;
    scene_.reset();
    for (auto& [id, g] : meshes_) {
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ebo);
        glDeleteVertexArrays(1, &g.vao);
    }
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.name);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ebo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
}

std::string GlBackend::rendererName() const {
    const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return r ? r : "";
}

bool GlBackend::init(std::string& err) {
    if (epoxy_gl_version() < 33) {
        err = "OpenGL 3.3 is not available (the context offers " + std::to_string(epoxy_gl_version()) + ")";
        return false;
    }
    program_ = linkProgram(kVertex, kFragment, "shader", err);
    if (!program_) return false;
    uScreen_ = glGetUniformLocation(program_, "uScreen");
    uTex_ = glGetUniformLocation(program_, "uTex");

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    // The vertex array records the attribute layout and the element buffer binding, so drawUi gets
    // both back by binding vao_.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    // Unbinding keeps later element buffer binds from changing this vertex array.
    glBindVertexArray(0);
    // The 3D programs and the shadow map are made on the first scene view, not here: the first frames
    // (the start-up screens) draw only the UI, and shown sooner for it.
    return glGetError() == GL_NO_ERROR || (err = "GL error while setting up", false);
}

TextureId GlBackend::createTexture(const ImageData& image, TextureFilter filter) {
    // A pixel vector shorter than width * height * 4 would make GL read past its end; such an
    // image yields the empty id.
    if (image.empty() || image.pixels.size() < static_cast<size_t>(image.width) * image.height * 4) return {};
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows go up top-first, so v = 0 samples the image's top row.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    GLint f = filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
    GLint wrap = filter == TextureFilter::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    if (filter == TextureFilter::Repeat) {
        // Tiled far into the distance: mipmaps keep it from shimmering.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        // GL's default minifying filter expects mipmaps; without this a texture lacking them would
        // be incomplete and not sample its image.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // Ids count up from 1 instead of reusing those freed by destroyTexture, so an old id does not
    // reach a newer texture.
    uint32_t id = nextId_++;
    const bool white = image.width == 1 && image.height == 1 && image.pixels[0] == 255 &&
                       image.pixels[1] == 255 && image.pixels[2] == 255 && image.pixels[3] == 255;
    textures_[id] = {name, image.width, image.height, filter == TextureFilter::Repeat, white};
    stats_.textures = static_cast<int>(textures_.size());
    return TextureId{id};
}

void GlBackend::destroyTexture(TextureId t) {
    auto it = textures_.find(t.id);
    if (it == textures_.end()) return;
    glDeleteTextures(1, &it->second.name);
    textures_.erase(it);
    stats_.textures = static_cast<int>(textures_.size());
}

Vec2 GlBackend::textureSize(TextureId t) const {
    auto it = textures_.find(t.id);
    return it == textures_.end() ? Vec2(0) : Vec2(it->second.w, it->second.h);
}

void GlBackend::beginFrame(int width, int height, Color clear) {
    width_ = width;
    height_ = height;
    stats_.drawCalls = 0;
    stats_.triangles = 0;
    glViewport(0, 0, width, height);
    // glClear obeys the scissor rectangle, so a leftover one would leave part of the frame
    // uncleared.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlBackend::drawUi(const UiBatch& batch) {
    if (batch.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Blending has to be turned on here, since drawScene ends with it off.
    glEnable(GL_BLEND);
    // Alpha uses GL_ONE for the source so that drawing over an opaque pixel keeps it opaque: 0.5 +
    // 1 * (1 - 0.5) = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(uScreen_, static_cast<float>(width_), static_cast<float>(height_));
    glUniform1i(uTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    size_t vb = batch.vertices().size() * sizeof(UiVertex);
    size_t ib = batch.indices().size() * sizeof(uint32_t);
    // Buffers only grow, so a steady frame re-specifies nothing.
    if (vb > vboBytes_) {
        // Doubling leaves room for growth, and the null data just reserves storage that the
        // uploads below fill.
        vboBytes_ = vb * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes_), nullptr, GL_STREAM_DRAW);
    }
    if (ib > eboBytes_) {
        eboBytes_ = ib * 2;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(eboBytes_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), batch.vertices().data());
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), batch.indices().data());
    for (const UiDrawCmd& c : batch.commands()) {
        auto it = textures_.find(c.texture.id);
        if (c.indexCount == 0 || it == textures_.end()) continue;
        if (c.clipped) {
            glEnable(GL_SCISSOR_TEST);
            // The corner is truncated and the size rounded to whole pixels: a width of 99.6
            // becomes 100.
            glScissor(static_cast<GLint>(c.clip.x), static_cast<GLint>(c.clip.y),
                      static_cast<GLsizei>(c.clip.width + 0.5f), static_cast<GLsizei>(c.clip.height + 0.5f));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, it->second.name);
        // The last argument is a byte offset into the bound element buffer: first index 6 starts
        // at byte 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(c.firstIndex) * sizeof(uint32_t)));
        ++stats_.drawCalls;
        stats_.triangles += static_cast<int>(c.indexCount / 3);
    }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

void GlBackend::endFrame() { glFlush(); }

bool GlBackend::readPixels(ImageData& out) {
    if (width_ <= 0 || height_ <= 0) return false;
    out.width = width_;
    out.height = height_;
    out.pixels.resize(static_cast<size_t>(width_) * height_ * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    // GL rows come bottom-first.
    const size_t row = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from both ends through tmp; for a height of 5, rows 0 and 1 trade with 4 and 3
    // and row 2 stays.
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* a = &out.pixels[static_cast<size_t>(y) * row];
        uint8_t* b = &out.pixels[static_cast<size_t>(height_ - 1 - y) * row];
        std::copy(a, a + row, tmp.begin());
        std::copy(b, b + row, a);
        std::copy(tmp.begin(), tmp.end(), b);
    }
    // The screenshot is of what the player sees: opaque.
    for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
    return glGetError() == GL_NO_ERROR;
}

}  // namespace engine
