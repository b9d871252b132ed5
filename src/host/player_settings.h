// The player's settings and the text catalogues, as both programs set them up.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "host/make_game.h"
#include "host/desktop_paths.h"

namespace pb_host {

// Reads the catalogues of assets/lang and the settings file of `data_dir` (in memory when there
// is none) into `game`, takes the language of the locale in `env`, and hands the settings to the
// engine. A damaged settings file becomes one notice.
void attach_settings(Game& game, const std::optional<std::filesystem::path>& data_dir, const Env& env);

// Empty when `code` has a catalogue, else the refusal, naming the languages there are.
[[nodiscard]] std::string check_language(const Game& game, const std::string& code);

// The catalogue of the language in effect.
[[nodiscard]] const pb_engine::Catalogue* current_catalogue(const Game& game);

}  // namespace pb_host
