// The scene loader on shipped and on hostile files: its cost follows the file, not the nesting. Then
// the script and catalogue readers at their caps. Each case writes its file once into a temporary
// folder and reads it from there.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/make_game.h"
#include "engine/catalogue.h"
#include "engine/scene_loader.h"
#include "host/script.h"

namespace {

namespace fs = std::filesystem;

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// `depth` levels of children, each level `width` objects wide, only the first of them going deeper.
std::string nested(int depth, int width) {
    std::string out = R"({"objects": [)";
    for (int d = 0; d < depth; ++d) {
        out += R"({"name": "d)" + std::to_string(d) + R"(", "position": [1, 2, 3], "children": [)";
        for (int w = 1; w < width; ++w) out += R"({"name": "w)" + std::to_string(d) + "_" + std::to_string(w) + R"("}, )";
    }
    out += R"({"name": "leaf"})";
    return out + repeat("]}", depth) + "]}";
}

struct BenchDir {
    fs::path path = fs::temp_directory_path() / ("pb-loader-bench-" + std::to_string(::getpid()));
    BenchDir() { fs::create_directories(path); }
    ~BenchDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

fs::path write_scene(const std::string& name, const std::string& text) {
    static const BenchDir dir;
    const fs::path file = dir.path / name;
    std::ofstream(file) << text;
    return file;
}

void load_file(benchmark::State& state, const fs::path& file, bool expect_ok) {
    auto game = pb_host::make_game({});
    pb_engine::SceneLoader loader(*game->engine, file.parent_path());
    std::string error;
    for (auto _ : state) {
        auto scene = loader.load(file, &error);
        if (static_cast<bool>(scene) != expect_ok) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(scene);
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
}

void BM_LoadLevel3(benchmark::State& state) {
    auto game = pb_host::make_game({});
    load_file(state, game->engine->catalogue().at(3), true);
}
BENCHMARK(BM_LoadLevel3)->Unit(benchmark::kMicrosecond);

// The shipped scene that expands to the most objects: the loader's heaviest real work.
void BM_LoadHeaviestScene(benchmark::State& state) {
    auto game = pb_host::make_game({});
    pb_engine::SceneLoader loader(*game->engine, game->engine->scene_dir());
    fs::path heaviest;
    std::size_t most = 0;
    for (const auto& [index, file] : game->engine->catalogue()) {
        std::string error;
        if (const auto scene = loader.load(file, &error); scene && scene->objects.size() > most) {
            most = scene->objects.size();
            heaviest = file;
        }
    }
    state.SetLabel(heaviest.filename().string());
    load_file(state, heaviest, true);
    state.counters["objects"] = static_cast<double>(most);
}
BENCHMARK(BM_LoadHeaviestScene)->Unit(benchmark::kMicrosecond);

// 30 levels of children within the nesting limit, 52 KB wide.
void BM_LoadNestedChildren52KB(benchmark::State& state) {
    load_file(state, write_scene("nested.json", nested(30, 86)), true);
}
BENCHMARK(BM_LoadNestedChildren52KB)->Unit(benchmark::kMicrosecond);

// Refused at the nesting limit: 950 levels of children, 52 KB.
void BM_RefuseDeepChildren52KB(benchmark::State& state) {
    load_file(state, write_scene("deep.json", nested(950, 1)), false);
}
BENCHMARK(BM_RefuseDeepChildren52KB)->Unit(benchmark::kMicrosecond);

// Refused at the nesting limit: a million nested arrays, 2 MB.
void BM_RefuseDeepArrays2MB(benchmark::State& state) {
    load_file(state, write_scene("arrays.json", R"({"objects": [{"name": "a", "tag": )" + repeat("[", 1000000) +
                                                    repeat("]", 1000000) + "}]}"),
              false);
}
BENCHMARK(BM_RefuseDeepArrays2MB)->Unit(benchmark::kMillisecond);

// ---- scripts and catalogues at their caps ---------------------------------------------------------

// The slowest script refusal: every line read before the one past the cap, within the size cap.
void BM_RefuseScriptOfTooManyLines(benchmark::State& state) {
    std::string text;
    for (int i = 0; i <= pb_host::Script::max_lines; ++i) text += "0.000 keydown Left\n";
    const fs::path file = write_scene("long_script.txt", text);
    std::string error;
    for (auto _ : state) {
        auto script = pb_host::Script::parse_file(file.string(), &error);
        if (script) state.SkipWithError("a script past the cap was taken");
        benchmark::DoNotOptimize(script);
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK(BM_RefuseScriptOfTooManyLines)->Unit(benchmark::kMillisecond);

// The largest script taken: one line fewer.
void BM_ReadLongestScript(benchmark::State& state) {
    std::string text;
    for (int i = 1; i < pb_host::Script::max_lines; ++i) text += "0.000 keydown Left\n";
    const fs::path file = write_scene("longest_script.txt", text);
    std::string error;
    for (auto _ : state) {
        auto script = pb_host::Script::parse_file(file.string(), &error);
        if (!script) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(script);
    }
}
BENCHMARK(BM_ReadLongestScript)->Unit(benchmark::kMillisecond);

// Past the size cap: refused by its size before a byte is read (a sparse 1 GiB file).
void BM_RefuseScriptOf1GiB(benchmark::State& state) {
    const fs::path file = write_scene("huge_script.txt", "0 end\n");
    fs::resize_file(file, std::size_t{1} << 30);
    std::string error;
    for (auto _ : state) benchmark::DoNotOptimize(pb_host::Script::parse_file(file.string(), &error));
}
BENCHMARK(BM_RefuseScriptOf1GiB)->Unit(benchmark::kMicrosecond);

// A catalogue whose one translation is 50 MB: the entry is left out, the rest read, in one pass.
void BM_CatalogueWithA50MBTranslation(benchmark::State& state) {
    const fs::path file = write_scene("huge.po", "msgid \"Oyna\"\nmsgstr \"" + repeat("Play ", 10000000) +
                                                     "\"\nmsgid \"Geri\"\nmsgstr \"Back\"\n");
    for (auto _ : state) {
        std::vector<std::string> problems;
        std::string why;
        auto catalogue = pb_engine::Catalogue::read_file(file, &problems, &why);
        if (!catalogue || problems.size() != 1 || catalogue->translate("Geri") != "Back") state.SkipWithError("not as meant");
        benchmark::DoNotOptimize(catalogue);
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK(BM_CatalogueWithA50MBTranslation)->Unit(benchmark::kMillisecond);

// The largest catalogue taken whole: 1 MiB of text in entries of 4 KiB.
void BM_ReadLargestCatalogue(benchmark::State& state) {
    std::string text;
    const std::string piece(pb_engine::Catalogue::max_text - 16, 't');
    for (std::size_t total = 0, n = 0; total + 2 * piece.size() + 16 < pb_engine::Catalogue::max_total; ++n) {
        text += "msgid \"" + std::to_string(n) + piece + "\"\nmsgstr \"" + piece + "\"\n";
        total += 2 * piece.size() + std::to_string(n).size();
    }
    const fs::path file = write_scene("largest.po", text);
    for (auto _ : state) {
        std::vector<std::string> problems;
        std::string why;
        auto catalogue = pb_engine::Catalogue::read_file(file, &problems, &why);
        if (!catalogue || !problems.empty()) state.SkipWithError("not taken whole");
        benchmark::DoNotOptimize(catalogue);
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK(BM_ReadLargestCatalogue)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
