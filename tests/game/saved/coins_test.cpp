/*
 * Checks that a coin change is applied to the balance in the preference store, is clamped to the
 * 32-bit range, and returns the same value it stores.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/memory_prefs.h"
#include "game/saved/coins.h"

namespace {

TEST(Coins, EveryChangeAddsToTheStoredBalanceAndSaturatesAtTheLimits) {
    constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t min = std::numeric_limits<std::int32_t>::min();
    struct Case {
        bool present;
        std::int32_t stored, amount, expected;
    };
    // A missing key counts as 0, so adding 5 gives 5. Adding 15 to max - 5 would pass the limit by
    // 10, so max is expected.
    const Case cases[] = {
        {false, 0, 5, 5},          {true, 20, -15, 5},        {true, 15, -15, 0},
        {true, max - 5, 15, max},  {true, max, 500, max},     {true, min + 5, -15, min},
    };
    for (const Case& c : cases) {
        pb_engine::MemoryPrefStore prefs;
        if (c.present) prefs.set_int("Para", c.stored);
        EXPECT_EQ(pb_game::change_coins(prefs, c.amount), c.expected);
        EXPECT_EQ(prefs.get_int("Para"), c.expected);
    }
}

TEST(Coins, AScreensOwnCopyNeverUndoesAnotherChange) {
    pb_engine::MemoryPrefStore prefs;
    prefs.set_int("Para", 30);
    const std::int32_t shown_by_one_screen = prefs.get_int("Para");
    pb_game::change_coins(prefs, -15);  // a continue
    // The store holds 30 - 15 = 15 by now, so the reward gives 20; counting from the screen's copy
    // would give 35.
    EXPECT_EQ(pb_game::change_coins(prefs, 5), 20);  // the reward counts from the stored balance
    EXPECT_EQ(shown_by_one_screen, 30);
}

}  // namespace
