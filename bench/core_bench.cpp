// Runtime dispatch and steady-state allocations.
//
//   build/default/bin/gw_bench_core
//
// Prints Google Benchmark's table, then the ratio of the runtime's per-component update dispatch to a
// plain loop of virtual calls over the same count, and the heap allocations per steady-state frame with
// 1,000 updating components and 100 waiting routines.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/runtime.hpp"

#include "bench/alloc_hook.hpp"

namespace {

constexpr int kCount = 10000;
volatile uint64_t gSink = 0;

// The same work in both loops: one virtual call bumping a member.
struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void update() = 0;
};
struct Plain : PlainBase {
    uint64_t n = 0;
    void update() override { ++n; }
};

struct Ticker : engine::Component {
    uint64_t n = 0;
    void update() override { ++n; }
};

// A real indirect call per object, as the runtime makes: the compiler must not see through it (left to
// itself it turns this loop into plain additions, which is no baseline for a virtual dispatch).
[[gnu::noinline, gnu::optimize("no-devirtualize", "no-devirtualize-speculatively")]] void callAll(
    PlainBase* const* items, size_t n) {
    for (size_t i = 0; i < n; ++i) items[i]->update();
}

void BM_PlainVirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> owned;
    std::vector<PlainBase*> items;
    for (int i = 0; i < kCount; ++i) {
        owned.push_back(std::make_unique<Plain>());
        items.push_back(owned.back().get());
    }
    for (auto _ : state) {
        callAll(items.data(), items.size());
        benchmark::ClobberMemory();
    }
    gSink = static_cast<Plain*>(items[0])->n;
}

void BM_RuntimeUpdateDispatch(benchmark::State& state) {
    engine::Registry reg;
    reg.type<Ticker>("Ticker");
    engine::Runtime rt(reg, "assets");
    for (int i = 0; i < kCount; ++i) rt.createObject("t")->addComponent<Ticker>();
    rt.frame(0.0);  // starts them; a zero-length frame runs no fixed step
    for (auto _ : state) {
        rt.frame(0.0);
        benchmark::ClobberMemory();
    }
    gSink = rt.componentCount();
}

BENCHMARK(BM_PlainVirtualLoop);
BENCHMARK(BM_RuntimeUpdateDispatch);

// Remembers each run's time per iteration.
class Capture : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (auto& r : runs) ns[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

engine::Routine waiter() {
    for (;;) co_await engine::seconds(0.05);
}

double allocationsPerFrame() {
    engine::Registry reg;
    reg.type<Ticker>("Ticker");
    engine::Runtime rt(reg, "assets");
    std::vector<Ticker*> ts;
    for (int i = 0; i < 1000; ++i) ts.push_back(rt.createObject("t")->addComponent<Ticker>());
    for (int i = 0; i < 100; ++i) ts[static_cast<size_t>(i)]->startRoutine(waiter());
    for (int i = 0; i < 120; ++i) rt.frame(1.0 / 60.0);  // warm up: lists and pools reach their size
    uint64_t before = gAllocations.load();
    constexpr int kFrames = 10000;
    for (int i = 0; i < kFrames; ++i) rt.frame(1.0 / 60.0);
    return static_cast<double>(gAllocations.load() - before) / kFrames;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Capture rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto plain = rep.ns.find("BM_PlainVirtualLoop");
    auto runtime = rep.ns.find("BM_RuntimeUpdateDispatch");
    if (plain != rep.ns.end() && runtime != rep.ns.end() && plain->second > 0)
        std::printf("dispatch ratio (runtime frame / plain virtual loop, %d components): %.2f\n", kCount,
                    runtime->second / plain->second);
    std::printf("heap allocations per steady-state frame (1000 components, 100 waiting routines): %.4f\n",
                allocationsPerFrame());
    benchmark::Shutdown();
    return 0;
}
