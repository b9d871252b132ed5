// The thirty levels as the headless runner sees them: replaying each shipped solution, and checking
// that every level scene is built around the goal handler and level number of its catalogue row.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include "engine/engine.h"
#include "host/script.h"
#include "game/goal/level_catalogue.h"

namespace pb_host {

struct LevelRun {
    float course_length = 0;  // from the runner's start to the shot zone, metres
    int hazards = 0;          // solid colliders tagged "engel"
    float countdown_given = 0;
    float countdown_left = 0;  // when the goal stopped it, or when the run ended
    float health_left = 0;
    int hits = 0;
    int coins_paid = 0;
    double goal_at = -1;      // game time at which "leveldone" was written
    double paid_at = -1;      // game time at which the reward reached "Para"
    int scene_after = -1;     // the scene open when the run ended
    float time_scale_after = 1;
    bool completed = false;  // the goal, "leveldone", the reward, then the freeze or the follow-up scene
    std::string outcome;
    // What the results panel showed with the completion; nothing when it did not come up.
    bool results_shown = false;
    double results_seconds = 0;
    float results_health = 0;
    int results_coins = 0;
    int stars = 0;
};

// Plays `script` on a fresh game with nothing saved, at a fixed frame time.
[[nodiscard]] LevelRun play_level(const pb_game::level_entry& level, const pb_host::Script& script,
                                  double dt = 1.0 / 60.0);

struct LevelsReportOptions {
    // Also what each level asks of a player (host/courses/course_measure.h): jumps, lane moves, the
    // most hazards within reach at once, the timing window (every event together / the tightest
    // event alone, in frames each way), the draws survived, the goal rate of one shot clicked at a
    // random moment of the shot phase and whether a shot key held from the hand-over scores.
    bool measure = false;
    int threads = 2;
};

// One line per level for the solutions in `scripts_dir` (levelNN_complete.txt); false when one fails.
bool print_levels_report(std::ostream& out, const std::filesystem::path& scripts_dir,
                         const LevelsReportOptions& options = {});

// Every catalogue row needs its scene, its goal handler and its level number. Null on success.
// A level file that is there must match the catalogue; with require_all (the shipped scenes) every
// level must be there too.
bool check_level_catalogue(pb_engine::Engine& engine, const std::filesystem::path& scene_dir, bool require_all,
                           std::string* error);

}  // namespace pb_host
