// The thirty goal handlers, one per level. Each runs the goal sequence with its own row of the
// completion table (goal_table.cpp); the last handler of each league also reports achievements.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "game/goal/goal_sequence.h"

namespace pb_game {
// A class name as a template argument.
template <std::size_t N>
struct fixed_name {
    char text[N];
    constexpr fixed_name(const char (&s)[N]) {  // NOLINT: implicit on purpose
        for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
    }
    [[nodiscard]] constexpr std::string_view view() const { return {text, N - 1}; }
};
}  // namespace pb_game

// A handler class with nothing of its own beyond its table row.
template <class Base, pb_game::fixed_name Name>
class plain_goal_handler final : public Base {
public:
    static constexpr std::string_view type_name = Name.view();
    plain_goal_handler() : Base(type_name) {}
    static void register_type(pb::Registry& registry) { pb_game::goal_handler::register_as<plain_goal_handler>(registry); }
};

// Amateur league.
using gol_ses = plain_goal_handler<pb_game::amateur_goal_handler, "gol_ses">;
using gol_ses_lvl2 = plain_goal_handler<pb_game::amateur_goal_handler, "gol_ses_lvl2">;
using gol_ses_lvl3 = plain_goal_handler<pb_game::amateur_goal_handler, "gol_ses_lvl3">;
using gol_ses_lvl4 = plain_goal_handler<pb_game::amateur_goal_handler, "gol_ses_lvl4">;
using gol_ses_lvl5 = plain_goal_handler<pb_game::amateur_goal_handler, "gol_ses_lvl5">;

class gol_ses_lvl6 final : public pb_game::amateur_goal_handler {
public:
    static constexpr std::string_view type_name = "gol_ses_lvl6";
    std::string achievementID1 = GameServiceIds::achievement_amateur_player;

    gol_ses_lvl6() : pb_game::amateur_goal_handler(type_name) {}
    void UnlockAchievement() { report_achievement(achievementID1); }
    static void register_type(pb::Registry& registry) { register_as<gol_ses_lvl6>(registry); }

protected:
    void unlock_achievement(int) override { UnlockAchievement(); }
};

// League 1.
using gol_ses_lig1_lvl1 = plain_goal_handler<pb_game::league_goal_handler, "gol_ses_lig1_lvl1">;
using gol_lig1_lvl2 = plain_goal_handler<pb_game::league_goal_handler, "gol_lig1_lvl2">;
using gol_lig1_lvl3 = plain_goal_handler<pb_game::league_goal_handler, "gol_lig1_lvl3">;
using gol_lig1_lvl4 = plain_goal_handler<pb_game::league_goal_handler, "gol_lig1_lvl4">;
using gol_lig1_lvl5 = plain_goal_handler<pb_game::league_goal_handler, "gol_lig1_lvl5">;

class gol_lig1_lvl6 final : public pb_game::league_goal_handler {
public:
    static constexpr std::string_view type_name = "gol_lig1_lvl6";
    std::string achievementID2 = GameServiceIds::achievement_young_star;

    gol_lig1_lvl6() : pb_game::league_goal_handler(type_name) {}
    void UnlockAchievement() { report_achievement(achievementID2); }
    static void register_type(pb::Registry& registry) { register_as<gol_lig1_lvl6>(registry); }

protected:
    void unlock_achievement(int) override { UnlockAchievement(); }
};

// Professional season 1.
using gol_szn1_lvl1 = plain_goal_handler<pb_game::league_goal_handler, "gol_szn1_lvl1">;
using gol_szn1_lvl2 = plain_goal_handler<pb_game::league_goal_handler, "gol_szn1_lvl2">;
using gol_szn1_lvl3 = plain_goal_handler<pb_game::league_goal_handler, "gol_szn1_lvl3">;
using gol_szn1_lvl4 = plain_goal_handler<pb_game::league_goal_handler, "gol_szn1_lvl4">;
using gol_szn1_lvl5 = plain_goal_handler<pb_game::league_goal_handler, "gol_szn1_lvl5">;

class gol_szn1_lvl6 final : public pb_game::league_goal_handler {
public:
    static constexpr std::string_view type_name = "gol_szn1_lvl6";
    std::string achievementID3 = GameServiceIds::achievement_professional_player;

    gol_szn1_lvl6() : pb_game::league_goal_handler(type_name) {}
    void UnlockAchievement() { report_achievement(achievementID3); }
    static void register_type(pb::Registry& registry) { register_as<gol_szn1_lvl6>(registry); }

protected:
    void unlock_achievement(int) override { UnlockAchievement(); }
};

// Professional season 2.
using gol_szn2_lvl1 = plain_goal_handler<pb_game::league_goal_handler, "gol_szn2_lvl1">;
using gol_szn2_lvl2 = plain_goal_handler<pb_game::league_goal_handler, "gol_szn2_lvl2">;
using gol_szn2_lvl3 = plain_goal_handler<pb_game::league_goal_handler, "gol_szn2_lvl3">;
using gol_szn2_lvl4 = plain_goal_handler<pb_game::league_goal_handler, "gol_szn2_lvl4">;
using gol_szn2_lvl5 = plain_goal_handler<pb_game::league_goal_handler, "gol_szn2_lvl5">;

class gol_szn2_lvl6 final : public pb_game::league_goal_handler {
public:
    static constexpr std::string_view type_name = "gol_szn2_lvl6";
    std::string achievementID4 = GameServiceIds::achievement_master_foot;

    gol_szn2_lvl6() : pb_game::league_goal_handler(type_name) {}
    void UnlockAchievement() { report_achievement(achievementID4); }
    static void register_type(pb::Registry& registry) { register_as<gol_szn2_lvl6>(registry); }

protected:
    void unlock_achievement(int) override { UnlockAchievement(); }
};

// Professional season 3.
using gol_szn3_lvl1 = plain_goal_handler<pb_game::league_goal_handler, "gol_szn3_lvl1">;
using gol_szn3_lvl2 = plain_goal_handler<pb_game::league_goal_handler, "gol_szn3_lvl2">;
using gol_szn3_lvl3 = plain_goal_handler<pb_game::league_goal_handler, "gol_szn3_lvl3">;
using gol_szn3_lvl4 = plain_goal_handler<pb_game::league_goal_handler, "gol_szn3_lvl4">;
using gol_szn3_lvl5 = plain_goal_handler<pb_game::league_goal_handler, "gol_szn3_lvl5">;

class gol_szn3_lvl6 final : public pb_game::league_goal_handler {
public:
    static constexpr std::string_view type_name = "gol_szn3_lvl6";
    std::string achievementID5 = GameServiceIds::achievement_star_of_ball;
    std::string achievementID6 = GameServiceIds::achievement_big_star;

    gol_szn3_lvl6() : pb_game::league_goal_handler(type_name) {}
    void UnlockAchievement() { report_achievement(achievementID5); }
    void UnlockAchievement2() { report_achievement(achievementID6); }
    static void register_type(pb::Registry& registry) { register_as<gol_szn3_lvl6>(registry); }

protected:
    void unlock_achievement(int which) override {
        if (which == 2) UnlockAchievement2();
        else UnlockAchievement();
    }
};

namespace pb_game {
// Registers all thirty under their own names.
void register_goal_handlers(pb::Registry& registry);
}  // namespace pb_game
