// The game's behaviour classes, registered under the names the scenes use.
#pragma once

#include "platform/registry.h"

namespace pb_game {

void register_all(pb::Registry& registry);

// Resets every class-level static of the game (unlock flags, shared speeds, holders), for tests
// that run several scenes in one process.
void reset_statics_for_tests();

}  // namespace pb_game
