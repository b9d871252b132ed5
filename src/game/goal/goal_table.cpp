// The completion table: what each level's goal handler does differently from the common sequence.
#include <cstdlib>

#include "game/goal/goal_sequence.h"
#include "game/progress/select_screens.h"
#include "game/settings.h"
#include "platform/log.h"

namespace pb_game {

namespace {

using enum goal_step;
using enum keeper_stop;

using steps = std::vector<goal_step>;

// The common order, copied into each row that uses it. Paying has to come before showing, because
// show_balance prints para_miktar, which pay_reward has just updated. Freezing sets the time scale
// to 0 but does not interrupt the loop in `bitti`, so the steps after it still run. On a made
// course `run` skips set_flag and report_score, which leaves pay, show, freeze, celebration off,
// replay and banner.
const steps one_to_eight{pay_reward, show_balance, freeze, celebration_off, show_replay, set_flag, destroy_banner,
                         report_score};
// The same order without destroy_banner, so the sequence leaves the game banner alone. Levels 2
// and 4 of league 1 use it.
const steps one_to_eight_keeping_banner{pay_reward, show_balance, freeze,      celebration_off,
                                        show_replay, set_flag,    report_score};

// Joins two step lists. `first` is taken by value, so appending to it never alters a shared list
// such as one_to_eight. The argument order is the running order: then({unlock_achievement},
// one_to_eight) gives nine steps with the achievement first, while then(one_to_eight,
// {young_star_progress}) puts the progress report last.
steps then(steps first, const steps& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

// Negative because load_next_scene tests for `next_scene >= 0`, so 0 would count as a real scene.
// A row that changes scene needs both a number here and load_next_scene in its order; either one
// alone loads nothing.
constexpr int no_scene = -1;
// The handler tests the pointer, not the text: with null it neither creates an interstitial at
// start-up nor schedules `reklam` at the goal. An empty string would still count as a unit.
constexpr const char* no_advert = nullptr;
// The rows keep these pointers and do not copy the text, so the settings strings must live as long
// as the table.
const char* const unit_a = pb_settings::interstitial_unit_a;
const char* const unit_b = pb_settings::interstitial_unit_b;
// Season 3 alternates between the last two units: levels 2 and 4 take unit_c, levels 3 and 5 take
// unit_b.
const char* const unit_c = pb_settings::interstitial_unit_c;

// Amateur level 2's unit is a free choice; it takes the unit of its league neighbours.
const std::vector<goal_rules>& build_table() {
    // Built once, on the first call, and never changed, so a row's address stays good. Handlers
    // hold a reference to their row and the registry's factories capture one. The first call must
    // come after the step lists above are initialised, since the rows copy them. Row order matters
    // too: the level catalogue takes the row at level number minus one, so a row moved or inserted
    // shifts the handler of the levels after it.
    static const std::vector<goal_rules> table{
        // type, reward, score, flag, second flag, scene, advert unit, keeper, order of `bitti`,
        // achievements
        {"gol_ses", 5, 5, &amatör_lig_level::level2, nullptr, no_scene, no_advert, animator,
         // Signed out, the report is skipped and the freeze comes first.
         {report_score, freeze, celebration_off, show_replay, set_flag, pay_reward, show_balance}},
        {"gol_ses_lvl2", 10, 10, &amatör_lig_level::level3, nullptr, no_scene, unit_a, animator,
         then(one_to_eight, {young_star_progress})},
        {"gol_ses_lvl3", 10, 15, &amatör_lig_level::level4, nullptr, no_scene, unit_a, animator,
         {freeze, celebration_off, show_replay, set_flag, pay_reward, show_balance, report_score}},
        {"gol_ses_lvl4", 15, 20, &amatör_lig_level::level5, nullptr, no_scene, unit_a, animator, one_to_eight},
        {"gol_ses_lvl5", 20, 25, &amatör_lig_level::level6, nullptr, no_scene, unit_a, animator, one_to_eight},
        {"gol_ses_lvl6", 25, 30, &LEVELS::lig1, nullptr, 9, no_advert, animator,
         {unlock_achievement, pay_reward, show_balance, freeze, celebration_off, set_flag, load_next_scene,
          report_score, log_score_added},
         {{"achievementID1", GameServiceIds::achievement_amateur_player}}},

        {"gol_ses_lig1_lvl1", 15, 35, &Lig_1::level2, nullptr, no_scene, unit_a, shared_speed, one_to_eight},
        {"gol_lig1_lvl2", 15, 40, &Lig_1::level3, nullptr, no_scene, unit_a, shared_speed, one_to_eight_keeping_banner},
        {"gol_lig1_lvl3", 20, 45, &Lig_1::level4, nullptr, no_scene, unit_a, shared_speed, one_to_eight},
        {"gol_lig1_lvl4", 25, 50, &Lig_1::level5, nullptr, no_scene, unit_a, shared_speed, one_to_eight_keeping_banner},
        {"gol_lig1_lvl5", 25, 55, &Lig_1::level6, nullptr, no_scene, unit_a, shared_speed, one_to_eight},
        {"gol_lig1_lvl6", 35, 60, &LEVELS::pro_lig, nullptr, 17, no_advert, shared_speed,
         {unlock_achievement, pay_reward, show_balance, freeze, celebration_off, set_flag, load_next_scene,
          report_score},
         {{"achievementID2", GameServiceIds::achievement_young_star}}},

        {"gol_szn1_lvl1", 15, 65, &sezon1::level2, nullptr, no_scene, unit_a, shared_speed, one_to_eight},
        {"gol_szn1_lvl2", 20, 70, &sezon1::level3, nullptr, no_scene, unit_a, shared_speed, one_to_eight},
        {"gol_szn1_lvl3", 25, 75, &sezon1::level4, nullptr, no_scene, unit_a, shared_speed, one_to_eight},
        {"gol_szn1_lvl4", 25, 80, &sezon1::level5, nullptr, no_scene, unit_a, shared_speed, one_to_eight},
        {"gol_szn1_lvl5", 30, 85, &sezon1::level6, nullptr, no_scene, unit_a, shared_speed, one_to_eight},
        {"gol_szn1_lvl6", 40, 90, &pro_lig::sezon_2, nullptr, no_scene, unit_a, shared_speed,
         then({unlock_achievement}, one_to_eight), {{"achievementID3", GameServiceIds::achievement_professional_player}}},

        {"gol_szn2_lvl1", 20, 95, &sezon2::level2, nullptr, no_scene, unit_a, shared_speed, one_to_eight},
        {"gol_szn2_lvl2", 20, 100, &sezon2::level3, nullptr, no_scene, unit_a, shared_speed, one_to_eight},
        {"gol_szn2_lvl3", 25, 105, &sezon2::level4, nullptr, no_scene, unit_a, shared_speed, one_to_eight},
        {"gol_szn2_lvl4", 25, 110, &sezon2::level5, nullptr, no_scene, unit_a, shared_speed, one_to_eight},
        {"gol_szn2_lvl5", 30, 115, &sezon2::level6, nullptr, no_scene, unit_a, shared_speed, one_to_eight},
        {"gol_szn2_lvl6", 40, 120, &pro_lig::sezon_3, nullptr, no_scene, unit_a, shared_speed,
         then({unlock_achievement}, one_to_eight), {{"achievementID4", GameServiceIds::achievement_master_foot}}},

        {"gol_szn3_lvl1", 25, 130, &sezon3::level2, nullptr, no_scene, unit_a, shared_speed, one_to_eight},
        {"gol_szn3_lvl2", 35, 140, &sezon3::level3, nullptr, no_scene, unit_c, shared_speed, one_to_eight},
        {"gol_szn3_lvl3", 40, 150, &sezon3::level4, nullptr, no_scene, unit_b, shared_speed, one_to_eight},
        {"gol_szn3_lvl4", 40, 160, &sezon3::level5, nullptr, no_scene, unit_c, shared_speed, one_to_eight},
        {"gol_szn3_lvl5", 45, 170, &sezon3::level6, nullptr, no_scene, unit_b, shared_speed, one_to_eight},
        {"gol_szn3_lvl6", 60, 180, &pro_lig::champions, &sezon3::level6, 47, no_advert, shared_speed,
         {unlock_achievement, unlock_achievement2, pay_reward, show_balance, freeze, set_flag, celebration_off,
          load_next_scene, set_second_flag, destroy_banner, report_score},
         {{"achievementID5", GameServiceIds::achievement_star_of_ball},
          {"achievementID6", GameServiceIds::achievement_big_star}}},
    };
    return table;
}

}  // namespace

const std::vector<goal_rules>& goal_table() { return build_table(); }

// Exact, case-sensitive search by component type. The reference points into the static table, so
// callers may keep it.
const goal_rules& goal_rules_of(std::string_view type) {
    for (const goal_rules& row : goal_table())
        if (row.type == type) return row;
    // Logged before the abort, which ends the process without unwinding, so the unmatched name is
    // on record. The view is turned into a std::string because it cannot be joined to a literal
    // directly.
    pb::debug_log("no completion row for goal handler " + std::string(type));
    std::abort();
}

}  // namespace pb_game
