#pragma once
// A terrain patch: a square height map (heightmapResolution samples a side, each 0..1 of size.y) and a
// square map of layer weights (alphamapResolution a side, one weight per layer). It spans size.x by
// size.z from the object's position toward +X and +Z, and is drawn as one mesh whose vertex colours
// blend the layers' colours by weight. When a layer names a texture and there are at most four layers,
// the mesh also carries each vertex's weights (its splat) and the scene shader blends the layers'
// textures, each tinted by its colour and repeating every `tile` metres; where the scene settings turn
// terrain textures off, the material is drawn over the vertex colours instead. Regions of both maps can be
// read and written at run time; a region that does not lie wholly inside its map is refused and nothing
// changes. An edit rebuilds only the touched part of the mesh (and its neighbours' normals) before the next
// draw, and the GPU side uploads only that part.
//
// Maps are indexed [z][x]: heights[z * resolution + x], weights[(z * res + x) * layers + layer].
#include <string>
#include <utility>
#include <vector>

#include "engine/core/height_map.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

struct TerrainLayer {
    static void describe(RecordBuilder<TerrainLayer>& b);
    TerrainLayer() = default;
    TerrainLayer(Color c, std::string tex = {}, float repeat = 4)
        : color(c), texture(std::move(tex)), tile(repeat) {}
    Color color;
    std::string texture;  // asset path ("textures/gravel.png"); empty: the colour alone
    float tile = 4;       // metres one repeat of the texture covers
};

class Terrain : public Renderer, public HeightMapSource {
  public:
    static void describe(TypeBuilder<Terrain>& b);
    Terrain() = default;
    Vec3 size{20, 4, 20};
    int heightmapResolution = 33;
    int alphamapResolution = 16;
    std::vector<TerrainLayer> layers;
    float initialHeight = 0;  // 0..1, the whole map at awake

    int alphamapLayers() const { return static_cast<int>(layers.size()); }
    // Whole maps (sized at awake).
    const std::vector<float>& heights() const { return heights_.samples(); }
    const std::vector<float>& alphamaps() const { return alphamaps_; }

    // Heights of the region x0..x0+width-1, z0..z0+height-1 into `out` (resized), row by row.
    bool getHeights(int x0, int z0, int width, int height, std::vector<float>& out) const;
    // `values` has width * height entries; each is clamped to 0..1.
    bool setHeights(int x0, int z0, int width, int height, const std::vector<float>& values);
    bool getAlphamaps(int x0, int z0, int width, int height, std::vector<float>& out) const;
    bool setAlphamaps(int x0, int z0, int width, int height, const std::vector<float>& values);

    // World height at a world (x, z), bilinear; the patch's base height outside it.
    float sampleHeight(Vec3 world) const;
    // Bumped by every change of either map.
    uint64_t version() const { return version_; }
    const HeightMap& heightMap() const override { return heights_; }
    Vec3 heightMapSize() const override { return size; }
    const Mesh& renderMesh() {
        rebuild();
        return mesh_;
    }
    // Vertices rebuilt by the last rebuild (the whole grid the first time).
    int lastRebuiltVertices() const { return lastRebuilt_; }
    // Whether the mesh carries splat weights for textured layers.
    bool splatted() const { return splatted_; }

    void awake() override;
    void collect(DrawSink& sink) override;

  private:
    void sizeMaps();
    void rebuild();
    void buildVertex(int x, int z);
    // The alphamap cell (along one axis) a vertex takes its colour from.
    int cellOf(int vertex) const;
    void buildNormal(int x, int z);
    // Reads which layers are textured; the splat is carried only when some are and there are at most four.
    void setUpSplat();
    // Grows the pending rebuild to take in vertices x0..x1, z0..z1 (clipped to the grid).
    void touch(int x0, int z0, int x1, int z1);
    HeightMap heights_;
    std::vector<float> alphamaps_;
    bool splatted_ = false;
    SplatLayers splat_;
    std::string splatPaths_[SplatLayers::kMax];
    Mesh mesh_;
    uint64_t version_ = 1, builtVersion_ = 0;
    int builtResolution_ = 0;
    size_t builtLayers_ = 0;
    Vec3 builtSize_{0.0f};
    // Pending region in vertex coordinates; empty when x0 > x1.
    int dirtyX0_ = 1, dirtyZ0_ = 1, dirtyX1_ = 0, dirtyZ1_ = 0;
    int lastRebuilt_ = 0;
};

}  // namespace engine
