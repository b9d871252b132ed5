// The headless runner's one-line verdict tells apart every way a level ends: the shipped scripts of
// level 1 each end one way, and the watch names it.
#include <gtest/gtest.h>

#include <string>

#include "host/make_game.h"
#include "host/run_verdict.h"
#include "host/script.h"

namespace {

// The runner's loop on level 1 with `script`, for at most `seconds` of real time.
std::string verdict_of(const std::string& script, double seconds, int coins = 0) {
    auto game = pb_host::make_game({});
    if (coins) game->prefs->set_int("Para", coins);
    std::string error;
    if (!game->engine->load_now(3, &error)) return "load failed: " + error;
    auto parsed = pb_host::Script::parse_file(std::string(PB_SOURCE_ASSETS) + "/scripts/" + script, &error);
    if (!parsed) return "bad script: " + error;
    pb_host::ScriptPlayer player(std::move(*parsed));
    pb_host::RunWatch watch;
    constexpr double dt = 1.0 / 60.0;
    for (int f = 0; f * dt < seconds; ++f) {
        if (!player.apply(*game->engine, f * dt)) break;
        pb_host::pump_services(*game);
        if (game->services->ads().fullscreen_up()) game->services->ads().close_fullscreen(true);
        game->engine->frame(static_cast<float>(dt));
        watch.after_frame(*game->engine);
    }
    return watch.verdict(*game->engine, 3);
}

TEST(RunVerdictTest, EachWayALevelEndsHasItsOwnVerdict) {
    struct Row {
        const char* script;
        double seconds;
        const char* verdict;
    };
    const Row rows[] = {
        {"level03_complete.txt", 40, "reached the goal"},
        {"level03_fall.txt", 40, "fell off the course"},
        {"level03_out_of_health.txt", 40, "ran out of health"},
        {"level03_saved.txt", 40, "the goalkeeper saved the shot"},
        {"level03_timeout.txt", 40, "ran out of time"},
        {"level03_complete.txt", 2, "still running when the run ended"},
    };
    for (const Row& row : rows) EXPECT_EQ(verdict_of(row.script, row.seconds), row.verdict) << row.script;
}

}  // namespace
