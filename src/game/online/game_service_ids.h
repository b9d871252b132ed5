// Identifiers of the game's leaderboard and achievements, as the games service issued them: 18
// letters or digits, all sharing their first 16. Their values are build-time settings.
#pragma once

#include "game/settings.h"

class GameServiceIds {
public:
    GameServiceIds() = delete;

    static inline constexpr const char* leaderboard_score_table = pb_settings::leaderboard_score_table;
    static inline constexpr const char* achievement_amateur_player = pb_settings::achievement_amateur_player;
    static inline constexpr const char* achievement_young_star = pb_settings::achievement_young_star;
    static inline constexpr const char* achievement_professional_player = pb_settings::achievement_professional_player;
    static inline constexpr const char* achievement_master_foot = pb_settings::achievement_master_foot;
    static inline constexpr const char* achievement_star_of_ball = pb_settings::achievement_star_of_ball;
    static inline constexpr const char* achievement_big_star = pb_settings::achievement_big_star;
    static inline constexpr const char* achievement_ball_master = pb_settings::achievement_ball_master;
};

namespace pb_game {
// Not among the listed achievements; only oyun_servisi reports it.
inline constexpr const char* achievement_unlisted = pb_settings::achievement_unlisted;
}  // namespace pb_game
