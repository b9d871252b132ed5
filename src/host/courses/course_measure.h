// What a level asks of a player, measured by playing its solution and variations of it:
//   - jumps and lane moves: the solution's Space taps and its cross-course moves;
//   - the most hazards within reach at once: solid "engel" colliders within 5 m of the runner;
//   - the timing window: the largest shift (in frames of 1/60 s) of every event together, and of each
//     event on its own, that still completes the level; each is tried outwards from one frame and
//     stops at the first shift that fails, or at the cap (for an event on its own, at the tightest
//     window of the events before it, which is all the tightest needs);
//   - draws: runs with every event moved by its own random shift of up to +-2 frames;
//   - the shot: over one keeper cycle from the hand-over, the share of click frames that score, and
//     whether the shot key held from the hand-over scores.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/courses/course_pilot.h"
#include "host/courses/course_run.h"
#include "host/script.h"

namespace pb_courses {

// A script as frame events (each at the frame the script player applies it) and its end frame.
[[nodiscard]] std::vector<FrameEvent> frame_events(const pb_host::Script& script, int* end_frame);

struct EventRun {
    RunEnd end = RunEnd::running;
    int frames = 0;
    int handover_frame = -1;
    double goal_at = -1;
    int hits = 0;
    int contacts = 0;
    std::string first_contact;
    float furthest_z = 0;
    float health = 0;
    float countdown_left = 0;
    int most_hazards_near = 0;
    [[nodiscard]] bool completed() const { return end == RunEnd::completed; }
};
// Plays frame events up to `end_frame`.
[[nodiscard]] EventRun play_events(const CourseScene& scene, const std::vector<FrameEvent>& events, int end_frame,
                                   bool count_hazards = false);

struct MeasureOptions {
    int cap = 10;          // the largest shift tried
    int draws = 20;
    int draw_shift = 2;
    bool windows = true;
    bool shot = true;
    int threads = 1;
    std::uint64_t seed = 1;
};

struct LevelMeasure {
    EventRun solution;
    int jumps = 0, lane_moves = 0;
    int together = 0;              // frames every event may move together, each way
    int tightest = 0;              // the least any one event may move on its own
    std::string tightest_event;    // which one
    std::vector<int> per_event;    // each event's own window, or the tightest of those before it if less
    int draws = 0, draws_completed = 0;
    int shot_samples = 0;
    double random_rate = 0;
    bool held_scores = false;
    double keeper_period = 0;
};

[[nodiscard]] LevelMeasure measure_level(const CourseScene& scene, const pb_host::Script& solution,
                                         const MeasureOptions& options);

// Runs `count` jobs over `threads` threads, each job on whichever thread is free.
void run_jobs(std::size_t count, int threads, const std::function<void(std::size_t)>& job);

}  // namespace pb_courses
