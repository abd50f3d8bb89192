#include "engine/render/terrain.hpp"

#include <algorithm>

#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/transform.hpp"

namespace engine {

namespace {
bool inside(int x0, int z0, int w, int h, int res) {
    return x0 >= 0 && z0 >= 0 && w > 0 && h > 0 && x0 + w <= res && z0 + h <= res;
}
}  // namespace

void Terrain::sizeMaps() {
    heightmapResolution = std::max(heightmapResolution, 2);
    alphamapResolution = std::max(alphamapResolution, 1);
    if (layers.empty()) layers.push_back({Color{0.45f, 0.6f, 0.3f, 1}});
    size_t an = static_cast<size_t>(alphamapResolution) * alphamapResolution * layers.size();
    heights_.resize(heightmapResolution, clamp01(initialHeight));
    if (alphamaps_.size() != an) {
        // Everything starts on the first layer.
        alphamaps_.assign(an, 0.0f);
        for (size_t i = 0; i < an; i += layers.size()) alphamaps_[i] = 1;
    }
}

void Terrain::awake() { sizeMaps(); }

bool Terrain::getHeights(int x0, int z0, int w, int h, std::vector<float>& out) const {
    return heights_.get(x0, z0, w, h, out);
}

bool Terrain::setHeights(int x0, int z0, int w, int h, const std::vector<float>& values) {
    if (!heights_.set(x0, z0, w, h, values)) return false;
    ++version_;
    return true;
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
    for (int z = 0; z < h; ++z)
        for (int x = 0; x < w; ++x)
            for (size_t l = 0; l < L; ++l)
                alphamaps_[static_cast<size_t>((z0 + z) * alphamapResolution + x0 + x) * L + l] =
                    std::max(values[(static_cast<size_t>(z * w + x)) * L + l], 0.0f);
    ++version_;
    return true;
}

float Terrain::sampleHeight(Vec3 world) const {
    Vec3 base = transform().position();
    if (heights_.empty()) return base.y;
    const int r = heightmapResolution;
    const float last = static_cast<float>(r - 1);
    float fx = (world.x - base.x) / size.x * last, fz = (world.z - base.z) / size.z * last;
    if (fx < 0 || fz < 0 || fx > last || fz > last) return base.y;
    return base.y + heights_.bilinear(fx, fz) * size.y;
}

void Terrain::rebuild() {
    if (heights_.empty()) sizeMaps();
    if (builtVersion_ == version_) return;
    builtVersion_ = version_;
    const int r = heightmapResolution, ar = alphamapResolution;
    const size_t L = layers.size();
    mesh_.metricUv = true;
    auto& v = mesh_.editVertices();
    auto& uv = mesh_.editUv();
    auto& cl = mesh_.editColors();
    auto& t = mesh_.editTriangles(0);
    v.resize(static_cast<size_t>(r) * r);
    uv.resize(v.size());
    cl.resize(v.size());
    for (int z = 0; z < r; ++z)
        for (int x = 0; x < r; ++x) {
            float u = static_cast<float>(x) / static_cast<float>(r - 1),
                  w = static_cast<float>(z) / static_cast<float>(r - 1);
            size_t i = static_cast<size_t>(z * r + x);
            v[i] = Vec3(u * size.x, heights_.samples()[i] * size.y, w * size.z);
            uv[i] = Vec2(u * size.x, w * size.z);  // metres, as on the primitives
            // Weights from the nearest alphamap cell, normalised so the colours stay in range.
            int ax = std::min(static_cast<int>(u * static_cast<float>(ar)), ar - 1),
                az = std::min(static_cast<int>(w * static_cast<float>(ar)), ar - 1);
            const float* wt = &alphamaps_[static_cast<size_t>(az * ar + ax) * L];
            float sum = 0, cr = 0, cg = 0, cb = 0;
            for (size_t l = 0; l < L; ++l) {
                sum += wt[l];
                cr += wt[l] * layers[l].color.r;
                cg += wt[l] * layers[l].color.g;
                cb += wt[l] * layers[l].color.b;
            }
            cl[i] = sum > 0 ? Color{cr / sum, cg / sum, cb / sum, 1} : layers[0].color;
        }
    if (t.size() != static_cast<size_t>((r - 1) * (r - 1) * 6)) {
        t.clear();
        for (int z = 0; z + 1 < r; ++z)
            for (int x = 0; x + 1 < r; ++x) {
                uint32_t a = static_cast<uint32_t>(z * r + x), b = a + 1, c = a + static_cast<uint32_t>(r),
                         d = c + 1;
                // Clockwise seen from above: the normals face up.
                t.insert(t.end(), {a, c, d, a, d, b});
            }
    }
    mesh_.recalculateNormals();
    mesh_.finishEdit();
}

void Terrain::collect(DrawSink& sink) {
    rebuild();
    sink.add(mesh_, 0, sharedMaterial(), transform().localToWorld(), castShadows, receiveShadows);
}

void TerrainLayer::describe(RecordBuilder<TerrainLayer>& b) { GW_FIELD(b, color); }

void Terrain::describe(TypeBuilder<Terrain>& b) {
    b.inherit<Renderer>();
    GW_FIELD(b, size);
    GW_FIELD(b, heightmapResolution);
    GW_FIELD(b, alphamapResolution);
    GW_FIELD(b, layers);
    GW_FIELD(b, initialHeight);
}

}  // namespace engine
