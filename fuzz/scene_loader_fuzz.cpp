// Feeds arbitrary bytes to the scene loader as a scene file: it must answer with a scene or one line
// of error, within the fuzzer's time and memory limits, and with no sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/make_game.h"
#include "engine/scene_loader.h"
#include "platform/log.h"

namespace {

struct Loader {
    std::unique_ptr<pb_host::Game> game = pb_host::make_game({});
    pb_engine::SceneLoader loader{*game->engine, pb_host::scenes_dir()};  // prefabs of the shipped scenes
    // The loader logs only when a case has no words of its own: that is a finding.
    Loader() {
        pb::set_log_sink([](const std::string& line) {
            if (line.rfind("Scene loader: ", 0) == 0) std::abort();
        });
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Loader fixture;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view label = "fuzz.json: ";
    std::string error;
    auto scene = fixture.loader.load_text(text, "fuzz.json", &error);
    // Refused: one line that names the input and says why.
    if (!scene && (error.rfind(label, 0) != 0 || error.size() == label.size() || error.find('\n') != std::string::npos))
        std::abort();
    return 0;
}
