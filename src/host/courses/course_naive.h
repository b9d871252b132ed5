// Naive play: the strategies a course must beat. Forward held, the runner first moved to a fixed
// offset across the course (every 0.25 m over the walkable width, reached in the first second and
// then held), and with any subset of {Space held from an onset between 0 and 3 s in steps of
// 0.05 s, the shot key held}; forward alone; forward released for a moment at fixed intervals.
//
// The sweep runs them all, sharing what they share, with no change to any verdict:
//   - the shot key acts on nothing but the shot ball, which is not there before the hand-over (and
//     the only buttons the key drives sit in hidden panels), so a strategy with it held is its
//     strategy without it until the hand-over, where the one run goes on with the key down;
//   - a strategy that is forward alone up to the frame at which forward alone was found lost (by a
//     fall, an empty bar, a stop of the game or a course too long for the countdown, all of which no
//     input can undo) is lost too, and is not run;
//   - runs end at the first such frame (course_run.h).
// Runs are spread over threads, each world in its own thread.
#pragma once

#include <string>
#include <vector>

#include "host/courses/course_run.h"

namespace pb_courses {

struct NaiveStrategy {
    double offset = 0;        // metres across the course
    int space_from = -1;      // frame from which Space is held; -1: never
    bool shot_key = false;    // the shot key held from the start
    double stop_every = 0;    // seconds between releases of forward; 0: never
    double stop_for = 0;      // seconds forward stays released
    [[nodiscard]] std::string text() const;
};

// The whole family, in a fixed order.
[[nodiscard]] std::vector<NaiveStrategy> naive_family(double walkable_half_width = 4.0);

struct NaiveSweep {
    int strategies = 0;   // in the family
    int runs = 0;         // played; the others share a run's verdict
    std::vector<NaiveStrategy> winners;
    float furthest_z = 0; // the furthest any strategy got
    std::string refusal;  // why the sweep could not vouch for its verdicts
};

[[nodiscard]] NaiveSweep sweep_naive(const CourseScene& course, int threads = 1);

}  // namespace pb_courses
