/*
 * Connects the daily panel to the game-wide type registration and static reset.
 */
#include "game/daily/daily_panel.h"
#include "game/registers.h"

namespace pb_game {

void register_daily(pb::Registry& registry) { gunluk_parkur::register_type(registry); }

void reset_daily_statics() { gunluk_parkur::acik_baslasin = false; }

}  // namespace pb_game
