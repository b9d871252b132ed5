#include "game/registers.h"

namespace pb_game {

void register_online(pb::Registry&) {}

void reset_online_statics() {}

}  // namespace pb_game
