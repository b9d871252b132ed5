#include "game/registers.h"

namespace pb_game {

void register_goal(pb::Registry&) {}

void reset_goal_statics() {}

}  // namespace pb_game
