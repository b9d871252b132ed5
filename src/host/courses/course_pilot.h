// The pilot: plays a course by its route as a player would, in one run, and writes down what it
// pressed. Forward is held from the start; each lane change starts so that it ends in the middle of
// the stretch the route gives it; each jump leaves the ground where its flight, at the speed the
// runner has then, is centred on the route's point. A player's script comes out of it: one event per
// press, each at the start of a frame.
#pragma once

#include <limits>
#include <map>
#include <vector>

#include "host/courses/course_layout.h"
#include "host/courses/course_run.h"
#include "host/script.h"

namespace pb_courses {

// An input event at the start of a frame.
struct FrameEvent {
    int frame = 0;
    pb_host::ScriptEvent::Kind kind = pb_host::ScriptEvent::Kind::press;
    std::string target;
    pb::Key key = pb::Key::space;
    float value = 0;
};

// The script of a list of frame events, each at the start of its frame; `end_frame` adds an end.
[[nodiscard]] pb_host::Script script_of(const std::vector<FrameEvent>& events, int end_frame = -1);
// Applies the events of one frame to a run, as the script player would.
void apply_events(CourseRun& run, const std::vector<FrameEvent>& events, std::size_t& next, int frame);

struct PilotOptions {
    int start_frame = 0;         // forward is pressed at the start of this frame
    std::map<int, int> jump_at;  // route jumps taken at a set frame instead of where the pilot would
    int skip_jump = -1;  // a jump of the route left out
    int skip_lane = -1;  // a lane change of the route left out
    double extra_jump = std::numeric_limits<double>::quiet_NaN();  // one more jump, its flight centred here
    double stop_z = std::numeric_limits<double>::infinity();       // end the run once the runner is past this
    int click_frame = -1;   // click the shot button at the start of this frame
    bool hold_shot = false; // hold the shot key from the hand-over on
};

struct PilotRun {
    RunEnd end = RunEnd::running;
    bool passed = false;  // reached stop_z
    int frames = 0;
    int handover_frame = -1;
    int hits = 0;
    int contacts = 0;       // with hazards, counted as they began
    std::string first_contact;
    double goal_at = -1;  // run time of the goal
    std::vector<FrameEvent> events;
    [[nodiscard]] bool completed() const { return end == RunEnd::completed; }
};

[[nodiscard]] PilotRun fly(const CourseScene& scene, const Course& course, const PilotOptions& options = {});

}  // namespace pb_courses
