// What both executables share: finding the assets, building the registry, the store and the world.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "platform/registry.h"

namespace pb_app {

// $PITCHBURST_ASSETS, else the assets folder of the source tree this binary was built from.
[[nodiscard]] std::filesystem::path assets_dir();
[[nodiscard]] std::filesystem::path scenes_dir();

struct GameOptions {
    std::optional<std::filesystem::path> data_dir;  // none: saved state in memory only
};

struct Game {
    pb::Registry registry;
    std::unique_ptr<pb::PrefStore> prefs;
    std::unique_ptr<pb_engine::Engine> engine;
    std::string notice;  // set when the saved state needed attention at start
};

[[nodiscard]] std::unique_ptr<Game> make_game(const GameOptions& options);

// The scene that opens at launch: scene 0 when there is one, else the sample course.
[[nodiscard]] int first_scene(const pb_engine::Engine& engine);
inline constexpr int sample_course_index = 99;

}  // namespace pb_app
