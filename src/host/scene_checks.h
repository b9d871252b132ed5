// Every scene file checked as the loader checks it, and then by the game's own rules for scenes.
#pragma once

#include <filesystem>
#include <string>

#include "engine/engine.h"

namespace pb_host {

// The ball catalogue is the shop prefab of the folder (prefabs/ball_shop.json); a folder without one
// may hold no ball lists. Returns false at the first error.
bool check_all_scenes(pb_engine::Engine& engine, const std::filesystem::path& dir, std::string* first_error);

}  // namespace pb_host
