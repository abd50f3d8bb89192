#pragma once
// Boot: the registry of every folder's types, the runtime with its systems, and the frame loop.
#include <string>

#include "app/options.hpp"
#include "engine/core/registry.hpp"

namespace app {

// Registers the types of every folder, engine first. Each folder has one registerComponents(Registry&).
// Throws engine::RegistryError on a registration mistake (a name or type registered twice).
void registerAll(engine::Registry& reg);

// The assets folder: the option, else ./assets, else the one beside the source tree the program was
// built from.
std::string findAssets(const std::string& option);

// The whole program after the command line; returns the exit status.
int run(const Options& opts);

}  // namespace app
