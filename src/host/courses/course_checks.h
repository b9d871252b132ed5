// The rules a level, and the thirty levels together, are held to. Each rule broken is one line that
// says which level and why; the generator refuses a level with any, and the tests hold the shipped
// levels to the same lines.
//
// One level: no naive strategy completes it (but the first level, which teaches); its shot zone
// cannot be jumped over or passed round; its solution survives every draw and leaves at least the
// level's window (and never less than 2 frames) for its tightest event.
//
// The thirty: at least 24 kinds of section; no two levels share more than 60% of their kinds (of
// the kinds either has, the share both have); the professional levels' lengths spread by 40%;
// each season has kinds no other level has; from league 1 on at least a third of the levels need
// two lane moves or more, and each league's last level a lane choice under time; within each
// league jumps and lane moves do not fall, and the last level is the longest and has the most
// hazards; the windows narrow from at least 6 frames to exactly 2 on the last level and never
// widen by more than a frame from one level to the next; the random shot's goal rate falls from
// about 75% to about 35%; a held shot key scores on at most half of the professional levels.
#pragma once

#include <string>
#include <vector>

#include "host/courses/course_layout.h"
#include "host/courses/course_measure.h"
#include "host/courses/course_naive.h"
#include "host/courses/course_run.h"

namespace pb_courses {

// What the checks need to know of one level, measured on its scene and its solution.
struct LevelFacts {
    LevelPlan plan;
    double length = 0;       // runner's start to the shot zone
    int hazards = 0;         // solid "engel" colliders
    LevelMeasure measure;
    bool naive_swept = false;
    NaiveSweep naive;
    std::string zone_problem;  // empty: the shot zone cannot be passed round or over
};

// Measures a level's scene and solution; the naive sweep only when asked (it is the slow part).
// `measured`: the solution's measure when it is known already (the generator's own, of this scene
// and script with the options the checks use), so it is not played again.
[[nodiscard]] LevelFacts level_facts(const LevelPlan& plan, const CourseScene& scene, const pb_host::Script& solution,
                                     bool sweep, int threads, const LevelMeasure* measured = nullptr);

// Why the shot zone of a scene can be passed without entering it; empty when it cannot.
[[nodiscard]] std::string shot_zone_problem(const CourseScene& scene);

[[nodiscard]] std::vector<std::string> check_level(const LevelFacts& level);
// The rules across the levels that need only their plans, scenes and the counts of their solutions
// (kinds, lengths, hazards, jumps, lane moves)...
[[nodiscard]] std::vector<std::string> check_variety(const std::vector<LevelFacts>& levels);
// ... and those that need the solutions measured: windows, goal rates, the held shot key.
[[nodiscard]] std::vector<std::string> check_ramp(const std::vector<LevelFacts>& levels);
[[nodiscard]] std::vector<std::string> check_thirty(const std::vector<LevelFacts>& levels);

// The share of kinds two levels have in common: both's over either's.
[[nodiscard]] double kind_share(const std::vector<std::string>& a, const std::vector<std::string>& b);

}  // namespace pb_courses
