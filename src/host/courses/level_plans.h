// The thirty shipped levels as plans for the generator (assets/courses/levels.json): each level's
// kinds of section in order, its seed, and the ramps that set how hard it is. Where each level sits,
// its goal handler and its number come from the game's level catalogue.
//
// Along the order of play, level n of 30 gets difficulty (n - 1) / 29, a window the tightest event
// of its solution must leave (the ramp's first value on the first level, its last on the last,
// rounded), and a goal rate for its keeper, both ramps straight lines.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/courses/course_layout.h"

namespace pb_courses {

[[nodiscard]] std::optional<std::vector<LevelPlan>> load_level_plans(const std::filesystem::path& file,
                                                                     std::string* error);
// The shipped table, read once.
[[nodiscard]] const std::vector<LevelPlan>& shipped_plans();
[[nodiscard]] const LevelPlan* shipped_plan(int build_index);

}  // namespace pb_courses
