// The game's behaviour classes, registered under the names the scenes use.
#pragma once

#include "platform/registry.h"

namespace pb_game {

void register_all(pb::Registry& registry);

// The class-level statics (unlock flags, the keeper speed, banner and client holders, the music
// instance) are shared by everything that runs on one thread, which is the whole game: the window
// and the runner play on one thread. They are per thread so that other worlds played at the same
// time on other threads (the course checks) neither see nor change the game's.
//
// Resets every class-level static of this thread, for tests and tools that run several scenes in
// one thread.
void reset_statics_for_tests();

}  // namespace pb_game
