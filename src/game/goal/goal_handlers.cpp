/*
 * Registers a handler type per goal table row; the row's keeper rule decides whether kaleci is an
 * animator or an object.
 */
#include "game/goal/goal_handlers.h"

namespace pb_game {

void register_goal_handlers(pb::Registry& registry) {
    for (const goal_rules& row : goal_table()) {
        if (row.keeper == keeper_stop::animator) table_goal_handler<pb::Animator*>::register_type(registry, row);
        else table_goal_handler<pb::GameObject*>::register_type(registry, row);
    }
}

}  // namespace pb_game
