#pragma once
// Terrain heights: a square grid of samples, each 0..1 of the terrain's height, indexed [z][x]
// (samples[z * resolution + x]). The terrain that draws it and the height field that collides with it
// both read this one grid.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class HeightMap {
  public:
    int resolution() const { return resolution_; }
    const std::vector<float>& samples() const { return samples_; }
    bool empty() const { return samples_.empty(); }
    // Bumped by every change of the samples.
    uint64_t version() const { return version_; }

    // resolution * resolution samples; when the count changes every sample becomes `initial`.
    void resize(int resolution, float initial);
    // The region x0..x0+width-1, z0..z0+height-1, row by row. A region not wholly inside is refused.
    bool get(int x0, int z0, int width, int height, std::vector<float>& out) const;
    // `values` has width * height entries, each clamped to 0..1.
    bool set(int x0, int z0, int width, int height, const std::vector<float>& values);
    // Bilinear at grid coordinates (fx, fz), each 0..resolution-1; the caller keeps them inside.
    float bilinear(float fx, float fz) const;
    // The samples changed after version `since`, as one rectangle x0..x1, z0..z1 (inclusive; empty,
    // x0 > x1, when nothing changed). False when that is no longer known (a resize, or more edits than
    // are remembered): the whole map must be read again.
    bool changedSince(uint64_t since, int& x0, int& z0, int& x1, int& z1) const;

  private:
    struct Edit {
        uint64_t version;
        int x0, z0, x1, z1;
    };
    static constexpr size_t kEdits = 32;
    std::vector<float> samples_;
    int resolution_ = 0;
    uint64_t version_ = 1;
    // The last edits, oldest overwritten first; edits since wholeSince_ only.
    std::array<Edit, kEdits> edits_{};
    size_t editCount_ = 0;
    uint64_t wholeSince_ = 1;
};

// Implemented by a component that carries a height map (the terrain), so other layers can find one
// on an object without knowing the component.
class HeightMapSource {
  public:
    virtual ~HeightMapSource() = default;
    virtual const HeightMap& heightMap() const = 0;
    // The span in metres: x and z across the grid from the object's position, y for a sample of 1.
    virtual Vec3 heightMapSize() const = 0;
};

}  // namespace engine
