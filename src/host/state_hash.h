// One number for where a run ended: every object's transform (in scene order) and every saved
// value. Two runs that end alike give the same hash; a change that moves any object by any amount,
// or changes a saved value, gives another. Printed by `pitchburst-sim --state-hash`.
#pragma once

#include <cstdint>
#include <string>

#include "host/make_game.h"

namespace pb_host {

[[nodiscard]] std::uint64_t state_hash(const Game& game);
// Sixteen hex digits.
[[nodiscard]] std::string state_hash_text(std::uint64_t hash);

}  // namespace pb_host
