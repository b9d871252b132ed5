// What the headless runner does with courses: sweep the shipped levels with naive play, build the
// shipped levels again from their plans (the scenes and the solution scripts), and build a course
// of its own from a seed. Each prints one line per level and says, for each level refused, why.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <vector>

#include "host/courses/course_layout.h"

namespace pb_courses {

struct ToolOptions {
    std::vector<int> levels;  // build indices; empty: all thirty
    int threads = 2;
};

// The naive sweep of each level's shipped scene. False when a naive strategy completes a level
// other than the first.
bool print_naive_report(std::ostream& out, const std::filesystem::path& scene_dir, const ToolOptions& options);

// Builds the levels anew and writes NN_role.json into `scene_dir` and levelNN_complete.txt into
// `script_dir`; a level the rules refuse is not written. With all thirty, the rules across the
// levels are checked too. False when any level, or the thirty, are refused.
bool make_levels(std::ostream& out, const std::filesystem::path& scene_dir, const std::filesystem::path& script_dir,
                 const ToolOptions& options);

// A course of its own from a seed: its league, and its kinds drawn from that league's pool.
[[nodiscard]] LevelPlan plan_for_seed(std::uint64_t seed);
// Generates and checks the seed's course; writes it to `dir` (course_SEED.json and its script)
// when a directory is given. False when refused.
bool print_generated(std::ostream& out, std::uint64_t seed, const std::filesystem::path& dir, int threads);

}  // namespace pb_courses
