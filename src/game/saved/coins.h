// The one rule for every change of the coin balance: read the stored balance at that moment, add
// the signed amount, write the sum back. A screen's own copy of the balance is for display only.
#pragma once

#include <cstdint>

#include "platform/prefs.h"

namespace pb_game {

// Returns the new balance. The sum saturates at the limits of a 32-bit balance instead of wrapping.
std::int32_t change_coins(pb::PrefStore& prefs, std::int32_t amount);

}  // namespace pb_game
