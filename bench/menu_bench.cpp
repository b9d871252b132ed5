// Menu costs: loading the main menu and the level selects (creation and start included), and one
// frame of a select screen with its every-frame unlock checks.
#include <benchmark/benchmark.h>

#include "host/make_game.h"

namespace {

// One game for the process, as in the game itself: the games-service client it signs in with is a
// process-wide static that must not outlive its game.
pb_host::Game& the_game() {
    static const std::unique_ptr<pb_host::Game> game = pb_host::make_game({});
    return *game;
}

void load_of(benchmark::State& state, int scene) {
    pb_host::Game& game = the_game();
    std::string error;
    for (auto _ : state) {
        if (!game.engine->load_now(scene, &error)) state.SkipWithError(error.c_str());
        game.engine->frame(0.0f);  // creation and start of the new scene belong to loading
        pb_host::pump_services(game);
    }
}

void BM_LoadMainMenu(benchmark::State& state) { load_of(state, 0); }
BENCHMARK(BM_LoadMainMenu)->Unit(benchmark::kMillisecond);

void BM_LoadAmateurSelect(benchmark::State& state) { load_of(state, 2); }
BENCHMARK(BM_LoadAmateurSelect)->Unit(benchmark::kMillisecond);

void BM_LoadSeasonOneSelect(benchmark::State& state) { load_of(state, 21); }
BENCHMARK(BM_LoadSeasonOneSelect)->Unit(benchmark::kMillisecond);

void frame_of(benchmark::State& state, int scene) {
    pb_host::Game& game = the_game();
    std::string error;
    if (!game.engine->load_now(scene, &error)) state.SkipWithError(error.c_str());
    game.engine->frame(0.02f);
    for (auto _ : state) {
        game.engine->frame(1.0f / 60.0f);
        pb_host::pump_services(game);
    }
}

void BM_AmateurSelectFrame(benchmark::State& state) { frame_of(state, 2); }
BENCHMARK(BM_AmateurSelectFrame)->Unit(benchmark::kMicrosecond);

void BM_LeagueOneSelectFrame(benchmark::State& state) { frame_of(state, 10); }
BENCHMARK(BM_LeagueOneSelectFrame)->Unit(benchmark::kMicrosecond);

// The main menu also asks for reachability every frame.
void BM_MainMenuFrame(benchmark::State& state) { frame_of(state, 0); }
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
