#include "game/goal/goal_handlers.h"

namespace pb_game {

void register_goal_handlers(pb::Registry& registry) {
    gol_ses::register_type(registry);
    gol_ses_lvl2::register_type(registry);
    gol_ses_lvl3::register_type(registry);
    gol_ses_lvl4::register_type(registry);
    gol_ses_lvl5::register_type(registry);
    gol_ses_lvl6::register_type(registry);
    gol_ses_lig1_lvl1::register_type(registry);
    gol_lig1_lvl2::register_type(registry);
    gol_lig1_lvl3::register_type(registry);
    gol_lig1_lvl4::register_type(registry);
    gol_lig1_lvl5::register_type(registry);
    gol_lig1_lvl6::register_type(registry);
    gol_szn1_lvl1::register_type(registry);
    gol_szn1_lvl2::register_type(registry);
    gol_szn1_lvl3::register_type(registry);
    gol_szn1_lvl4::register_type(registry);
    gol_szn1_lvl5::register_type(registry);
    gol_szn1_lvl6::register_type(registry);
    gol_szn2_lvl1::register_type(registry);
    gol_szn2_lvl2::register_type(registry);
    gol_szn2_lvl3::register_type(registry);
    gol_szn2_lvl4::register_type(registry);
    gol_szn2_lvl5::register_type(registry);
    gol_szn2_lvl6::register_type(registry);
    gol_szn3_lvl1::register_type(registry);
    gol_szn3_lvl2::register_type(registry);
    gol_szn3_lvl3::register_type(registry);
    gol_szn3_lvl4::register_type(registry);
    gol_szn3_lvl5::register_type(registry);
    gol_szn3_lvl6::register_type(registry);
}

}  // namespace pb_game
