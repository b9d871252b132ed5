/*
 * Gathers the registration and the static reset of the game's parts into one call each. The two
 * lists name the same nine parts, so a new part needs a line in both.
 */
#include "game/game.h"

#include "game/registers.h"

namespace pb_game {

void register_all(pb::Registry& registry) {
    register_run(registry);
    register_hazards(registry);
    register_failure(registry);
    register_goal(registry);
    register_progress(registry);
    register_shop(registry);
    register_ads(registry);
    register_online(registry);
    register_daily(registry);
}

void reset_statics_for_tests() {
    reset_run_statics();
    reset_hazards_statics();
    reset_failure_statics();
    reset_goal_statics();
    reset_progress_statics();
    reset_shop_statics();
    reset_ads_statics();
    reset_online_statics();
    reset_daily_statics();
}

}  // namespace pb_game
