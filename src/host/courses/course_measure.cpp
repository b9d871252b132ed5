/*
 * Measures how forgiving a course is by replaying its solution with the input altered and seeing
 * which replays still complete it. frame_events turns the timed script into events numbered by
 * frame, and play_events runs one such list against a fresh CourseRun, so no replay affects
 * another. measure_level plays the solution as written first, and the rest hangs on that run: the
 * timing windows need it to complete, the shot samples need its handover frame. run_jobs spreads
 * the replays over threads, each job writing to its own slot.
 */
#include "host/courses/course_measure.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "game/failure/run_failures.h"
#include "game/hazards/kaleci.h"
#include "host/courses/course_random.h"

namespace pb_courses {

namespace {

using Kind = pb_host::ScriptEvent::Kind;

// Measured from the runner's position to the hazard's own position, not to its surface.
constexpr float near_radius = 5;
// Each click sampled costs a replay of its own, so a smaller step gives a finer rate for more
// runs.
constexpr int shot_step = 3;  // frames between the clicks sampled

bool is_jump(const FrameEvent& e) {
    return ((e.kind == Kind::tap || e.kind == Kind::key_down) && e.key == pb::Key::space) ||
           ((e.kind == Kind::press || e.kind == Kind::click) && e.target == "JumpButton");
}
// An axis event of value 0 ends a move, so leaving it out counts a move and its end once.
bool is_lane_move(const FrameEvent& e) { return e.kind == Kind::axis && e.value != 0; }
bool is_click(const FrameEvent& e) { return e.kind == Kind::click && e.target == "sut_bt"; }

std::string describe(const FrameEvent& e) {
    const std::string at = " at " + std::to_string(e.frame);
    switch (e.kind) {
        case Kind::tap: return "tap " + std::string(pb::key_name(e.key)) + at;
        case Kind::axis: return (e.value == 0 ? std::string("lane move end") : std::string("lane move")) + at;
        case Kind::click: return "click " + e.target + at;
        case Kind::press: return "press " + e.target + at;
        case Kind::release: return "release " + e.target + at;
        default: return "event" + at;
    }
}

// A negative `which` moves the whole list; otherwise it is an index into the order before sorting.
// An event at frame 2 moved by -5 stops at frame 0.
std::vector<FrameEvent> shifted(std::vector<FrameEvent> events, int which, int by) {
    for (std::size_t i = 0; i < events.size(); ++i)
        if (which < 0 || static_cast<int>(i) == which) events[i].frame = std::max(0, events[i].frame + by);
    // A moved event can pass its neighbours, and play_events walks the list in frame order. The
    // stable sort keeps events that share a frame in their earlier order.
    std::stable_sort(events.begin(), events.end(), [](const FrameEvent& a, const FrameEvent& b) { return a.frame < b.frame; });
    return events;
}

// The keeper's to-and-fro, from the scene as it starts.
double keeper_cycle(const CourseScene& scene) {
    CourseRun run(scene);
    const pb::GameObject* keeper = nullptr;
    for (const auto& o : run.engine().objects())
        if (o->behaviour<kalec>()) keeper = o.get();
    // A cycle of 0 still leaves measure_level one click to sample.
    if (!keeper) return 0;
    if (const pb::Animator* a = keeper->animator(); a && a->sway_distance != 0 && a->sway_period > 0 && !keeper->behaviour<kaleci_2>())
        return a->sway_period;
    // Finds the inner faces of the markers: the right face of the leftmost and the left face of
    // the rightmost. Markers 0.2 wide at -3 and +3 give -2.9 and 2.9; a keeper 1.2 wide then has
    // 5.8 - 1.2 = 4.6 for its centre to travel, a cycle of 4.6 s. With no markers the starting
    // values make the range negative, which returns 0.
    float low = 1e9f, high = -1e9f;
    for (const auto& o : run.engine().objects())
        if (o->tag() == "kaleci" && o->collider()) {
            const float x = o->transform().position().x;
            const float half = o->collider()->size.x * o->transform().lossy_scale().x / 2;
            low = std::min(low, x + half);
            high = std::max(high, x - half);
        }
    const float keeper_half = keeper->collider() ? keeper->collider()->size.x * keeper->transform().lossy_scale().x / 2 : 0;
    const double range = (high - low) - 2 * keeper_half;
    return range > 0 ? 2 * range / 2.0 : 0;  // there and back at the 2 m/s the goal handlers give it
}

}  // namespace

// Workers claim indices from a shared counter, so the order of jobs is not fixed and a job must
// not rely on another's result. The cancel flag is read on the calling thread and set again in
// each worker, so that the check there sees it.
void run_jobs(std::size_t count, int threads, const std::function<void(std::size_t)>& job) {
    std::atomic<std::size_t> next{0};
    const std::atomic<bool>* cancel = CancelScope::current();
    // The first fault (a cancel among them) stops every worker taking more jobs, and is thrown on.
    std::mutex fault_lock;
    std::exception_ptr fault;
    auto worker = [&] {
        const CancelScope scope(cancel);
        try {
            for (std::size_t i = next++; i < count; i = next++) {
                CancelScope::check();
                job(i);
            }
        } catch (...) {
            next = count;
            const std::lock_guard<std::mutex> hold(fault_lock);
            if (!fault) fault = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    // The caller is a worker too: 3 jobs with 8 threads start two more threads, and one thread
    // starts none.
    for (int t = 1; t < threads && static_cast<std::size_t>(t) < count; ++t) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
    // Thrown only after the joins, since the workers hold references to this function's locals.
    if (fault) std::rethrow_exception(fault);
}

// Events after the end event are dropped, and end_frame stays -1 when the script has none. The
// 1e-9 taken off a time keeps an event meant for frame 30 from landing on 31 when the division
// comes out a hair above 30.
std::vector<FrameEvent> frame_events(const pb_host::Script& script, int* end_frame) {
    std::vector<FrameEvent> out;
    if (end_frame) *end_frame = -1;
    for (const pb_host::ScriptEvent& e : script.events) {
        // The script player applies an event before the first frame that starts at or after it.
        const int frame = static_cast<int>(std::ceil((e.time - 1e-9) / frame_seconds));
        if (e.kind == Kind::end) {
            if (end_frame) *end_frame = frame;
            break;
        }
        FrameEvent f;
        f.frame = std::max(0, frame);
        f.kind = e.kind;
        f.target = e.target;
        f.key = e.key;
        f.value = e.value;
        out.push_back(f);
    }
    return out;
}

// Plays frames 0 to end_frame - 1, or until the run itself stops when end_frame is negative.
EventRun play_events(const CourseScene& scene, const std::vector<FrameEvent>& events, int end_frame, bool count_hazards) {
    EventRun out;
    CourseRun run(scene);
    std::size_t next = 0, last_shot = 0;
    bool any_shot = false;
    for (std::size_t i = 0; i < events.size(); ++i)
        if (is_click(events[i]) || ((events[i].kind == Kind::key_down || events[i].kind == Kind::tap) && events[i].key == pb::Key::b)) {
            last_shot = i;
            any_shot = true;
        }
    // Gathered once before the first frame, solid hazards only; whether one is active is asked
    // again each frame.
    std::vector<const pb::GameObject*> hazards;
    if (count_hazards)
        for (const auto& o : run.engine().objects())
            if (o->tag() == "engel" && o->collider() && !o->collider()->trigger) hazards.push_back(o.get());
    std::vector<pb::Key> tapped;
    for (int f = 0; end_frame < 0 || f < end_frame; ++f) {
        // A tap is released before the next frame's events, as the script player does.
        for (pb::Key k : tapped) run.input().key(k, false);
        tapped.clear();
        const std::size_t before = next;
        apply_events(run, events, next, f);
        for (std::size_t i = before; i < next; ++i)
            if (events[i].kind == Kind::tap) tapped.push_back(events[i].key);
        // `next` is the first event not yet applied, so this turns false on the very frame the
        // last shot goes in. any_shot is needed because 0 is also a valid index for last_shot.
        run.set_shot_may_come(any_shot && next <= last_shot);
        if (!run.frame()) break;
        if (count_hazards && !run.handed_over()) {
            const pb::Vec3 p = run.runner_position();
            int near = 0;
            for (const pb::GameObject* h : hazards)
                if (h->active_in_hierarchy() && (h->transform().position() - p).length() <= near_radius) ++near;
            out.most_hazards_near = std::max(out.most_hazards_near, near);
        }
    }
    // A run still going when the frames ran out is recorded as input_ended, so the result never
    // reads as running.
    out.end = run.end() == RunEnd::running ? RunEnd::input_ended : run.end();
    out.frames = static_cast<int>(run.frames());
    out.handover_frame = run.handed_over() ? static_cast<int>(std::lround(run.handover_at() / frame_seconds)) : -1;
    out.goal_at = run.goal_at();
    out.hits = run.hits();
    out.contacts = run.hazard_contacts();
    out.first_contact = run.first_hazard();
    out.furthest_z = run.furthest_z();
    out.health = run.health();
    out.countdown_left = run.countdown_left();
    return out;
}

LevelMeasure measure_level(const CourseScene& scene, const pb_host::Script& solution, const MeasureOptions& options) {
    LevelMeasure m;
    int end_frame = -1;
    const std::vector<FrameEvent> events = frame_events(solution, &end_frame);
    for (const FrameEvent& e : events) {
        m.jumps += is_jump(e) ? 1 : 0;
        m.lane_moves += is_lane_move(e) ? 1 : 0;
    }
    m.solution = play_events(scene, events, end_frame, true);
    // Leaves an event moved late the time to play out: an end at 900 with a cap of 6 becomes 907.
    // A script with no end stays unlimited.
    const int generous_end = end_frame < 0 ? -1 : end_frame + options.cap + 1;
    auto completes = [&](const std::vector<FrameEvent>& variant) { return play_events(scene, variant, generous_end).completed(); };

    if (options.windows && m.solution.completed()) {
        // Widens a frame at a time and stops at the first failure either way: passing at 1 and 2
        // both ways and at +3 but not at -3 gives 2. A pass further out, beyond a failure, does
        // not count.
        auto window_of = [&](int which, int cap) {
            int w = 0;
            while (w < cap && completes(shifted(events, which, w + 1)) && completes(shifted(events, which, -(w + 1)))) ++w;
            return w;
        };
        m.together = window_of(-1, options.cap);
        // The events a batch at a time, in order, each tried no further than the least window of
        // the batches before: no event after can be the tightest with a window wider than that, so
        // the tightest and which event it is come out as with every event tried to the cap.
        m.per_event.assign(events.size(), 0);
        m.tightest = options.cap;
        const std::size_t batch = static_cast<std::size_t>(std::max(1, options.threads));
        for (std::size_t from = 0; from < events.size(); from += batch) {
            const std::size_t n = std::min(batch, events.size() - from);
            // Fixed for the batch, as m.tightest changes only once its jobs are done. With a cap
            // of 6, batches of 2 and true windows 5, 3, 4, 2, the first batch lowers the tightest
            // to 3, and the second records 3 and 2. So per_event may hold less than an event's
            // full window, and may differ with the thread count.
            const int cap = m.tightest;
            run_jobs(n, options.threads, [&](std::size_t k) {
                m.per_event[from + k] = window_of(static_cast<int>(from + k), cap);
            });
            for (std::size_t i = from; i < from + n; ++i)
                if (m.per_event[i] < m.tightest) {
                    m.tightest = m.per_event[i];
                    m.tightest_event = describe(events[i]);
                }
        }
        // Every event moved at random, each on its own, by up to the draw shift.
        CourseRandom random(options.seed);
        // Drawn here in sequence, before the threads start, so the same seed gives the same draws
        // for any number of threads.
        std::vector<std::vector<FrameEvent>> draws(options.draws);
        for (auto& d : draws) {
            d = events;
            // A draw shift of 2 picks one of five values and takes 2 off, giving -2 to +2.
            for (FrameEvent& e : d) e.frame = std::max(0, e.frame + random.below(2 * options.draw_shift + 1) - options.draw_shift);
            std::stable_sort(d.begin(), d.end(), [](const FrameEvent& a, const FrameEvent& b) { return a.frame < b.frame; });
        }
        // Ints and not vector<bool>, whose packed bits could not be written from several threads
        // at once.
        std::vector<int> ok(draws.size(), 0);
        run_jobs(draws.size(), options.threads, [&](std::size_t i) { ok[i] = completes(draws[i]) ? 1 : 0; });
        m.draws = static_cast<int>(draws.size());
        for (int v : ok) m.draws_completed += v;
    }

    if (options.shot && m.solution.handover_frame >= 0) {
        m.keeper_period = keeper_cycle(scene);
        std::vector<FrameEvent> run_in;
        for (const FrameEvent& e : events)
            if (!is_click(e)) run_in.push_back(e);
        const int cycle = static_cast<int>(std::ceil(m.keeper_period / frame_seconds));
        std::vector<int> clicks;
        // Spread evenly over one keeper cycle, the clicks that score stand for the chance of a
        // click at a random moment. A cycle of 220 frames samples offsets 1, 4 and so on to 220,
        // which makes 74 replays.
        for (int f = m.solution.handover_frame + 1; f <= m.solution.handover_frame + std::max(cycle, 1); f += shot_step)
            clicks.push_back(f);
        std::vector<int> scored(clicks.size(), 0);
        run_jobs(clicks.size(), options.threads, [&](std::size_t i) {
            std::vector<FrameEvent> v = run_in;
            FrameEvent click;
            click.frame = clicks[i];
            click.kind = Kind::click;
            click.target = "sut_bt";
            v.push_back(click);
            std::stable_sort(v.begin(), v.end(), [](const FrameEvent& a, const FrameEvent& b) { return a.frame < b.frame; });
            // The limit of 400 frames after the click ends a replay whose shot brings no result.
            scored[i] = play_events(scene, v, clicks[i] + 400).completed() ? 1 : 0;
        });
        m.shot_samples = static_cast<int>(clicks.size());
        int goals = 0;
        for (int s : scored) goals += s;
        m.random_rate = clicks.empty() ? 0 : static_cast<double>(goals) / clicks.size();
        // Tries the shot key pressed at the handover and never released, with the solution's own
        // clicks taken out, to see whether merely holding it scores.
        std::vector<FrameEvent> held = run_in;
        FrameEvent key;
        key.frame = m.solution.handover_frame;
        key.kind = Kind::key_down;
        key.key = pb::Key::b;
        held.push_back(key);
        std::stable_sort(held.begin(), held.end(), [](const FrameEvent& a, const FrameEvent& b) { return a.frame < b.frame; });
        m.held_scores = play_events(scene, held, m.solution.handover_frame + 400).completed();
    }
    return m;
}

}  // namespace pb_courses
