/*
 * Reports use of a Ref that points at nothing: prints a message with the readable type name, then
 * throws, so Ref::checked never returns null.
 */
#include "engine/core/ref.hpp"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine {

void deadRefUsed(const std::type_info& type, bool wasSet) {
    int status = 0;
    char* pretty = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && pretty ? pretty : type.name();
    // The name is already copied, and free accepts the null of a failed demangle.
    std::free(pretty);
    std::string text = wasSet ? "Ref<" + name + "> used after its target was destroyed"
                              : "Ref<" + name + "> used while it points at nothing";
    std::fprintf(stderr, "error: %s\n", text.c_str());
    throw DeadRefError(text);
}

}  // namespace engine
