/*
 * Flies a course frame by frame, choosing input from the runner's current position and speed, and
 * turns the result into a replayable script. In fly, a frame's input goes in before run.frame()
 * steps the world, since each choice belongs to the start of its frame. Recorded events pass
 * through note, which stores one and at once sends it to the run with apply_events, so the list
 * matches what was played. Jumps and lane changes wait in two separate queues, each worked from
 * the front, and both stop at the hand-over. script_of then changes frames into times.
 */
#include "host/courses/course_pilot.h"

#include <algorithm>
#include <cmath>

namespace pb_courses {

namespace {

using Kind = pb_host::ScriptEvent::Kind;

constexpr float cross_speed = 4;      // m/s across the course with the axis held at 1
// At 4 m/s the runner crosses about 0.067 m in a frame of 1/60 s, less than the 0.08 m this spans
// on both sides of the lane, so a crossing at that speed cannot step over it.
constexpr double lane_close = 0.04;   // near enough to the lane to let go of the axis

struct Pending {
    double z_center;
    double takeoff_min;
    int frame = -1;  // set: taken at this frame, whatever the runner does
};

}  // namespace

pb_host::Script script_of(const std::vector<FrameEvent>& events, int end_frame) {
    pb_host::Script s;
    for (const FrameEvent& f : events) {
        pb_host::ScriptEvent e;
        e.time = pb_host::recorded_time(f.frame * frame_seconds);
        e.kind = f.kind;
        e.target = f.target;
        e.key = f.key;
        e.value = f.value;
        s.events.push_back(e);
    }
    // Stable, so events of one frame keep the order they were given in, such as an axis reset
    // before the next axis move. The end event is added after the sort and stays last.
    std::stable_sort(s.events.begin(), s.events.end(),
                     [](const pb_host::ScriptEvent& a, const pb_host::ScriptEvent& b) { return a.time < b.time; });
    if (end_frame >= 0) {
        pb_host::ScriptEvent e;
        e.kind = Kind::end;
        e.time = pb_host::recorded_time(end_frame * frame_seconds);
        s.events.push_back(e);
    }
    return s;
}

// `next` is the caller's cursor and moves past each event it handles, even one whose target is not
// found. Events must be in frame order, because the loop stops at the first later one.
void apply_events(CourseRun& run, const std::vector<FrameEvent>& events, std::size_t& next, int frame) {
    pb_engine::InputSink& in = run.input();
    while (next < events.size() && events[next].frame <= frame) {
        const FrameEvent& e = events[next++];
        switch (e.kind) {
            case Kind::press:
                if (auto* o = in.find_any(e.target, true)) in.press(*o);
                break;
            case Kind::release:
                if (auto* o = in.find_any(e.target, true)) in.release(*o);
                break;
            case Kind::click:
                if (auto* o = in.find_any(e.target, true)) {
                    in.press(*o);
                    in.release(*o);
                }
                break;
            case Kind::key_down: in.key(e.key, true); break;
            case Kind::key_up: in.key(e.key, false); break;
            // Only the key going down; fly lifts it at the start of the next frame.
            case Kind::tap: in.key(e.key, true); break;
            case Kind::axis: in.set_axis(e.target, e.value); break;
            case Kind::end: run.end_input(); break;
            case Kind::track: break;  // where a recorded run stood: nothing to press
            case Kind::text: break;   // typed into a field: a course has none
        }
    }
}

PilotRun fly(const CourseScene& scene, const Course& course, const PilotOptions& options) {
    PilotRun out;
    CourseRun run(scene);
    std::vector<Pending> jumps;
    for (std::size_t i = 0; i < course.jumps.size(); ++i) {
        // Indices follow the route's own order, before the sort below; -1 matches none.
        if (static_cast<int>(i) == options.skip_jump) continue;
        const auto set = options.jump_at.find(static_cast<int>(i));
        jumps.push_back({course.jumps[i].z_center, course.jumps[i].takeoff_min, set == options.jump_at.end() ? -1 : set->second});
    }
    // The very low takeoff_min never binds, so only the flight's centre decides the take-off.
    if (!std::isnan(options.extra_jump)) jumps.push_back({options.extra_jump, -1e9, -1});
    std::sort(jumps.begin(), jumps.end(), [](const Pending& a, const Pending& b) { return a.z_center < b.z_center; });
    std::vector<RouteLane> lanes;
    for (std::size_t i = 0; i < course.lanes.size(); ++i)
        if (static_cast<int>(i) != options.skip_lane) lanes.push_back(course.lanes[i]);

    std::size_t next_jump = 0, next_lane = 0;
    bool moving = false, tapped = false, shot_held = false;
    double target_x = 0;
    auto note = [&](int frame, Kind kind, const std::string& target, pb::Key key, float value) {
        FrameEvent e;
        e.frame = frame;
        e.kind = kind;
        e.target = target;
        e.key = key;
        e.value = value;
        out.events.push_back(e);
        // Starts at the event just added, so earlier ones are not applied again.
        std::size_t at = out.events.size() - 1;
        apply_events(run, out.events, at, frame);
    };
    run.set_shot_may_come(options.click_frame >= 0 || options.hold_shot);
    for (int frame = 0;; ++frame) {
        // Lifted before any new input, so a tap in this frame is a fresh press. The lift is not
        // recorded.
        if (tapped) {
            run.input().key(pb::Key::space, false);
            tapped = false;
        }
        if (frame == options.start_frame) note(frame, Kind::press, "ForwardButton", pb::Key::space, 0);
        if (!run.handed_over()) {
            const pb::Vec3 p = run.runner_position();
            const pb::Vec3 v = run.runner_velocity();
            if (moving && std::fabs(target_x - p.x) <= lane_close) {
                note(frame, Kind::axis, "Vertical", pb::Key::space, 0);
                moving = false;
            }
            while (!moving && next_lane < lanes.size()) {
                const RouteLane& l = lanes[next_lane];
                // Forward distance covered while crossing, with the move centred on the stretch: 2
                // m across at 8 m/s needs 4 m, so a stretch from 10 to 20 starts at 13. The 0.5
                // floor covers a runner barely moving.
                const double needed = std::fabs(l.x - p.x) / cross_speed * std::max(0.5, static_cast<double>(v.z));
                const double start = std::max(l.z_from, (l.z_from + l.z_by) / 2 - needed / 2);
                if (p.z < start) break;
                ++next_lane;
                if (std::fabs(l.x - p.x) <= lane_close) continue;
                target_x = l.x;
                note(frame, Kind::axis, "Vertical", pb::Key::space, l.x > p.x ? 1.0f : -1.0f);
                moving = true;
            }
            while (next_jump < jumps.size()) {
                const Pending& j = jumps[next_jump];
                // A set frame ignores position and flight, but the jump still waits its turn in
                // the queue.
                if (j.frame >= 0) {
                    if (frame < j.frame) break;
                    note(frame, Kind::tap, "", pb::Key::space, 0);
                    tapped = true;
                    ++next_jump;
                    break;
                }
                const double half = flight_distance(v.z) / 2;
                if (p.z > j.z_center + half) {  // missed: the runner is past it
                    ++next_jump;
                    continue;
                }
                // With a 6 m flight centred on 50, take-off is at 47 and the jump is dropped past
                // 53; a takeoff_min of 48 delays it to 48. An airborne runner keeps the jump
                // pending.
                const double takeoff = std::max(j.z_center - half, j.takeoff_min);
                if (p.z < takeoff || run.runner_airborne()) break;
                note(frame, Kind::tap, "", pb::Key::space, 0);
                tapped = true;
                ++next_jump;
                break;
            }
        } else {
            if (out.handover_frame < 0) out.handover_frame = frame;
            if (options.hold_shot && !shot_held) {
                note(frame, Kind::key_down, "", pb::Key::b, 0);
                shot_held = true;
            }
        }
        if (frame == options.click_frame) note(frame, Kind::click, "sut_bt", pb::Key::space, 0);
        if (options.click_frame >= 0 && frame > options.click_frame) run.set_shot_may_come(false);
        if (!run.frame()) break;
        // Past the point, or gone into the shot zone before it.
        // A runner falling off the course still travels on: it is past only on top of it.
        if (std::isfinite(options.stop_z) &&
            (run.handed_over() || (run.runner_position().z >= options.stop_z && run.runner_position().y > 0))) {
            out.passed = true;
            break;
        }
    }
    // The loop leaves before its own check when run.frame() ends the run, so a hand-over in that
    // last step is counted here.
    if (std::isfinite(options.stop_z) && run.handed_over()) out.passed = true;
    out.end = run.end();
    out.frames = static_cast<int>(run.frames());
    out.hits = run.hits();
    out.contacts = run.hazard_contacts();
    out.first_contact = run.first_hazard();
    out.goal_at = run.goal_at();
    // Likewise, a hand-over in the last step was never seen at the start of a frame, so its frame
    // comes from the run's time.
    if (out.handover_frame < 0 && run.handed_over()) out.handover_frame = static_cast<int>(std::lround(run.handover_at() / frame_seconds));
    return out;
}

}  // namespace pb_courses
