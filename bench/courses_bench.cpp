// The courses: one frame of the heaviest level (its update plus its physics step), loading each of
// the thirty levels, copying a level's world for a check's run, and the naive sweep of a level.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "game/goal/level_catalogue.h"
#include "host/courses/course_naive.h"
#include "host/courses/course_run.h"
#include "host/make_game.h"
#include "platform/log.h"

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

std::unique_ptr<pb_courses::CourseScene> course_of(int scene) {
    const auto* level = pb_game::level_at(scene);
    char file[96];
    std::snprintf(file, sizeof file, "%02d_%s.json", scene, level->role.c_str());
    std::string error;
    auto course = pb_courses::CourseScene::from_file(pb_host::scenes_dir() / file, &error);
    if (!course) throw std::runtime_error(error);
    return course;
}

// A fresh world of a level copied from its pattern, as every run of the course checks starts.
void BM_CopyLevel(benchmark::State& state) {
    const auto course = course_of(heaviest_level());
    for (auto _ : state) {
        pb_courses::CourseRun run(*course);
        benchmark::DoNotOptimize(run.frames());
    }
    state.SetLabel(std::to_string(course->pattern().object_count()) + " objects");
}
BENCHMARK(BM_CopyLevel)->Unit(benchmark::kMicrosecond);

// The naive sweep of one level on two threads: the 4587 strategies in the runs they share.
void BM_NaiveSweep(benchmark::State& state) {
    pb::set_log_sink([](const std::string&) {});
    const auto course = course_of(static_cast<int>(state.range(0)));
    int runs = 0;
    for (auto _ : state) runs = pb_courses::sweep_naive(*course, 2).runs;
    state.SetLabel(std::to_string(runs) + " runs");
    pb::reset_log_sink();
}
BENCHMARK(BM_NaiveSweep)->Unit(benchmark::kMillisecond)->Arg(4)->Arg(41)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
