#include "game/registers.h"

namespace pb_game {

void register_shop(pb::Registry&) {}

void reset_shop_statics() {}

}  // namespace pb_game
