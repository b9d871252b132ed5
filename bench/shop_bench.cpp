// The ball shop: one frame of a shop scene (the buy button's refresh reads the balance from the store
// every frame), with the store in memory and on disk; loading a shop.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "host/make_game.h"

namespace {

constexpr int shop_scene = 42;

void shop_frames(benchmark::State& state, const pb_host::GameOptions& options) {
    std::string error;
    auto game = pb_host::make_game(options, &error);
    if (!game || !game->engine->load_now(shop_scene, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    game->prefs->set_int("Para", 120);
    game->engine->frame(1.0f / 60);
    for (auto _ : state) game->engine->frame(1.0f / 60);
}

void BM_ShopFrame(benchmark::State& state) { shop_frames(state, {}); }
BENCHMARK(BM_ShopFrame)->Unit(benchmark::kMicrosecond);

void BM_ShopFrameStoreOnDisk(benchmark::State& state) {
    char pattern[] = "/tmp/pb-shop-bench-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    if (!dir) {
        state.SkipWithError("no temporary directory");
        return;
    }
    {
        pb_host::GameOptions options;
        options.data_dir = dir;
        shop_frames(state, options);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ShopFrameStoreOnDisk)->Unit(benchmark::kMicrosecond);

void BM_LoadShop(benchmark::State& state) {
    auto game = pb_host::make_game({});
    std::string error;
    for (auto _ : state) {
        if (!game->engine->load_now(shop_scene, &error)) state.SkipWithError(error.c_str());
        game->engine->frame(0.0f);
    }
}
BENCHMARK(BM_LoadShop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
