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
    if (samples_.size() == n) return;
    samples_.assign(n, initial);
    ++version_;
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
    return true;
}

float HeightMap::bilinear(float fx, float fz) const {
    const int r = resolution_;
    int x = std::min(static_cast<int>(fx), r - 2), z = std::min(static_cast<int>(fz), r - 2);
    float tx = fx - static_cast<float>(x), tz = fz - static_cast<float>(z);
    auto at = [&](int i, int j) { return samples_[static_cast<size_t>(j * r + i)]; };
    return lerp(lerp(at(x, z), at(x + 1, z), tx), lerp(at(x, z + 1), at(x + 1, z + 1), tx), tz);
}

}  // namespace engine
