#include "game/goal/goal_handlers.h"
#include "game/goal/level_intro.h"
#include "game/goal/results_panel.h"
#include "game/registers.h"

namespace pb_game {

void register_goal(pb::Registry& registry) {
    register_goal_handlers(registry);
    sonuc_paneli::register_type(registry);
    bolum_tanitimi::register_type(registry);
}

// The handlers keep no class-level state (the flags they set belong to the select screens); the
// results panel keeps the last results shown.
void reset_goal_statics() { sonuc_paneli::son = {}; }

}  // namespace pb_game
