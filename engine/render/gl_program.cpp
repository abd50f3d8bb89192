/*
 * Builds a GL program from vertex and fragment source: each stage is compiled, then both are
 * linked. A failure at either step deletes the objects made so far, sets `err` and ends in a
 * return of 0.
 */
#include "engine/render/gl_program.hpp"

namespace engine {

namespace {
bool compile(GLenum kind, const char* src, const char* what, GLuint& out, std::string& err) {
    out = glCreateShader(kind);
    glShaderSource(out, 1, &src, nullptr);
    glCompileShader(out);
    GLint ok = 0;
    glGetShaderiv(out, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    char log[2048] = {};
    glGetShaderInfoLog(out, sizeof log, nullptr, log);
    err = std::string(what) + ": " + log;
    glDeleteShader(out);
    out = 0;
    return false;
}
}  // namespace

GLuint linkProgram(const char* vertexSrc, const char* fragmentSrc, const char* what, std::string& err) {
    GLuint vs = 0, fs = 0;
    if (!compile(GL_VERTEX_SHADER, vertexSrc, what, vs, err)) return 0;
    if (!compile(GL_FRAGMENT_SHADER, fragmentSrc, what, fs, err)) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // An attached shader is only marked for deletion here; GL frees it when its program goes, so
    // neither outcome of the link has shaders left to clean up.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        err = std::string(what) + " program does not link";
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace engine
