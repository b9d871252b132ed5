// The sections a course is built from: for each kind of the catalogue, the scene objects it places
// and what it asks of the runner, in course coordinates (z along the course, x across it, the floor's
// top at y = 0, the walkable width x in [-4, 4]).
//
// What a section asks is its route: lanes to be in by a point, jumps to make (the flight centred on
// a point, or taken off no earlier than a point), stretches where no jump may be made. Moving parts
// whose start decides whether the route passes are its timed parts: the generator tries their
// phases (each a number in [0, 1)) and keeps the one in the middle of those that work.
#pragma once

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/courses/course_random.h"
#include "host/courses/section_catalogue.h"

namespace pb_courses {

inline constexpr double no_lane = std::numeric_limits<double>::quiet_NaN();
inline constexpr double half_width = 4.0;  // of the widest floor

// Be at x from z_by on; the move may start once the runner is past z_from.
struct RouteLane {
    double z_from = 0, z_by = 0, x = 0;
};
// A jump whose flight is centred on z_center, taken off no earlier than takeoff_min.
struct RouteJump {
    double z_center = 0;
    double takeoff_min = -std::numeric_limits<double>::infinity();
};
struct NoJump {
    double z_from = 0, z_to = 0;
};

// A box of floor the runner rolls on, its top at `top`. Sections draw their floors but leave the
// colliding to the layout, which makes one box of floors that meet end to end: a ball rolling or
// landing on the seam of two boxes meets the edge of one of them and is thrown.
struct FloorSpan {
    double x_low = -4, x_high = 4, z_from = 0, z_to = 0, top = 0;
    std::string tag = "Ground";
};

enum class TimedMode {
    avoid,     // the part must miss the runner on its route
    jump,      // the route's jump must pass it, and running on without that jump must not
    duck,      // the route, which does not jump there, must pass it, and a jump over it must not
    platform,  // it must carry the runner across
    lane,      // the route's lane change must pass it, and staying in the old lane must not
};
[[nodiscard]] const char* timed_mode_name(TimedMode mode);

struct TimedPart {
    std::string what;          // for messages: "SlidingWall6 bar"
    TimedMode mode = TimedMode::avoid;
    int phase = 0;             // which of the section's phases
    double z_from = 0, z_to = 0;  // where the runner meets it
    int route_item = -1;       // jump: the section's jump; lane: the section's lane change
};

struct SectionRequest {
    std::string kind;
    std::string name;           // the scene name of the section's first object; its parts add to it
    double z0 = 0;              // where the section starts
    double difficulty = 0;      // 0 .. 1 along the thirty levels
    double lane_in = 0;         // where the runner is when it arrives
    double speed = 9;           // how fast it will be going, m/s
    std::vector<double> phases;  // as many as the kind has; missing ones are 0.5
    double precision_gap = 0;   // long_jump: the gap, set by the generator for the level's window
    int launcher_class = 0;     // launch_track, crossfire: which of the eight launcher balls comes first
    const SectionCatalogue* catalogue = nullptr;
    const LeagueLook* look = nullptr;
    std::uint64_t seed = 0;
};

struct Section {
    std::string kind, name;
    double z0 = 0, length = 0;
    nlohmann::json objects = nlohmann::json::array();
    double entry_x = no_lane;  // the lane it must be entered in; no_lane: any
    double exit_x = no_lane;   // the lane it leaves the runner in; no_lane: where it entered
    std::vector<RouteLane> lanes;
    std::vector<RouteJump> jumps;
    std::vector<NoJump> no_jumps;
    std::vector<TimedPart> timed;
    std::vector<FloorSpan> floors;
    int phases = 0;            // how many phases the kind reads
    int hazards = 0;
    int launchers_used = 0;
    bool lands_jumps = true;   // a jump may land on it (a launcher track's floor ends no jump)
    bool ends_in_open = true;  // its last metres are full-width floor where the runner may change lanes
    bool opens_in_open = true; // and so are its first
};

[[nodiscard]] bool buildable(const std::string& kind);
[[nodiscard]] int phase_count(const std::string& kind);
// Empty `error`: built; otherwise why not (an unknown kind).
[[nodiscard]] Section build_section(const SectionRequest& request, std::string* error);

// Flight distance of one jump taken off at `speed` m/s on level ground, from the game's own runner.
[[nodiscard]] double flight_distance(double speed);
// Speed on level ground `metres` after a standing start with forward held.
[[nodiscard]] double speed_after(double metres);

}  // namespace pb_courses
