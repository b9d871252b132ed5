// Identifiers of the game's leaderboard and achievements, as the games service issued them: 18
// letters or digits, all sharing their first 16.
#pragma once

class GameServiceIds {
public:
    GameServiceIds() = delete;

    static inline constexpr const char* leaderboard_score_table = "Pb7Qk2Lm9Xr4Tn8WAQ";
    static inline constexpr const char* achievement_amateur_player = "Pb7Qk2Lm9Xr4Tn8WAg";
    static inline constexpr const char* achievement_young_star = "Pb7Qk2Lm9Xr4Tn8WAw";
    static inline constexpr const char* achievement_professional_player = "Pb7Qk2Lm9Xr4Tn8WBA";
    static inline constexpr const char* achievement_master_foot = "Pb7Qk2Lm9Xr4Tn8WBQ";
    static inline constexpr const char* achievement_star_of_ball = "Pb7Qk2Lm9Xr4Tn8WBg";
    static inline constexpr const char* achievement_big_star = "Pb7Qk2Lm9Xr4Tn8WBw";
    static inline constexpr const char* achievement_ball_master = "Pb7Qk2Lm9Xr4Tn8WCA";
};

namespace pb_game {
// Not among the listed achievements; only oyun_servisi reports it.
inline constexpr const char* achievement_unlisted = "Pb7Qk2Lm9Xr4Tn8WCQ";
}  // namespace pb_game
