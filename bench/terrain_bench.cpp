// Terrain edits: a crater-sized height edit followed by the mesh rebuild the next draw does, against
// rebuilding the whole mesh for the same edit.
//
//   build/default/bin/gw_bench_terrain
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/render/terrain.hpp"

namespace {

struct Site {
    engine::Registry reg;
    engine::Runtime rt{reg, "assets"};
    engine::Terrain* terrain = nullptr;
    std::vector<float> crater = std::vector<float>(25, 0.45f);
    explicit Site(int resolution) {
        auto* o = rt.createObject("Terrain");
        o->setActive(false);
        terrain = o->addComponent<engine::Terrain>();
        terrain->size = {64, 4, 64};
        terrain->heightmapResolution = resolution;
        terrain->alphamapResolution = resolution - 1;
        terrain->layers = {{{0.4f, 0.6f, 0.3f, 1}}, {{0.4f, 0.3f, 0.2f, 1}}};
        terrain->initialHeight = 0.5f;
        o->setActive(true);
        terrain->renderMesh();
    }
    // A 5 x 5 sample dent walking across the map, as a wheel's ruts do.
    void edit(int i) {
        const int span = terrain->heightmapResolution - 5;
        terrain->setHeights((i * 7) % span, (i * 3) % span, 5, 5, crater);
    }
};

void BM_TerrainRegionEdit(benchmark::State& state) {
    Site s(static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        s.edit(i++);
        benchmark::DoNotOptimize(s.terrain->renderMesh().version());
    }
    state.counters["vertices"] = static_cast<double>(s.terrain->lastRebuiltVertices());
}

void BM_TerrainWholeRebuild(benchmark::State& state) {
    Site s(static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        s.edit(i);
        // A new size makes the next draw rebuild every vertex: what each edit cost before regions.
        s.terrain->size.x = (i++ % 2) ? 64.0f : 64.001f;
        benchmark::DoNotOptimize(s.terrain->renderMesh().version());
    }
    state.counters["vertices"] = static_cast<double>(s.terrain->lastRebuiltVertices());
}

BENCHMARK(BM_TerrainRegionEdit)->Arg(65)->Arg(129)->Arg(257)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerrainWholeRebuild)->Arg(65)->Arg(129)->Arg(257)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
