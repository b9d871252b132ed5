/*
 * Changes the stored coin balance and returns the value written.
 */
#include "game/saved/coins.h"

#include <limits>

#include "game/saved/keys.h"

namespace pb_game {

std::int32_t change_coins(pb::PrefStore& prefs, std::int32_t amount) {
    // Added in 64 bits so the clamp sees the true sum: 2147483647 + 1 is stored as 2147483647.
    const std::int64_t sum = static_cast<std::int64_t>(prefs.get_int(keys::coins)) + amount;
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    const auto balance = static_cast<std::int32_t>(sum < lo ? lo : sum > hi ? hi : sum);
    prefs.set_int(keys::coins, balance);
    return balance;
}

}  // namespace pb_game
