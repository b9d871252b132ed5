// The layout: a level's plan (its kinds of section in order, its league, how hard it is) becomes a
// course: the sections placed one after the other from the runner's start, with a run strip put in
// wherever the route needs room (a lane change before a section that asks for another lane, a
// landing before the next jump), then the run-in, the shot zone, the goal with its keeper, the
// league's look and the level's HUD and panels. The route of the whole course comes with it.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/courses/course_sections.h"

namespace pb_courses {

struct LevelPlan {
    int build_index = -1;       // the scene's build index; -1 for a course of its own
    std::string role;           // amateur_level_2 ...
    std::string handler;        // the goal handler's type
    int levelnumber = 0;
    std::string league;         // amateur, league1, season1, season2, season3
    std::string look;           // the league whose look it wears; empty: its own
    int rank = 1;               // 1 .. 6 within the league
    std::uint64_t seed = 0;
    int variant = 0;            // the generator's redraws of a plan's course, each from its own seed
    std::vector<std::string> kinds;
    double difficulty = 0;      // 0 .. 1
    int window = 6;             // frames the tightest event may move each way
    double goal_rate = 0.75;    // of one shot clicked at a random moment of the shot phase
    bool intro = false;         // the first level: no opening that stops naive play
    std::string racer;          // a figure racing beside the course: "hareket" or "hareket2"
    int next_scene = -1;        // the ceremony after a league's last level
    [[nodiscard]] bool professional() const { return league.rfind("season", 0) == 0; }
};

// Where the keeper stands and how it moves. The league keeper (kaleci_2) slides at the speed its
// goal handler gives it (2 m/s, a rule of the game) between two markers; the amateur keeper sways
// by its animation. Everything here is a scene value.
struct KeeperSetup {
    double ball_x = 1.8;         // where the shot ball waits
    double shot_distance = 7.5;  // from the ball to the goal line
    double goal_half_width = 3.6;  // posts at +-this
    double keeper_scale = 1;     // of the keeper's width (its collider is 1.2 m wide at 1)
    double rail = 3.0;           // the markers at rail_centre +-this (league keeper)
    double rail_centre = 0;
    double keeper_rate = 0;      // the share of the cycle the keeper leaves the ball's path open
    double start_x = 0;          // where the keeper starts
    double sway_distance = 2.3;  // amateur keeper
    double sway_period = 3.68;
    double sway_axis = 1;        // +1 or -1
    // A wall shuttling to and fro across the ball's path just in front of the keeper, fast: it
    // leaves the shot short gaps, and a shot must be timed to the frame to pass through one.
    bool goal_wall = false;
    double wall_width = 0.5;
    double wall_reach = 1.2;     // its centre runs between ball_x -+ this
    double wall_speed = 10;
    double wall_start = 0;       // where it starts, from -wall_reach to +wall_reach about ball_x, towards +x
};

// What the generator settles while it builds a level.
struct Tuning {
    std::vector<std::vector<double>> phases;  // per section of the plan
    double precision_gap = 8;
    KeeperSetup keeper;
    double countdown = 120;
};

struct CourseTimed {
    TimedPart part;
    int section = 0;
    int jump = -1;   // index into Course::jumps for jump parts
    int lane = -1;   // index into Course::lanes for lane parts
};

struct Course {
    LevelPlan plan;
    Tuning tuning;
    std::vector<Section> sections;   // the plan's, with the run strips put in between
    std::vector<int> plan_section;   // for each section, its index in the plan, or -1 for a run strip
    std::vector<RouteLane> lanes;    // in course order
    std::vector<RouteJump> jumps;
    std::vector<NoJump> no_jumps;
    std::vector<CourseTimed> timed;
    double course_end = 0;  // where the last section ends
    double zone_z = 0;      // the shot zone's near face
    double ball_z = 0, goal_z = 0;
    nlohmann::json scene;
};

// Empty `error`: laid out.
[[nodiscard]] Course lay_out(const LevelPlan& plan, const Tuning& tuning, const SectionCatalogue& catalogue,
                             std::string* error);

// One line of JSON per top-level object, "name" first in every object: the scene files the generator
// writes, the same bytes for the same course.
[[nodiscard]] std::string scene_text(const nlohmann::json& scene);

}  // namespace pb_courses
