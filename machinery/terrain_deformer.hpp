#pragma once
// Craters and ruts in a terrain: a round dip in the heights around a world point, and the same spot
// painted with one texture layer. Edits outside the terrain are clipped to its maps. The maps as they
// were at start are kept, and RestoreTerrain puts them back. No edit sinks the ground more than
// maxRutDepth below where it started, however often a wheel passes.
#include <vector>

#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/render/terrain.hpp"

class TerrainDeformer : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<TerrainDeformer>& b);
    int terrainDeformationTextureNum = 1;
    engine::Ref<engine::Terrain> terr;  // this object's terrain when empty
    int hmWidth = 0, hmHeight = 0;
    int alphaMapWidth = 0, alphaMapHeight = 0;
    int numOfAlphaLayers = 0;
    std::vector<float> heightMapBackup;
    std::vector<float> alphaMapBackup;
    float maxRutDepth = 0.2f;  // metres below the starting height; negative counts as 0

    void start() override;
    void DestroyTerrain(engine::Vec3 point, float craterSizeInMeters, float textureFactor);
    void DeformTerrain(engine::Vec3 point, float craterSizeInMeters);
    void TextureDeformation(engine::Vec3 point, float craterSizeInMeters);
    // Both maps back as they were when this component started.
    void RestoreTerrain();

  private:
    bool ready();
    // The starting heights, taken now if an edit comes before start did.
    const std::vector<float>& startHeights();
    // The map region of a crater: its unclipped start and size, and the part inside the map.
    struct Region {
        int x0, z0, w, l;      // as the crater wants it
        int cx0, cz0, cw, cl;  // clipped to the map; empty when cw or cl is 0
    };
    Region region(engine::Vec3 point, float c, int mapW, int mapH, float perMetreX, float perMetreZ,
                  float cellsX, float cellsZ) const;
    std::vector<float> scratch_;
    bool warnedLayer_ = false;
};
