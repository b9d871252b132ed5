// The records of each level, kept in the preference store under keys of their own beside the
// game's (never one of those): the best time, the best stars and the best health left, each a best
// of its own. Runs with the assist keep their records apart, under keys that start "assist_".
//
// Each record is written once, when a run betters it, as one committed write of its key: a kill
// during the writes of one run keeps every record as it was or as it became, never half of one.
#pragma once

#include <cstdint>
#include <string>

#include "platform/prefs.h"

namespace pb_game {

struct run_figures {
    double seconds = 0;  // from the level's start to the goal, on the countdown's clock
    float health = 0;    // left at the goal
    int stars = 0;       // 1 to 3
};

struct level_record {
    bool any = false;  // a run of this level has reached the goal
    double seconds = 0;
    int stars = 0;
    float health = 0;
};

// Which records a run bettered.
struct improvements {
    bool time = false, stars = false, health = false;
    [[nodiscard]] bool any() const { return time || stars || health; }
};

namespace records {

// "best_time_22", "best_stars_22", "best_health_22"; "assist_best_time_22" ... for assisted runs.
// Times are held in milliseconds, health in tenths.
[[nodiscard]] std::string time_key(int build_index, bool assisted);
[[nodiscard]] std::string stars_key(int build_index, bool assisted);
[[nodiscard]] std::string health_key(int build_index, bool assisted);

[[nodiscard]] level_record read(const pb::PrefStore& prefs, int build_index, bool assisted);
// Writes what the run bettered, and only that.
improvements note_run(pb::PrefStore& prefs, int build_index, bool assisted, const run_figures& run);

// The same records of a place that is not a level of the build ("daily_20261226"): the keys are
// "best_time_" and so on followed by the place.
[[nodiscard]] level_record read(const pb::PrefStore& prefs, const std::string& place, bool assisted);
improvements note_run(pb::PrefStore& prefs, const std::string& place, bool assisted, const run_figures& run);

}  // namespace records

// "12.34": seconds with two decimals, as the panels show a time.
[[nodiscard]] std::string seconds_text(double seconds);
// "★★☆"
[[nodiscard]] std::string stars_text(int stars);

}  // namespace pb_game
