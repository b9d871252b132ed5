// The keeper of a level, set up from the goal rate it should allow. The rate is that of one shot
// clicked at a uniformly random moment: the share of the keeper's cycle in which it is not in the
// ball's path when the ball arrives. The league keeper slides at the 2 m/s its goal handler gives it
// between two markers, so its cycle is set by where the markers stand and how wide the keeper is;
// the amateur keeper sways by its animation. From the first amateur level to the last season, the
// markers close in, the keeper grows, the goal narrows and the shot lengthens.
#pragma once

#include "host/courses/course_layout.h"

namespace pb_courses {

// The keeper's speed on its rail, as the goal handlers set it (a constant of the game's rules).
inline constexpr double keeper_rail_speed = 2.0;

[[nodiscard]] KeeperSetup keeper_for(const LevelPlan& plan);
// How long one to-and-fro of the keeper takes.
[[nodiscard]] double keeper_period(const LevelPlan& plan, const KeeperSetup& keeper);
// The share of the cycle in which the keeper leaves the ball's path open, by the model above.
[[nodiscard]] double modelled_goal_rate(const LevelPlan& plan, const KeeperSetup& keeper);
// The league keeper's start, so that it stands in the ball's path `seconds` after the level starts
// (a shot the moment the runner hands over meets it). The amateur keeper's start is its sway's.
void start_keeper_in_the_way(const LevelPlan& plan, KeeperSetup& keeper, double seconds);

// sin(x) by range reduction and a series: the same digits on every machine, unlike the library's.
[[nodiscard]] double steady_sine(double x);

}  // namespace pb_courses
