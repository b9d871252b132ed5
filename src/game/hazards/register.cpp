#include "game/registers.h"

namespace pb_game {

void register_hazards(pb::Registry&) {}

void reset_hazards_statics() {}

}  // namespace pb_game
