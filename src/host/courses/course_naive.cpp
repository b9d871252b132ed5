#include "host/courses/course_naive.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

#include "game/run/balls.h"
#include "host/courses/course_measure.h"

namespace pb_courses {

namespace {

constexpr int offset_frames = 60;        // the offset is reached in the first second
constexpr float cross_speed = 4;          // m/s with the axis at 1
constexpr int last_onset_frame = 180;     // 3 s
constexpr int onset_step = 3;             // 0.05 s
constexpr double stop_periods[] = {1, 1.5, 2, 2.5, 3};
constexpr double stop_lengths[] = {0.25, 0.5, 1.0};

int frame_of(double seconds) { return static_cast<int>(std::lround(seconds / frame_seconds)); }

// The first frame whose input differs from forward alone at the offset.
int first_difference(const NaiveStrategy& s) {
    if (s.space_from >= 0) return s.space_from;
    if (s.stop_every > 0) return frame_of(s.stop_every);
    return -1;
}

struct Outcome {
    bool won_without_key = false;
    bool won_with_key = false;
    int frames = 0;          // frames run before the verdict was sure
    int handover = -1;       // the first frame the runner is gone, if it handed over
    float furthest_z = 0;
};

// Plays one strategy without the shot key; if the runner hands over, the same run goes on with the
// key held, which is the strategy with the key (see the header). `with_key_from_start` plays the key
// from frame 0 instead, for scenes where that equivalence is not known to hold.
Outcome play(const CourseScene& course, const NaiveStrategy& s, bool with_key_from_start) {
    Outcome out;
    CourseRun run(course);
    pb::GameObject* forward = run.engine().find_any("ForwardButton", true);
    const float axis = static_cast<float>(s.offset / (cross_speed * offset_frames * frame_seconds));
    bool key_down = false;
    run.set_jump_may_come(s.space_from >= 0);
    for (int f = 0;; ++f) {
        pb_engine::InputSink& in = run.input();
        if (f == 0) {
            if (forward) in.press(*forward);
            if (axis != 0) in.set_axis("Vertical", axis);
            if (with_key_from_start) {
                in.key(pb::Key::b, true);
                key_down = true;
            }
        }
        if (f == offset_frames && axis != 0) in.set_axis("Vertical", 0);
        if (s.space_from >= 0 && f == s.space_from) in.key(pb::Key::space, true);
        if (s.stop_every > 0 && forward) {
            const int period = frame_of(s.stop_every), hold = frame_of(s.stop_for);
            if (f > 0 && f % period == 0) in.release(*forward);
            if (f > period && (f - hold) % period == 0) in.press(*forward);
        }
        if (run.handed_over() && out.handover < 0) out.handover = f;
        if (run.handed_over() && !key_down) {
            in.key(pb::Key::b, true);
            key_down = true;
        }
        if (!run.frame()) break;
    }
    out.frames = static_cast<int>(run.frames());
    out.furthest_z = run.furthest_z();
    out.won_with_key = run.completed() && key_down;
    out.won_without_key = run.completed() && !run.handed_over();
    return out;
}

// Whether the shot key can change anything before the hand-over: only through a button that lists
// it and can be pressed, or a behaviour other than the shot ball's that reads it.
bool key_is_idle_before_handover(const CourseScene& course) {
    CourseRun run(course);
    run.frame();  // the runner switches the shot ball off when it starts
    for (const auto& o : run.engine().objects()) {
        const pb::Button* b = o->button();
        if (b && o->active_in_hierarchy() &&
            std::find(b->shortcuts.begin(), b->shortcuts.end(), pb::Key::b) != b->shortcuts.end())
            return false;
        if (o->behaviour<gol_vurusu>() && o->active_in_hierarchy()) return false;
    }
    return true;
}

}  // namespace

std::string NaiveStrategy::text() const {
    char buf[160];
    std::string what = "forward";
    if (space_from >= 0) {
        std::snprintf(buf, sizeof buf, ", Space from %.2f s", space_from * frame_seconds);
        what += buf;
    }
    if (shot_key) what += ", shot key";
    if (stop_every > 0) {
        std::snprintf(buf, sizeof buf, ", released %.2f s every %.2f s", stop_for, stop_every);
        what += buf;
    }
    std::snprintf(buf, sizeof buf, " at %+.2f m", offset);
    return what + buf;
}

std::vector<NaiveStrategy> naive_family(double walkable_half_width) {
    std::vector<NaiveStrategy> family;
    const int offsets = static_cast<int>(std::lround(2 * walkable_half_width / 0.25)) + 1;
    for (int i = 0; i < offsets; ++i) {
        const double x = -walkable_half_width + 0.25 * i;
        for (bool key : {false, true}) {
            NaiveStrategy s;
            s.offset = x;
            s.shot_key = key;
            family.push_back(s);
            for (int f = 0; f <= last_onset_frame; f += onset_step) {
                s.space_from = f;
                family.push_back(s);
            }
        }
        for (double every : stop_periods)
            for (double length : stop_lengths) {
                NaiveStrategy s;
                s.offset = x;
                s.stop_every = every;
                s.stop_for = length;
                family.push_back(s);
            }
    }
    return family;
}

NaiveSweep sweep_naive(const CourseScene& course, int threads) {
    NaiveSweep sweep;
    const std::vector<NaiveStrategy> family = naive_family();
    sweep.strategies = static_cast<int>(family.size());
    const bool share_key = key_is_idle_before_handover(course);

    // A run stands for the strategy without the key and, when sharing, the one with it.
    std::vector<std::size_t> played;
    for (std::size_t i = 0; i < family.size(); ++i)
        if (!family[i].shot_key || !share_key) played.push_back(i);
    // Forward alone at each offset first: it decides which of the others need a run of their own.
    std::vector<std::size_t> trunks;
    for (std::size_t i : played)
        if (first_difference(family[i]) < 0 && !family[i].shot_key) trunks.push_back(i);
    std::vector<Outcome> outcomes(family.size());
    std::vector<bool> done(family.size(), false);
    run_jobs(trunks.size(), threads, [&](std::size_t k) { outcomes[trunks[k]] = play(course, family[trunks[k]], false); });
    for (std::size_t i : trunks) done[i] = true;
    auto trunk_of = [&](const NaiveStrategy& s) -> const Outcome& {
        for (std::size_t t : trunks)
            if (family[t].offset == s.offset) return outcomes[t];
        return outcomes[trunks.front()];
    };
    std::vector<std::size_t> rest;
    for (std::size_t i : played) {
        if (done[i]) continue;
        const NaiveStrategy& s = family[i];
        const Outcome& trunk = trunk_of(s);
        const int differs = first_difference(s);
        const int settled = trunk.handover >= 0 ? trunk.handover : trunk.frames;
        if (differs >= 0 && differs >= settled && !s.shot_key) {
            outcomes[i] = trunk;  // the same inputs until its verdict was sure
            done[i] = true;
            continue;
        }
        rest.push_back(i);
    }
    run_jobs(rest.size(), threads, [&](std::size_t k) {
        const std::size_t i = rest[k];
        outcomes[i] = play(course, family[i], family[i].shot_key);
    });
    sweep.runs = static_cast<int>(trunks.size() + rest.size());
    for (std::size_t i = 0; i < family.size(); ++i) {
        const NaiveStrategy& s = family[i];
        const Outcome* o = &outcomes[i];
        if (s.shot_key && share_key) {
            // Shares the run of the same strategy without the key.
            NaiveStrategy twin = s;
            twin.shot_key = false;
            for (std::size_t j = 0; j < family.size(); ++j)
                if (!family[j].shot_key && family[j].offset == twin.offset && family[j].space_from == twin.space_from &&
                    family[j].stop_every == twin.stop_every && family[j].stop_for == twin.stop_for) {
                    o = &outcomes[j];
                    break;
                }
        }
        sweep.furthest_z = std::max(sweep.furthest_z, o->furthest_z);
        const bool won = s.shot_key ? o->won_with_key : o->won_without_key;
        if (won) sweep.winners.push_back(s);
    }
    return sweep;
}

}  // namespace pb_courses
