#pragma once
// Shader programs for the GL backend's passes.
#include <string>

#include <epoxy/gl.h>

namespace engine {

// Compiles and links a vertex and fragment shader. Returns the program, or 0 with `err` naming `what`
// ("shader", "scene shader") and the compiler's log.
GLuint linkProgram(const char* vertexSrc, const char* fragmentSrc, const char* what, std::string& err);

}  // namespace engine
