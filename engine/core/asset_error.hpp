#pragma once
#include <string>

namespace engine {

// What is wrong with a content file, and where: one line, "file: /json/pointer: reason".
struct AssetError {
    std::string file;
    std::string pointer;
    std::string reason;
    std::string str() const { return file + ": " + (pointer.empty() ? "/" : pointer) + ": " + reason; }
};

}  // namespace engine
