// The daily course: one course a day, the same for every player on that local date, made from a
// seed that is a pure function of the date; and any course a course code names. Both are played
// at `pb::made_course_scene` as a professional level. What they keep is apart from the league's
// progress (no level is unlocked, no level's records or "leveldone" change):
//   - records per day ("best_time_daily_20261226" ...) and per code ("best_time_course_<seed>" ...),
//     by the rule of a level's records (game/saved/records.h);
//   - the day the daily reward was last paid ("daily_paid": 20261226): the reward is paid for the
//     first completion of each day's course, never for a replay that day nor for a code's course.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/saved/records.h"
#include "platform/local_time.h"
#include "platform/prefs.h"

namespace pb {
class World;
}

namespace pb_game::daily {

inline constexpr std::int32_t reward = 50;  // coins for the first completion of the day's course
inline constexpr int board_days = 30;
inline constexpr const char* paid_key = "daily_paid";

// 20261226: the local date as one number, which also fits a preference.
[[nodiscard]] std::int32_t day_number(const pb::LocalDateTime& when);
// "2026-12-26"
[[nodiscard]] std::string day_text(std::int32_t day);
// The seed of that date's course; at most course_code::largest_seed.
[[nodiscard]] std::uint64_t seed_of_day(std::int32_t day);
// The seed of the local date now.
[[nodiscard]] std::uint64_t seed_of_today(const pb::World& world);

// What is played at the made-course scene: the course of the day it started on, or a code's.
struct course_run {
    bool daily = false;
    std::int32_t day = 0;    // the local date it started on
    std::uint64_t seed = 0;  // the seed asked for
};
// The course now loaded: the day's when its seed is that day's, a code's otherwise.
[[nodiscard]] course_run run_of(std::uint64_t seed, std::int32_t today);
[[nodiscard]] course_run current_run(pb::World& world);

// Where its records are kept: "daily_20261226" or "course_1234".
[[nodiscard]] std::string record_place(const course_run& run);

// The coins a completion of `run` pays now: the reward on the first one of its day, 0 after.
[[nodiscard]] std::int32_t reward_due(const pb::PrefStore& prefs, const course_run& run);
// Pays what is due and notes the day paid; returns what it paid.
std::int32_t pay(pb::PrefStore& prefs, const course_run& run);

// The name the level card and the results panel give it: "Günlük parkur · 2026-12-26", or the
// code's course; a text the player reads.
[[nodiscard]] std::string course_name(const course_run& run);
// The results panel's coin line when a completion pays nothing: the day's reward is taken, or a
// code's course pays none.
[[nodiscard]] std::string no_reward_text(const course_run& run);
// The best of the run's place after it, as the results panel says it.
[[nodiscard]] std::string best_text(const course_run& run, const level_record& best, bool new_best);
// The results panel's star thresholds for a made course whose scene sets none: the rule of the
// shipped levels (two stars within the solution's time x 1.3, three within x 1.1 with full health,
// each rounded up to the next half second), with the solution's time taken back from the countdown,
// which a season-2 course is given as the larger of that time x 1.3 and that time + 7, rounded up.
// So the estimate is never below the solution's time: the stars are never harder than the rule's.
struct star_thresholds {
    float two = 0, three = 0, three_health = 0;
};
[[nodiscard]] star_thresholds thresholds_from_countdown(float countdown);
// The course loaded again from the start, as a retry does.
void play_again(pb::World& world);

struct board_row {
    std::int32_t day = 0;
    level_record record;  // any = false on a day not completed
};
// "2026-12-26  12.34  ★★☆", or "2026-12-26  —" for a day not completed: figures only.
[[nodiscard]] std::string board_line(const board_row& row);
// The board: today and the days before it, newest first, `board_days` in all.
[[nodiscard]] std::vector<board_row> board(const pb::PrefStore& prefs, const pb::LocalDateTime& today);

}  // namespace pb_game::daily
