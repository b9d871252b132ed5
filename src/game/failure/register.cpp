#include "game/registers.h"

namespace pb_game {

void register_failure(pb::Registry&) {}

void reset_failure_statics() {}

}  // namespace pb_game
