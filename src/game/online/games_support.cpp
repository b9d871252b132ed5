#include "game/online/games.h"

namespace pb_game {
bool signed_in() { return oyun_servisi::platform && oyun_servisi::platform->is_signed_in(); }
}  // namespace pb_game
