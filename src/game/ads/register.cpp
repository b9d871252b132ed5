#include "game/registers.h"

namespace pb_game {

void register_ads(pb::Registry&) {}

void reset_ads_statics() {}

}  // namespace pb_game
