/*
 * Presses craters into a terrain's heightmap and paints one texture layer, both within a circle
 * whose width is given in metres. region() turns the world point and width into a block of grid
 * cells clipped to the map. Each deformer reads that block into the shared scratch buffer, changes
 * the cells inside the circle and writes the block back. The backed-up heights set the rut floor
 * and, with the backed-up layer weights, are what RestoreTerrain writes back.
 */
#include "machinery/terrain_deformer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/registration.hpp"
#include "engine/core/transform.hpp"

using engine::Vec3;

void TerrainDeformer::start() {
    // A terrain linked beforehand wins over the one on this object.
    if (!terr) terr = getComponent<engine::Terrain>();
    if (!ready()) return;
    engine::Terrain& t = *terr;
    hmWidth = hmHeight = t.heightmapResolution;
    alphaMapWidth = alphaMapHeight = t.alphamapResolution;
    numOfAlphaLayers = t.alphamapLayers();
    heightMapBackup = t.heights();
    alphaMapBackup = t.alphamaps();
}

bool TerrainDeformer::ready() {
    if (terr && !terr->heights().empty()) return true;
    runtime().log().error("TerrainDeformer on " + name() + ": no terrain to deform");
    return false;
}

const std::vector<float>& TerrainDeformer::startHeights() {
    // Sizes differ when no backup was taken or the terrain was resized; the current heights then
    // become the new start. This keeps the caller's index within the backup.
    if (heightMapBackup.size() != terr->heights().size()) {
        hmWidth = hmHeight = terr->heightmapResolution;
        heightMapBackup = terr->heights();
    }
    return heightMapBackup;
}

// x0, z0, w and l describe the whole block, and cx0, cz0, cw and cl the part on the map. Example:
// 101 samples over 100 m give one cell per metre. A 6 m crater at 1 m has w = 6 and x0 = 1 - 3 =
// -2, so cx0 = 0 and cw = 4.
TerrainDeformer::Region TerrainDeformer::region(Vec3 point, float c, int mapW, int mapH, float perMetreX,
                                                float perMetreZ, float cellsX, float cellsZ) const {
    const Vec3 base = terr->transform().position();
    const Vec3 size = terr->size;
    const float mx = (point.x - base.x) / size.x * cellsX, mz = (point.z - base.z) / size.z * cellsZ;
    Region r{};
    r.w = static_cast<int>(perMetreX * c);
    r.l = static_cast<int>(perMetreZ * c);
    r.x0 = static_cast<int>(std::trunc(mx - static_cast<float>(r.w / 2)));
    r.z0 = static_cast<int>(std::trunc(mz - static_cast<float>(r.l / 2)));
    // Clipped to the map: a crater at the edge dents only what lies inside.
    r.cx0 = std::max(r.x0, 0);
    r.cz0 = std::max(r.z0, 0);
    // The outer max turns a block wholly off the map into width 0, which callers test before
    // reading.
    r.cw = std::max(std::min(r.x0 + r.w, mapW) - r.cx0, 0);
    r.cl = std::max(std::min(r.z0 + r.l, mapH) - r.cz0, 0);
    return r;
}

void TerrainDeformer::DeformTerrain(Vec3 point, float c) {
    // Written as !(c > 0) so that a NaN width is refused too.
    if (!ready() || !(c > 0) || !std::isfinite(point.x) || !std::isfinite(point.z)) return;
    engine::Terrain& t = *terr;
    const Vec3 size = t.size;
    const int res = t.heightmapResolution;
    // Samples sit on the grid's corners: res samples span the size, res - 1 gaps.
    const float cells = static_cast<float>(res - 1);
    const float perX = cells / size.x, perZ = cells / size.z;
    const Region r = region(point, c, res, res, perX, perZ, cells, cells);
    if (r.cw == 0 || r.cl == 0) return;
    // Fetched before anything is written, so a backup taken here doesn't include this dent.
    const std::vector<float>& rest = startHeights();
    if (!t.getHeights(r.cx0, r.cz0, r.cw, r.cl, scratch_)) return;
    // Heights are normalised to the terrain's height: the floor is that far below the start.
    const float sink = std::max(maxRutDepth, 0.0f) / size.y;
    const float half = c / 2;
    engine::Random& rnd = runtime().random();
    for (int z = 0; z < r.cl; ++z)
        for (int x = 0; x < r.cw; ++x) {
            // Counted from the unclipped corner, so clipping doesn't shift the crater's centre. In
            // the edge example above, x = 0 is column 2, one cell left of the centre at 3.
            const int row = r.cz0 + z - r.z0, col = r.cx0 + x - r.x0;
            const float dz = static_cast<float>(row - r.l / 2) / perZ;
            const float dx = static_cast<float>(col - r.w / 2) / perX;
            const float d = std::sqrt(dx * dx + dz * dz);
            if (d >= half) continue;
            // The random part roughens the slope. At 0.8 of the radius the result is between 0.3
            // and 0.4; within 0.6 of it the cap of 0.5 always applies, giving an even bottom.
            const float depth = std::clamp((half - d) / half + 0.1f + 0.1f * rnd.value01(), 0.0f, 0.5f);
            float& h = scratch_[static_cast<size_t>(z * r.cw + x)];
            // Example: c = 1.3, a terrain height of 10 and depth 0.5 lower a sample by 0.005. With
            // maxRutDepth 0.02 the floor is 0.002 below the start, so a sample starting at 0.5
            // stops at 0.498 however often it is pressed.
            const float floor = rest[static_cast<size_t>((r.cz0 + z) * res + r.cx0 + x)] - sink;
            // A sample already below the floor (raised ground since, or a lower start) stays put.
            h = std::clamp(std::max(h - depth * (c / 13) / size.y, std::min(h, floor)), 0.0f, 1.0f);
        }
    t.setHeights(r.cx0, r.cz0, r.cw, r.cl, scratch_);
}

void TerrainDeformer::TextureDeformation(Vec3 point, float s) {
    if (!ready() || !(s > 0) || !std::isfinite(point.x) || !std::isfinite(point.z)) return;
    engine::Terrain& t = *terr;
    const int layers = t.alphamapLayers();
    // Without this check no layer would match in the loop below, and the weights inside the circle
    // would all become 0.
    if (terrainDeformationTextureNum < 0 || terrainDeformationTextureNum >= layers) {
        if (!warnedLayer_)
            runtime().log().error("TerrainDeformer on " + name() + ": texture layer " +
                                  std::to_string(terrainDeformationTextureNum) + " is past the terrain's " +
                                  std::to_string(layers) + " layers; nothing painted");
        warnedLayer_ = true;
        return;
    }
    const Vec3 size = t.size;
    const int res = t.alphamapResolution;
    // Here res cells span the size, unlike the res - 1 gaps between height samples.
    const float cells = static_cast<float>(res);
    const float perX = cells / size.x, perZ = cells / size.z;
    const Region r = region(point, s, res, res, perX, perZ, cells, cells);
    if (r.cw == 0 || r.cl == 0) return;
    if (!t.getAlphamaps(r.cx0, r.cz0, r.cw, r.cl, scratch_)) return;
    const float half = s / 2;
    const size_t L = static_cast<size_t>(layers);
    for (int z = 0; z < r.cl; ++z)
        for (int x = 0; x < r.cw; ++x) {
            const int row = r.cz0 + z - r.z0, col = r.cx0 + x - r.x0;
            const float dz = static_cast<float>(row - r.l / 2) / perZ;
            const float dx = static_cast<float>(col - r.w / 2) / perX;
            if (std::sqrt(dx * dx + dz * dz) >= half) continue;
            // Weights are stored cell by cell, L at a time: with 4 layers and a block 10 wide,
            // cell x = 2, z = 1 starts at 48. One layer gets 1 and the rest 0, so they still sum
            // to 1.
            float* w = &scratch_[static_cast<size_t>(z * r.cw + x) * L];
            for (size_t l = 0; l < L; ++l)
                w[l] = l == static_cast<size_t>(terrainDeformationTextureNum) ? 1.0f : 0.0f;
        }
    t.setAlphamaps(r.cx0, r.cz0, r.cw, r.cl, scratch_);
}

void TerrainDeformer::DestroyTerrain(Vec3 point, float craterSizeInMeters, float textureFactor) {
    DeformTerrain(point, craterSizeInMeters);
    // A factor of 1.5 paints a 3 m circle around a 2 m crater; zero or less paints nothing.
    TextureDeformation(point, craterSizeInMeters * textureFactor);
}

void TerrainDeformer::RestoreTerrain() {
    if (!ready()) return;
    engine::Terrain& t = *terr;
    // Only backups that still fit the maps: a terrain resized since would be garbled.
    if (hmWidth == t.heightmapResolution && heightMapBackup.size() == t.heights().size())
        t.setHeights(0, 0, hmWidth, hmHeight, heightMapBackup);
    // Checked apart from the heights, so a resized heightmap doesn't keep the textures from being
    // restored.
    if (alphaMapWidth == t.alphamapResolution && alphaMapBackup.size() == t.alphamaps().size())
        t.setAlphamaps(0, 0, alphaMapWidth, alphaMapHeight, alphaMapBackup);
}

void TerrainDeformer::describe(engine::TypeBuilder<TerrainDeformer>& b) {
    GW_FIELD(b, terrainDeformationTextureNum);
    GW_FIELD(b, terr);
    GW_FIELD(b, maxRutDepth);
    b.op("RestoreTerrain", &TerrainDeformer::RestoreTerrain);
}
