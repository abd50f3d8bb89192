#pragma once
// A small Wavefront OBJ reader for the few models easier to make by hand than from primitives:
// v, vt, vn, f (triangles or convex polygons; v, v/t, v//n, v/t/n; negative indices count back), and
// usemtl, which starts a new sub-mesh. Other statements are ignored. Missing normals are recalculated.
// OBJ files are right-handed; x is mirrored into our left-handed space and the winding kept consistent.
#include <string>
#include <string_view>

#include "engine/render/mesh.hpp"

namespace engine {

// Null with `err` ("line 12: ...") when the text is malformed.
MeshPtr parseObj(std::string_view text, std::string& err);
MeshPtr loadObjFile(const std::string& path, std::string& err);

}  // namespace engine
