// The game's leaderboard and achievements as registered with the games service, so its own
// screens show them by name and list the achievements not yet begun.
#pragma once

#include "services/local_games.h"

namespace pb_host {

void register_games_catalogue(pb_services::LocalGamesService& games);

}  // namespace pb_host
