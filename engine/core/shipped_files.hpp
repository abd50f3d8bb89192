#pragma once
// Where the files the game ships with are, found from the running program so that it starts from any
// working folder: beside it in a build tree (<build>/bin/../assets/textures), or where `cmake --install`
// put them (<prefix>/bin/../share/groundworks/...).
#include <string>
#include <string_view>

namespace engine {

// `buildSub` under the program's parent folder when that is a folder (a build tree), else `installedSub`
// under the installed data folder when that is one; empty when neither is. Either may be empty to skip it.
std::string shippedFolder(std::string_view buildSub, std::string_view installedSub);

}  // namespace engine
