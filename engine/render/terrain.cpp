/*
 * Keeps a height map and a map of layer weights, and turns them into one mesh when it is asked
 * for. Edits write to the maps, widen a pending rectangle of vertices through touch and raise
 * version_; they leave the mesh alone. collect and renderMesh call rebuild, which compares
 * versions and remakes the whole grid or just that rectangle, so several edits between two draws
 * cost one rebuild. The maps get their sizes in awake, or in the first rebuild if that comes
 * earlier; until then the weight map refuses reads and writes.
 */
#include "engine/render/terrain.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/transform.hpp"

namespace engine {

namespace {
// An empty region is refused as well. With res 16, x0 = 12 and w = 4 fits, while w = 5 does not.
bool inside(int x0, int z0, int w, int h, int res) {
    return x0 >= 0 && z0 >= 0 && w > 0 && h > 0 && x0 + w <= res && z0 + h <= res;
}
}  // namespace

void Terrain::sizeMaps() {
    // At least two samples a side, because positions and slopes are divided by the resolution less
    // one.
    heightmapResolution = std::max(heightmapResolution, 2);
    alphamapResolution = std::max(alphamapResolution, 1);
    // One layer must exist: each cell needs a weight, and buildVertex falls back on the first
    // layer's colour.
    if (layers.empty()) layers.push_back({Color{0.45f, 0.6f, 0.3f, 1}});
    size_t an = static_cast<size_t>(alphamapResolution) * alphamapResolution * layers.size();
    heights_.resize(heightmapResolution, clamp01(initialHeight));
    // Weights that already have the right count are kept. For 16 cells a side and 2 layers that
    // count is 512.
    if (alphamaps_.size() != an) {
        // Everything starts on the first layer.
        alphamaps_.assign(an, 0.0f);
        // The weights of a cell lie together, so stepping by the layer count lands on each cell's
        // first layer.
        for (size_t i = 0; i < an; i += layers.size()) alphamaps_[i] = 1;
    }
}

void Terrain::awake() { sizeMaps(); }

bool Terrain::getHeights(int x0, int z0, int w, int h, std::vector<float>& out) const {
    return heights_.get(x0, z0, w, h, out);
}

bool Terrain::setHeights(int x0, int z0, int w, int h, const std::vector<float>& values) {
    if (!heights_.set(x0, z0, w, h, values)) return false;
    // A height moves its own vertex and tilts its neighbours' normals.
    touch(x0 - 1, z0 - 1, x0 + w, z0 + h);
    ++version_;
    return true;
}

void Terrain::touch(int x0, int z0, int x1, int z1) {
    const int last = heightmapResolution - 1;
    x0 = std::max(x0, 0), z0 = std::max(z0, 0), x1 = std::min(x1, last), z1 = std::min(z1, last);
    // Nothing is left after clipping, or the caller passed an empty range.
    if (x0 > x1 || z0 > z1) return;
    // An empty pending region is replaced, not merged: its markers 1 and 0 would otherwise count
    // as vertices, and a touch of 5..7 would grow to 1..7.
    if (dirtyX0_ > dirtyX1_) {
        dirtyX0_ = x0, dirtyZ0_ = z0, dirtyX1_ = x1, dirtyZ1_ = z1;
        return;
    }
    // The union is one bounding rectangle, so edits in two opposite corners make everything
    // between them pending too.
    dirtyX0_ = std::min(dirtyX0_, x0), dirtyZ0_ = std::min(dirtyZ0_, z0);
    dirtyX1_ = std::max(dirtyX1_, x1), dirtyZ1_ = std::max(dirtyZ1_, z1);
}

bool Terrain::getAlphamaps(int x0, int z0, int w, int h, std::vector<float>& out) const {
    const size_t L = layers.size();
    if (alphamaps_.empty() || !inside(x0, z0, w, h, alphamapResolution)) return false;
    out.resize(static_cast<size_t>(w) * h * L);
    for (int z = 0; z < h; ++z)
        for (int x = 0; x < w; ++x)
            for (size_t l = 0; l < L; ++l)
                out[(static_cast<size_t>(z * w + x)) * L + l] =
                    alphamaps_[static_cast<size_t>((z0 + z) * alphamapResolution + x0 + x) * L + l];
    return true;
}

bool Terrain::setAlphamaps(int x0, int z0, int w, int h, const std::vector<float>& values) {
    const size_t L = layers.size();
    if (alphamaps_.empty() || !inside(x0, z0, w, h, alphamapResolution) ||
        values.size() != static_cast<size_t>(w) * h * L)
        return false;
    // Negative weights become 0. There is no upper limit, since buildVertex divides by the sum of
    // the weights.
    for (int z = 0; z < h; ++z)
        for (int x = 0; x < w; ++x)
            for (size_t l = 0; l < L; ++l)
                alphamaps_[static_cast<size_t>((z0 + z) * alphamapResolution + x0 + x) * L + l] =
                    std::max(values[(static_cast<size_t>(z * w + x)) * L + l], 0.0f);
    // The vertices that take their colour from these cells, by the rule rebuild reads them with.
    int vx0 = heightmapResolution, vx1 = -1, vz0 = heightmapResolution, vz1 = -1;
    // The two grids differ in resolution. With 33 vertices and 16 cells a side, cell 3 colours
    // vertices 6 and 7, and the last cell colours 30 to 32.
    for (int v = 0; v < heightmapResolution; ++v) {
        const int c = cellOf(v);
        if (c >= x0 && c < x0 + w) vx0 = std::min(vx0, v), vx1 = std::max(vx1, v);
        if (c >= z0 && c < z0 + h) vz0 = std::min(vz0, v), vz1 = std::max(vz1, v);
    }
    // When the weight map is finer than the vertex grid, a small region may colour no vertex at
    // all. The range then stays reversed and touch ignores it.
    touch(vx0, vz0, vx1, vz1);
    ++version_;
    return true;
}

float Terrain::sampleHeight(Vec3 world) const {
    Vec3 base = transform().position();
    if (heights_.empty()) return base.y;
    const int r = heightmapResolution;
    const float last = static_cast<float>(r - 1);
    // From world metres to sample coordinates: 5 m into a 20 m patch with 33 samples is 5 / 20 *
    // 32 = 8.
    float fx = (world.x - base.x) / size.x * last, fz = (world.z - base.z) / size.z * last;
    if (fx < 0 || fz < 0 || fx > last || fz > last) return base.y;
    return base.y + heights_.bilinear(fx, fz) * size.y;
}

int Terrain::cellOf(int vertex) const {
    const float u = static_cast<float>(vertex) / static_cast<float>(heightmapResolution - 1);
    // The last vertex has u = 1, which would give one cell past the end, hence the min.
    return std::min(static_cast<int>(u * static_cast<float>(alphamapResolution)), alphamapResolution - 1);
}

void Terrain::buildVertex(int x, int z) {
    const int r = heightmapResolution, ar = alphamapResolution;
    const size_t L = layers.size();
    float u = static_cast<float>(x) / static_cast<float>(r - 1),
          w = static_cast<float>(z) / static_cast<float>(r - 1);
    size_t i = static_cast<size_t>(z * r + x);
    mesh_.editVertices()[i] = Vec3(u * size.x, heights_.samples()[i] * size.y, w * size.z);
    mesh_.editUv()[i] = Vec2(u * size.x, w * size.z);  // metres, as on the primitives
    // Weights from the alphamap cell the vertex falls in, normalised so the colours stay in range.
    const int ax = cellOf(x), az = cellOf(z);
    // Points at the cell's L weights, one after another in layer order.
    const float* wt = &alphamaps_[static_cast<size_t>(az * ar + ax) * L];
    float sum = 0, cr = 0, cg = 0, cb = 0;
    for (size_t l = 0; l < L; ++l) {
        sum += wt[l];
        cr += wt[l] * layers[l].color.r;
        cg += wt[l] * layers[l].color.g;
        cb += wt[l] * layers[l].color.b;
    }
    // Weights 1 and 3 count as a quarter and three quarters. If all are zero, the first layer's
    // colour is used, and the splat below follows the same rule.
    mesh_.editColors()[i] = sum > 0 ? Color{cr / sum, cg / sum, cb / sum, 1} : layers[0].color;
    if (splatted_) {
        Vec4 sp(0.0f);
        // sp has four components; splatted_ is set only for four layers or fewer, which keeps this
        // index in range.
        for (size_t l = 0; l < L; ++l)
            sp[static_cast<int>(l)] = sum > 0 ? wt[l] / sum : (l == 0 ? 1.0f : 0.0f);
        mesh_.editSplat()[i] = sp;
    }
}

void Terrain::setUpSplat() {
    const bool textured =
        std::any_of(layers.begin(), layers.end(), [](const TerrainLayer& l) { return !l.texture.empty(); });
    // With more than four layers the mesh carries vertex colours only, even if some layers name
    // textures.
    splatted_ = textured && layers.size() <= static_cast<size_t>(SplatLayers::kMax);
    splat_ = {};
    splat_.count = splatted_ ? static_cast<int>(layers.size()) : 0;
    for (int l = 0; l < splat_.count; ++l) {
        const TerrainLayer& layer = layers[static_cast<size_t>(l)];
        splat_.color[l] = layer.color;
        // The lower limit keeps the repeat length above zero.
        splat_.tile[l] = std::max(layer.tile, 0.01f);
        splatPaths_[l] = layer.texture;
    }
}

void Terrain::buildNormal(int x, int z) {
    // From the height differences across the neighbours (one-sided at the edges): the same answer for
    // a vertex whether the whole grid or only a region around it is rebuilt.
    const int r = heightmapResolution;
    const auto& hs = heights_.samples();
    auto at = [&](int i, int j) { return hs[static_cast<size_t>(j * r + i)] * size.y; };
    int xa = std::max(x - 1, 0), xb = std::min(x + 1, r - 1), za = std::max(z - 1, 0),
        zb = std::min(z + 1, r - 1);
    const float cell = 1.0f / static_cast<float>(r - 1);
    // Inner vertices span two cells and edge vertices one: for 20 m and 33 samples that is 1.25 m
    // or 0.625 m. With at least two samples a side the span cannot be zero.
    float dhdx = (at(xb, z) - at(xa, z)) / (static_cast<float>(xb - xa) * cell * size.x);
    float dhdz = (at(x, zb) - at(x, za)) / (static_cast<float>(zb - za) * cell * size.z);
    // For a surface y = h(x, z) the upward normal is (-dh/dx, 1, -dh/dz); the 1 keeps its length
    // above zero.
    mesh_.editNormals()[static_cast<size_t>(z * r + x)] = glm::normalize(Vec3(-dhdx, 1.0f, -dhdz));
}

void Terrain::rebuild() {
    if (heights_.empty()) sizeMaps();
    if (builtVersion_ == version_) return;
    builtVersion_ = version_;
    const int r = heightmapResolution;
    const size_t n = static_cast<size_t>(r) * static_cast<size_t>(r);
    // These decide the mesh's layout and the scale of its positions, so a difference in one of
    // them concerns vertices outside the pending rectangle too.
    const bool whole = builtResolution_ != r || builtLayers_ != layers.size() || builtSize_ != size ||
                       mesh_.vertices().size() != n;
    int x0 = 0, z0 = 0, x1 = r - 1, z1 = r - 1;
    if (!whole) {
        if (dirtyX0_ > dirtyX1_) return;  // a change that moved no vertex
        x0 = dirtyX0_, z0 = dirtyZ0_, x1 = dirtyX1_, z1 = dirtyZ1_;
    }
    // Reversing the x range alone marks the region empty, as that is the pair touch and rebuild
    // test.
    dirtyX0_ = 1, dirtyX1_ = 0;
    builtResolution_ = r, builtLayers_ = layers.size(), builtSize_ = size;
    mesh_.metricUv = true;
    if (whole) {
        setUpSplat();
        // The splat stream is left empty when the layers are not blended by texture.
        mesh_.editSplat().resize(splatted_ ? n : 0);
        mesh_.editVertices().resize(n);
        mesh_.editUv().resize(n);
        mesh_.editColors().resize(n);
        mesh_.editNormals().resize(n);
        auto& t = mesh_.editTriangles(0);
        t.clear();
        for (int z = 0; z + 1 < r; ++z)
            for (int x = 0; x + 1 < r; ++x) {
                // a is the quad's corner nearest the origin, b is next to it along x, c along z,
                // and d is opposite. 33 samples a side give 1024 quads.
                uint32_t a = static_cast<uint32_t>(z * r + x), b = a + 1, c = a + static_cast<uint32_t>(r),
                         d = c + 1;
                // Clockwise seen from above: the normals face up.
                t.insert(t.end(), {a, c, d, a, d, b});
            }
    }
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) buildVertex(x, z);
    // Normals are worked out from heights_, not from the mesh, so those on the rectangle's rim
    // also see the right neighbours outside it.
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) buildNormal(x, z);
    lastRebuilt_ = (x1 - x0 + 1) * (z1 - z0 + 1);
    if (whole) {
        mesh_.finishEdit();
        return;
    }
    Bounds touched;
    touched.min = touched.max = mesh_.vertices()[static_cast<size_t>(z0 * r + x0)];
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            const Vec3& p = mesh_.vertices()[static_cast<size_t>(z * r + x)];
            touched.min = glm::min(touched.min, p);
            touched.max = glm::max(touched.max, p);
        }
    // The range is one run of the flat array, so it also takes in unchanged vertices between the
    // rows. With 33 a side, x 4..6 and z 2..3 give 70 up to 106: 36 vertices for 6 rebuilt ones.
    mesh_.finishEditRange(static_cast<size_t>(z0 * r + x0), static_cast<size_t>(z1 * r + x1) + 1, touched);
}

void Terrain::collect(DrawSink& sink) {
    // Must come first: it settles splatted_, splat_ and the mesh that the calls below hand over.
    rebuild();
    if (splatted_)
        sink.addSplat(mesh_, sharedMaterial(), transform().localToWorld(), castShadows, receiveShadows,
                      splat_, splatPaths_);
    else
        sink.add(mesh_, 0, sharedMaterial(), transform().localToWorld(), castShadows, receiveShadows);
}

void TerrainLayer::describe(RecordBuilder<TerrainLayer>& b) {
    GW_FIELD(b, color);
    GW_FIELD(b, texture);
    GW_FIELD(b, tile).range(0.01, 1000);
}

void Terrain::describe(TypeBuilder<Terrain>& b) {
    b.inherit<Renderer>();
    GW_FIELD(b, size).range(0.01, 1e4);
    // The lower bounds here and on the next line match the ones sizeMaps enforces.
    GW_FIELD(b, heightmapResolution).range(2, 1025);
    GW_FIELD(b, alphamapResolution).range(1, 512);
    GW_FIELD(b, layers).maxCount(8);
    GW_FIELD(b, initialHeight).range(0, 1);
}

}  // namespace engine
