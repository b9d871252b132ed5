// The courses: one frame of the heaviest level (its update plus its physics step) and loading each
// of the thirty levels.
#include <benchmark/benchmark.h>

#include "host/make_game.h"
#include "game/goal/level_catalogue.h"

namespace {

std::unique_ptr<pb_host::Game> started(int scene) {
    auto game = pb_host::make_game({});
    std::string error;
    if (!game->engine->load_now(scene, &error)) throw std::runtime_error(error);
    game->engine->frame(0.02f);
    if (auto* b = game->engine->find("ForwardButton")) game->engine->press(*b);
    return game;
}

// The level with the most objects: every one of them is stepped, collided and looked up each frame.
int heaviest_level() {
    int best = 3;
    std::size_t most = 0;
    for (const auto& level : pb_game::level_catalogue()) {
        auto game = started(level.build_index);
        if (game->engine->objects().size() > most) {
            most = game->engine->objects().size();
            best = level.build_index;
        }
    }
    return best;
}

// 0.02 s frames: one frame update and exactly one physics step each, the runner steering forward
// through the hazards; the course starts again before the run reaches the goal.
void BM_HeaviestLevelFrame(benchmark::State& state) {
    const int scene = heaviest_level();
    auto game = started(scene);
    int frames = 0;
    for (auto _ : state) {
        game->engine->frame(0.02f);
        if (++frames == 600) {
            state.PauseTiming();
            game = started(scene);
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.SetLabel("scene " + std::to_string(scene) + ", " + std::to_string(game->engine->objects().size()) + " objects");
}
BENCHMARK(BM_HeaviestLevelFrame)->Unit(benchmark::kMicrosecond);

// Reading, expanding, building and starting a level scene.
void BM_LoadLevel(benchmark::State& state) {
    const int scene = static_cast<int>(state.range(0));
    auto game = pb_host::make_game({});
    std::string error;
    for (auto _ : state) {
        if (!game->engine->load_now(scene, &error)) state.SkipWithError(error.c_str());
        game->engine->frame(0.0f);
    }
}
BENCHMARK(BM_LoadLevel)->Unit(benchmark::kMillisecond)->Apply([](benchmark::internal::Benchmark* b) {
    for (const auto& level : pb_game::level_catalogue()) b->Arg(level.build_index);
});

}  // namespace

BENCHMARK_MAIN();
