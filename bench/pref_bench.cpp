// Preference reads happen every frame, writes at checkpoints and menu changes; a level's records are
// written after its goal.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/pref_store.h"
#include "game/saved/records.h"
#include "platform/log.h"

namespace {

namespace fs = std::filesystem;

class BenchDir {
public:
    BenchDir() {
        std::string pattern = (fs::temp_directory_path() / "pb-prefs-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~BenchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;
    [[nodiscard]] const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A store about the size the game keeps: a few hundred keys.
std::unique_ptr<pb_engine::SqlitePrefStore> filled_store(const fs::path& dir) {
    auto store = pb_engine::SqlitePrefStore::open(dir, nullptr);
    for (int i = 0; i < 300; ++i) store->set_int("level_" + std::to_string(i) + "_best_seçimi", i);
    return store;
}

void BM_PrefRead(benchmark::State& state) {
    BenchDir dir;
    auto owned = filled_store(dir.path());
    const pb::PrefStore& store = *owned;  // as the game sees it
    std::string_view key = "level_137_best_seçimi";
    for (auto _ : state) {
        benchmark::DoNotOptimize(key);
        benchmark::DoNotOptimize(store.get_int(key));
    }
}
BENCHMARK(BM_PrefRead)->Repetitions(9)->ReportAggregatesOnly(true);

// Each write is one committed transaction: the time is mostly the sync to disk, so real time.
void BM_PrefWrite(benchmark::State& state) {
    BenchDir dir;
    auto owned = filled_store(dir.path());
    pb::PrefStore& store = *owned;
    std::int32_t value = 0;
    for (auto _ : state) {
        store.set_int("level_137_best_seçimi", ++value);
        benchmark::DoNotOptimize(value);
    }
    if (!owned->all_saved()) state.SkipWithError("a write did not reach the disk");
}
BENCHMARK(BM_PrefWrite)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// Opening checks the whole file (integrity, every row's check) before the game reads a value.
void BM_PrefOpen(benchmark::State& state) {
    BenchDir dir;
    filled_store(dir.path()).reset();
    for (auto _ : state) {
        auto store = pb_engine::SqlitePrefStore::open(dir.path(), nullptr);
        benchmark::DoNotOptimize(store);
    }
}
BENCHMARK(BM_PrefOpen)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// A level's records after a goal: a first goal (or a run better in all three) writes three keys, a
// run that betters nothing reads them and writes none. Written right after the completion, when the
// game stands frozen on its results panel.
void BM_RecordsNewBest(benchmark::State& state) {
    BenchDir dir;
    auto owned = filled_store(dir.path());
    pb::PrefStore& store = *owned;
    double seconds = 1e6;
    int run = 0;
    for (auto _ : state) {
        seconds -= 0.01;
        const auto better = pb_game::records::note_run(store, 22, false, {seconds, static_cast<float>(++run % 1000), 1 + run % 3});
        benchmark::DoNotOptimize(better);
        state.PauseTiming();
        store.set_int(pb_game::records::stars_key(22, false), 0);  // so the next run betters all three again
        store.set_int(pb_game::records::health_key(22, false), 0);
        state.ResumeTiming();
    }
    if (!owned->all_saved()) state.SkipWithError("a write did not reach the disk");
}
BENCHMARK(BM_RecordsNewBest)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_RecordsNoBetter(benchmark::State& state) {
    BenchDir dir;
    auto owned = filled_store(dir.path());
    pb::PrefStore& store = *owned;
    pb_game::records::note_run(store, 22, false, {10.0, 100, 3});
    for (auto _ : state) benchmark::DoNotOptimize(pb_game::records::note_run(store, 22, false, {12.0, 50, 2}));
}
BENCHMARK(BM_RecordsNoBetter)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
