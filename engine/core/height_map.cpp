/*
 * Stores a square grid of heights and tells readers which part changed since they last looked.
 * Each write raises the version and logs its rectangle in a ring of recent edits, and changedSince
 * merges those newer than the caller's version. A new sample count restarts the log, so readers
 * with an older version must reread everything.
 */
#include "engine/core/height_map.hpp"

#include <algorithm>

namespace engine {

namespace {
bool inside(int x0, int z0, int w, int h, int res) {
    return x0 >= 0 && z0 >= 0 && w > 0 && h > 0 && x0 + w <= res && z0 + h <= res;
}
}  // namespace

void HeightMap::resize(int resolution, float initial) {
    resolution_ = resolution;
    size_t n = static_cast<size_t>(resolution) * static_cast<size_t>(resolution);
    // Resizing to the same resolution keeps the samples and the version, so readers see no change.
    if (samples_.size() == n) return;
    samples_.assign(n, initial);
    ++version_;
    wholeSince_ = version_;
    editCount_ = 0;
}

bool HeightMap::get(int x0, int z0, int w, int h, std::vector<float>& out) const {
    if (samples_.empty() || !inside(x0, z0, w, h, resolution_)) return false;
    out.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int z = 0; z < h; ++z)
        for (int x = 0; x < w; ++x)
            out[static_cast<size_t>(z * w + x)] =
                samples_[static_cast<size_t>((z0 + z) * resolution_ + x0 + x)];
    return true;
}

bool HeightMap::set(int x0, int z0, int w, int h, const std::vector<float>& values) {
    if (samples_.empty() || !inside(x0, z0, w, h, resolution_) ||
        values.size() != static_cast<size_t>(w) * static_cast<size_t>(h))
        return false;
    for (int z = 0; z < h; ++z)
        for (int x = 0; x < w; ++x)
            samples_[static_cast<size_t>((z0 + z) * resolution_ + x0 + x)] =
                clamp01(values[static_cast<size_t>(z * w + x)]);
    ++version_;
    // Version and edit count rise together, which changedSince relies on. The 33rd edit overwrites
    // slot 0.
    edits_[editCount_++ % kEdits] = {version_, x0, z0, x0 + w - 1, z0 + h - 1};
    return true;
}

bool HeightMap::changedSince(uint64_t since, int& x0, int& z0, int& x1, int& z1) const {
    x0 = z0 = 1;
    x1 = z1 = 0;
    if (since >= version_) return true;
    if (since < wholeSince_) return false;
    // Every version after `since` must be an edit still remembered.
    const size_t kept = std::min(editCount_, kEdits);
    // At version 40 with since 5, 35 edits are needed but at most 32 are kept.
    if (version_ - since > kept) return false;
    for (size_t i = 0; i < kept; ++i) {
        const Edit& e = edits_[(editCount_ - 1 - i) % kEdits];
        if (e.version <= since) break;
        // Still empty, so take the edit as it is: merging 5..8 with the placeholder 1..0 would
        // give 1..8.
        if (x0 > x1) {
            x0 = e.x0, z0 = e.z0, x1 = e.x1, z1 = e.z1;
        } else {
            x0 = std::min(x0, e.x0), z0 = std::min(z0, e.z0);
            x1 = std::max(x1, e.x1), z1 = std::max(z1, e.z1);
        }
    }
    return true;
}

float HeightMap::bilinear(float fx, float fz) const {
    const int r = resolution_;
    // Stopping at r - 2 keeps x + 1 on the grid. At fx = r - 1, tx becomes 1 and picks the last
    // sample.
    int x = std::min(static_cast<int>(fx), r - 2), z = std::min(static_cast<int>(fz), r - 2);
    float tx = fx - static_cast<float>(x), tz = fz - static_cast<float>(z);
    auto at = [&](int i, int j) { return samples_[static_cast<size_t>(j * r + i)]; };
    return lerp(lerp(at(x, z), at(x + 1, z), tx), lerp(at(x, z + 1), at(x + 1, z + 1), tx), tz);
}

}  // namespace engine
