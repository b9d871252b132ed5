// Engine costs: one frame of a course, loading a course, scheduling a delayed call.
#include <benchmark/benchmark.h>

#include "host/make_game.h"

namespace {

std::unique_ptr<pb_host::Game> loaded(int scene) {
    auto game = pb_host::make_game({});
    std::string error;
    if (!game->engine->load_now(scene, &error)) throw std::runtime_error(error);
    game->engine->frame(0.02f);
    return game;
}

// A frame at 50 fps: one frame update plus exactly one physics step, with the runner steering.
void frame_of(benchmark::State& state, int scene) {
    auto game = loaded(scene);
    int frames = 0;
    auto steer = [&] {
        if (auto* b = game->engine->find("ForwardButton")) game->engine->press(*b);
    };
    steer();
    for (auto _ : state) {
        game->engine->frame(0.02f);
        if (++frames == 200) {  // start the course again before the run ends
            state.PauseTiming();
            game = loaded(scene);
            steer();
            frames = 0;
            state.ResumeTiming();
        }
    }
}

void BM_SampleCourseFrame(benchmark::State& state) { frame_of(state, pb_host::sample_course_index); }
BENCHMARK(BM_SampleCourseFrame)->Unit(benchmark::kMicrosecond);

void BM_LevelFrame(benchmark::State& state) { frame_of(state, 3); }
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond);

// The grand final: the longest course with the most hazards.
void BM_HeaviestLevelFrame(benchmark::State& state) { frame_of(state, 41); }
BENCHMARK(BM_HeaviestLevelFrame)->Unit(benchmark::kMicrosecond);

void load_of(benchmark::State& state, int scene) {
    auto game = pb_host::make_game({});
    std::string error;
    for (auto _ : state) {
        if (!game->engine->load_now(scene, &error)) state.SkipWithError(error.c_str());
        game->engine->frame(0.0f);  // creation and start of the new scene belong to loading
    }
}

void BM_LoadSampleCourse(benchmark::State& state) { load_of(state, pb_host::sample_course_index); }
BENCHMARK(BM_LoadSampleCourse)->Unit(benchmark::kMillisecond);

void BM_LoadLevel(benchmark::State& state) { load_of(state, 3); }
BENCHMARK(BM_LoadLevel)->Unit(benchmark::kMillisecond);

struct Caller : pb::Behaviour {
    int calls = 0;
    void tick() { ++calls; }
    void schedule() { invoke(&Caller::tick, 1.0); }
};

void BM_ScheduleDelayedCall(benchmark::State& state) {
    auto game = pb_host::make_game({});
    auto& obj = game->engine->create("Caller");
    auto& caller = static_cast<Caller&>(obj.add_behaviour(std::make_unique<Caller>(), "Caller"));
    int n = 0;
    for (auto _ : state) {
        caller.schedule();
        if (++n == 1000) {  // keep the queue at a level's size
            state.PauseTiming();
            game->engine->scheduler().clear();
            n = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_ScheduleDelayedCall);

}  // namespace

BENCHMARK_MAIN();
