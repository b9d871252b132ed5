// The game a window plays: made, told the command line's overrides and its first scene loaded.
// The desktop does this on a thread while the window opens; the page does it before its first frame.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/game_options.h"
#include "host/exit_status.h"
#include "host/make_game.h"
#include "host/script.h"

namespace pb_app {

struct LoadedGame {
    std::unique_ptr<pb_host::Game> game;
    std::string error;
    int status = pb_host::exit_failed;  // when there is no game
};

[[nodiscard]] LoadedGame load_game(const pb_host::GameOptions& game_options, const Options& options,
                                   const std::optional<pb_host::Script>& replay);

}  // namespace pb_app
