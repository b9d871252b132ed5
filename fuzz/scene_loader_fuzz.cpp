// Feeds arbitrary bytes to the scene loader as a scene file: it must answer with a scene or one line
// of error, within the fuzzer's time and memory limits, and with no sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/make_game.h"
#include "base/json_file.h"
#include "engine/scene_loader.h"
#include "platform/log.h"

namespace {

struct Loader {
    std::unique_ptr<pb_host::Game> game = pb_host::make_game({});
    pb_engine::SceneLoader loader{*game->engine, pb_host::scenes_dir()};  // prefabs of the shipped scenes
    Loader() { pb::set_log_sink([](const std::string&) {}); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Loader fixture;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto doc = pb_base::parse_json(text, pb_base::JsonLimits{}, &error);
    if (!doc) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    auto scene = fixture.loader.load_json(std::move(*doc), "fuzz.json", &error);
    if (!scene && (error.rfind("fuzz.json: ", 0) != 0 || error.find('\n') != std::string::npos)) std::abort();
    return 0;
}
