// The generator: a level's plan in, a course and the script that beats it out, or the reasons why
// not. It lays the course out, fixes each moving part's start in turn (the middle of the starts with
// which the route passes it, and, for a part the route must act against, fails without that act),
// flies the route to the hand-over, sets the keeper and finds the shot, fits the countdown, and
// replays the whole solution once. The checks of checks.h then hold the result to the rules.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/courses/course_layout.h"
#include "host/courses/course_measure.h"
#include "host/courses/course_pilot.h"
#include "host/courses/course_run.h"

namespace pb_courses {

struct ShotFacts {
    int handover_frame = -1;
    int click_frame = -1;
    int window_first = -1, window_last = -1;  // the widest run of scoring click frames
    double random_rate = 0;   // measured, over one keeper cycle from the hand-over
    double modelled_rate = 0;
    bool held_scores = false; // the shot key held from the hand-over scores
    double period = 0;
};

struct GeneratedLevel {
    Course course;
    LevelMeasure measure;              // of the solution, as the checks and the report take it
    std::unique_ptr<CourseScene> scene;
    std::vector<FrameEvent> solution;  // the run's inputs, the shot click last
    int end_frame = 0;                 // the script's end: the completion has frozen the game by then
    ShotFacts shot;
    double solution_time = 0;          // from the start to the goal
    [[nodiscard]] pb_host::Script script() const { return script_of(solution, end_frame); }
    [[nodiscard]] std::string scene_file_text() const;
};

struct Generated {
    std::optional<GeneratedLevel> level;
    std::vector<std::string> refusals;  // why there is no level
};

// The countdown a level gives for a solution that reaches the goal after `need` seconds.
[[nodiscard]] double countdown_for(const LevelPlan& plan, double need);

struct GenerateOptions {
    int threads = 2;
};

[[nodiscard]] Generated generate(const LevelPlan& plan, const SectionCatalogue& catalogue,
                                 const GenerateOptions& options = {});

// Of two tries at a level's long jump, whether `now` is the one to keep over `best` (none yet: null):
// a try that keeps the window and survives every draw beats one that does not, then the narrower of
// two such; of two that fall short of the window, the wider.
[[nodiscard]] bool better_try(const LevelMeasure* best, const LevelMeasure& now, int window);

// How far the shipped measure tries each event: far enough to see the level's window and a little more.
[[nodiscard]] MeasureOptions measure_options(const LevelPlan& plan, int threads);

// The course and scene of a plan with its tuning as it stands (for the checks and the tests).
[[nodiscard]] std::unique_ptr<CourseScene> scene_of(const Course& course, std::string* error);

}  // namespace pb_courses
