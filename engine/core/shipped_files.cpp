/*
 * Finds shipped data by resolving Linux's link to the running executable and testing folders
 * relative to it, the build tree first.
 */
#include "engine/core/shipped_files.hpp"

#include <filesystem>

#ifndef GW_INSTALL_DATA_REL
#define GW_INSTALL_DATA_REL "../share/groundworks"
#endif

namespace engine {

std::string shippedFolder(std::string_view buildSub, std::string_view installedSub) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const fs::path bin = exe.parent_path();
    if (!buildSub.empty()) {
        fs::path beside = bin.parent_path() / buildSub;
        if (fs::is_directory(beside, ec)) return beside.string();
    }
    if (!installedSub.empty()) {
        // Folds the dots as text: /opt/g/bin/../share/groundworks/x becomes
        // /opt/g/share/groundworks/x.
        fs::path installed = (bin / GW_INSTALL_DATA_REL / installedSub).lexically_normal();
        if (fs::is_directory(installed, ec)) return installed.string();
    }
    return {};
}

}  // namespace engine
