#include "game/goal/goal_handlers.h"
#include "game/registers.h"

namespace pb_game {

void register_goal(pb::Registry& registry) { register_goal_handlers(registry); }

// The handlers keep no class-level state: the flags they set belong to the select screens.
void reset_goal_statics() {}

}  // namespace pb_game
