#include "host/courses/course_generator.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "host/courses/course_keeper.h"
#include "host/courses/course_measure.h"
#include "host/make_game.h"

namespace pb_courses {

namespace {

// A course of its own (made from a seed) stands in no ramp of thirty levels: its window need only be
// met, with no more than the couple of frames over that the shipped levels allow, and the starts of
// its moving parts and the long jump's gap are searched in coarser steps. The thirty keep theirs.
bool own_course(const LevelPlan& plan) { return plan.build_index < 0; }

constexpr int centring_passes = 1;
// How far past a moving part a trial runs before it counts as passed.
constexpr double trial_overrun = 0.6;
constexpr int click_step = 3;    // frames between the clicks tried
constexpr int click_margin = 8;  // frames between the hand-over and the first click tried, past the window
constexpr double jump_overrun = 7;  // a trial of a jump runs this far past its centre: it has landed
constexpr int centring_reach = 12;   // frames a jump is moved each way to find its ends

struct Trial {
    bool passed = false;
    std::string why;
};

std::string where_it_ended(const PilotRun& run) {
    return std::string(run_end_name(run.end)) + " after " + std::to_string(run.frames) + " frames";
}

// The middle of the longest run of `true` around the circle of candidates; -1 if none.
int middle_of_longest(const std::vector<bool>& ok) {
    const int n = static_cast<int>(ok.size());
    int best_start = -1, best_len = 0;
    for (int start = 0; start < n; ++start) {
        if (!ok[start] || ok[(start + n - 1) % n]) continue;  // a run starts here
        int len = 0;
        while (len < n && ok[(start + len) % n]) ++len;
        if (len > best_len) {
            best_len = len;
            best_start = start;
        }
    }
    if (best_start < 0) {
        if (std::all_of(ok.begin(), ok.end(), [](bool b) { return b; })) return 0;
        return -1;
    }
    return (best_start + (best_len - 1) / 2) % n;
}

class Tuner {
public:
    Tuner(const LevelPlan& plan, const SectionCatalogue& catalogue) : plan_(plan), catalogue_(catalogue) {
        phase_candidates_ = own_course(plan) ? 12 : 24;
        tuning_.keeper = keeper_for(plan);
        tuning_.precision_gap = 8.0;
        precision_window_ = plan.window;
        tuning_.phases.resize(plan.kinds.size());
        for (std::size_t i = 0; i < plan.kinds.size(); ++i) tuning_.phases[i].assign(phase_count(plan.kinds[i]), 0.5);
    }

    // The course and its scene as the tuning stands; false with the reason in refusals.
    bool build(Course& course, std::unique_ptr<CourseScene>& scene) {
        std::string error;
        course = lay_out(plan_, tuning_, catalogue_, &error);
        if (!error.empty()) return refuse(error);
        scene = scene_of(course, &error);
        if (!scene) return refuse("the scene does not load: " + error);
        return true;
    }

    bool refuse(const std::string& why) {
        refusals_.push_back(why);
        return false;
    }

    // Each moving part in course order: the middle of the phases that work.
    bool tune_phases() {
        Course course;
        std::unique_ptr<CourseScene> scene;
        if (!build(course, scene)) return false;
        const std::vector<CourseTimed> parts = course.timed;
        for (const CourseTimed& t : parts) {
            const int section = course.plan_section[t.section];
            std::vector<char> ok(phase_candidates_, 0), forced(phase_candidates_, 0), built(phase_candidates_, 1),
                robust(phase_candidates_, 1);
            run_jobs(phase_candidates_, threads_, [&](std::size_t i) {
                Tuning trial = tuning_;
                trial.phases[section][t.part.phase] = (static_cast<double>(i) + 0.5) / phase_candidates_;
                std::string error;
                const Course c = lay_out(plan_, trial, catalogue_, &error);
                const std::unique_ptr<CourseScene> s = error.empty() ? scene_of(c, &error) : nullptr;
                if (!s) {
                    built[i] = 0;
                    return;
                }
                PilotOptions o = options();
                o.stop_z = t.part.z_to + trial_overrun;
                const PilotRun run = fly(*s, c, o);
                ok[i] = run.passed && run.contacts == 0;
                if (!ok[i]) return;
                // A player who sets off a little early or late must pass it too.
                for (int by : {-start_slack(), start_slack()}) {
                    PilotOptions shifted = o;
                    shifted.start_frame += by;
                    const PilotRun other = fly(*s, c, shifted);
                    if (!(other.passed && other.contacts == 0)) robust[i] = 0;
                }
                PilotOptions against = o;
                switch (t.part.mode) {
                    case TimedMode::jump: against.skip_jump = t.jump; break;
                    case TimedMode::duck: against.extra_jump = (t.part.z_from + t.part.z_to) / 2; break;
                    case TimedMode::lane: against.skip_lane = t.lane; break;
                    default: forced[i] = 1; return;
                }
                const PilotRun other = fly(*s, c, against);
                forced[i] = !(other.passed && other.contacts == 0);
            });
            if (std::find(built.begin(), built.end(), 0) != built.end()) return refuse(t.part.what + ": a start of it does not build");
            std::vector<bool> best(phase_candidates_), both(phase_candidates_), any(phase_candidates_);
            for (int i = 0; i < phase_candidates_; ++i) {
                best[i] = ok[i] && forced[i] && robust[i];
                both[i] = ok[i] && forced[i];
                any[i] = ok[i];
            }
            int pick = middle_of_longest(best);
            if (pick < 0) pick = middle_of_longest(both);
            if (pick < 0) pick = middle_of_longest(any);
            if (pick < 0) return refuse(t.part.what + ": no start of it lets the route through");
            tuning_.phases[section][t.part.phase] = (pick + 0.5) / phase_candidates_;
        }
        return true;
    }

    // The frames around the pilot's own at which route jump `j` passes: how far it may move each way.
    bool jump_reach(const Course& course, const CourseScene& scene, std::size_t j, int* frame, int* early, int* late) {
        PilotOptions o = options();
        const PilotRun base = fly(scene, course, o);
        int taps = 0;
        *frame = -1;
        for (const FrameEvent& e : base.events)
            if (e.kind == pb_host::ScriptEvent::Kind::tap && taps++ == static_cast<int>(j)) *frame = e.frame;
        if (*frame < 0) return refuse("the route's jump " + std::to_string(j + 1) + " is never taken: " + where_it_ended(base));
        o.stop_z = course.jumps[j].z_center + jump_overrun;
        auto passes = [&](int at) {
            PilotOptions t = o;
            t.jump_at[static_cast<int>(j)] = at;
            const PilotRun r = fly(scene, course, t);
            return r.passed && r.contacts == 0;
        };
        *early = *late = -1;
        if (!passes(*frame)) return true;
        int side[2] = {0, 0};
        run_jobs(2, threads_, [&](std::size_t k) {
            const int sign = k == 0 ? -1 : 1;
            while (side[k] < centring_reach && passes(*frame + sign * (side[k] + 1))) ++side[k];
        });
        *early = side[0];
        *late = side[1];
        return true;
    }

    // The long jump's gap for the level's window: the widest gap whose jump, taken in the middle of
    // the frames it works at, may still move the level's window each way.
    bool tune_precision() {
        int section = -1;
        for (std::size_t i = 0; i < plan_.kinds.size(); ++i)
            if (plan_.kinds[i] == "long_jump") section = static_cast<int>(i);
        if (section < 0) return true;
        auto window_at = [&](double gap, int* w) {
            tuning_.precision_gap = gap;
            Course course;
            std::unique_ptr<CourseScene> scene;
            if (!build(course, scene)) return false;
            std::size_t j = 0;
            for (std::size_t si = 0, seen = 0; si < course.sections.size(); ++si) {
                if (course.plan_section[si] == section) j = seen;
                seen += course.sections[si].jumps.size();
            }
            int frame = 0, early = 0, late = 0;
            if (!jump_reach(course, *scene, j, &frame, &early, &late)) return false;
            *w = early < 0 ? -1 : (early + late) / 2;
            return true;
        };
        double lo = 6.0, hi = 10.9;  // the window at lo is wide, at hi it is shut
        const int steps = own_course(plan_) ? 5 : 7;
        for (int step = 0; step < steps; ++step) {
            const double mid = std::round((lo + hi) / 2 * 100) / 100;
            int w = 0;
            if (!window_at(mid, &w)) return false;
            if (w >= precision_window_) lo = mid;
            else hi = mid;
        }
        int w = 0;
        if (!window_at(lo, &w)) return false;
        if (w < precision_window_)
            return refuse("the long jump cannot be made to leave " + std::to_string(precision_window_) + " frames each way");
        return true;
    }

    // Each jump in turn moved to the middle of the frames it can be taken at, the ones before it
    // already set and the pilot flying on after it.
    // `strict`: a jump that does not pass where the pilot takes it refuses the level; otherwise it is
    // left to the pilot, for a later pass once the moving parts are set again.
    bool centre_jumps(bool strict) {
        Course course;
        std::unique_ptr<CourseScene> scene;
        if (!build(course, scene)) return false;
        for (std::size_t j = 0; j < course.jumps.size(); ++j) {
            int frame = 0, early = 0, late = 0;
            if (!jump_reach(course, *scene, j, &frame, &early, &late)) return false;
            if (early < 0) {
                if (strict) return refuse("the route's jump " + std::to_string(j + 1) + " does not pass");
                jump_frames_.erase(static_cast<int>(j));
                continue;
            }
            jump_frames_[static_cast<int>(j)] = frame + (late - early) / 2;
        }
        return true;
    }

    // Each event of the script in turn moved to the middle of the frames it completes the level at,
    // all the others where they are: the script a player can follow with the most room for error.
    std::vector<FrameEvent> centre_events(const CourseScene& scene, std::vector<FrameEvent> events, int end_frame) const {
        const int reach = own_course(plan_) ? plan_.window + 3 : 2 * plan_.window + 4;
        auto completes = [&](const std::vector<FrameEvent>& v) {
            std::vector<FrameEvent> sorted = v;
            std::stable_sort(sorted.begin(), sorted.end(), [](const FrameEvent& a, const FrameEvent& b) { return a.frame < b.frame; });
            return play_events(scene, sorted, end_frame + reach).completed();
        };
        for (int pass = 0; pass < centring_passes; ++pass) {
            bool moved = false;
            for (std::size_t i = 0; i < events.size(); ++i) {
                std::vector<int> side(2, 0);
                run_jobs(2, threads_, [&](std::size_t k) {
                    const int sign = k == 0 ? -1 : 1;
                    int n = 0;
                    while (n < reach) {
                        std::vector<FrameEvent> v = events;
                        v[i].frame = std::max(0, v[i].frame + sign * (n + 1));
                        if (!completes(v)) break;
                        ++n;
                    }
                    side[k] = n;
                });
                const int shift = (side[1] - side[0]) / 2;
                if (shift != 0) {
                    events[i].frame = std::max(0, events[i].frame + shift);
                    moved = true;
                }
            }
            if (!moved) break;
        }
        std::stable_sort(events.begin(), events.end(), [](const FrameEvent& a, const FrameEvent& b) { return a.frame < b.frame; });
        return events;
    }

    // How many frames early or late a start the moving parts are set for.
    [[nodiscard]] int start_slack() const { return plan_.window + 2; }

    [[nodiscard]] PilotOptions options() const {
        PilotOptions o;
        // A moment's wait before the first press: the start may then come early as well as late.
        o.start_frame = start_slack();
        o.jump_at = jump_frames_;
        return o;
    }

    // The clicks from just after the hand-over over one and a half keeper cycles, every few frames,
    // then frame by frame at the ends of the widest run of goals. False when nothing scores.
    bool find_shot(const Course& course, const CourseScene& scene, ShotFacts& shot) {
        const int span = static_cast<int>(std::ceil(shot.period * 1.15 / frame_seconds));
        const int cycle = static_cast<int>(std::ceil(shot.period / frame_seconds));
        // A player who comes a little late still hands over before the click.
        const int earliest = shot.handover_frame + plan_.window + click_margin;
        std::vector<int> frames;
        std::vector<int> goal;
        for (int f = earliest; f <= earliest + span; f += click_step) frames.push_back(f);
        goal.assign(frames.size(), 0);
        run_jobs(frames.size(), threads_, [&](std::size_t i) {
            PilotOptions o = options();
            o.click_frame = frames[i];
            goal[i] = fly(scene, course, o).completed() ? 1 : 0;
        });
        int scored = 0, tried = 0;
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (frames[i] < earliest + cycle) {
                ++tried;
                scored += goal[i];
            }
        shot.random_rate = tried ? static_cast<double>(scored) / tried : 0;
        int best_start = -1, best_len = 0;
        for (std::size_t i = 0; i < goal.size(); ++i) {
            if (!goal[i] || (i > 0 && goal[i - 1])) continue;
            std::size_t len = 0;
            while (i + len < goal.size() && goal[i + len]) ++len;
            if (static_cast<int>(len) > best_len) {
                best_len = static_cast<int>(len);
                best_start = static_cast<int>(i);
            }
        }
        if (best_start < 0) return false;
        auto scores = [&](int f) {
            PilotOptions o = options();
            o.click_frame = f;
            return fly(scene, course, o).completed();
        };
        int first = frames[best_start], last = frames[best_start + best_len - 1];
        while (first - 1 >= earliest && scores(first - 1)) --first;
        while (scores(last + 1)) ++last;
        shot.window_first = first;
        shot.window_last = last;
        shot.click_frame = (first + last) / 2;
        return true;
    }

    // The scoring run was found every few frames, so a miss between two goals (a goal wall passing)
    // can sit inside it: every frame of it tried, the middle of the widest run that all score.
    bool settle_shot(const Course& course, const CourseScene& scene, ShotFacts& shot) {
        const int n = shot.window_last - shot.window_first + 1;
        if (n <= 0) return false;
        std::vector<char> scored(static_cast<std::size_t>(n), 0);
        run_jobs(static_cast<std::size_t>(n), threads_, [&](std::size_t i) {
            PilotOptions o = options();
            o.click_frame = shot.window_first + static_cast<int>(i);
            scored[i] = fly(scene, course, o).completed() ? 1 : 0;
        });
        int best_start = -1, best_len = 0;
        for (int i = 0; i < n; ++i) {
            if (!scored[i] || (i > 0 && scored[i - 1])) continue;
            int len = 0;
            while (i + len < n && scored[i + len]) ++len;
            if (len > best_len) {
                best_len = len;
                best_start = i;
            }
        }
        if (best_start < 0) return false;
        shot.window_first += best_start;
        shot.window_last = shot.window_first + best_len - 1;
        shot.click_frame = (shot.window_first + shot.window_last) / 2;
        return true;
    }

    bool finish(GeneratedLevel& out) {
        Course course;
        std::unique_ptr<CourseScene> scene;
        if (!build(course, scene)) return false;
        PilotRun run = fly(*scene, course, options());
        if (run.handover_frame < 0) return refuse("the route does not reach the shot zone: " + where_it_ended(run));
        const int handover = run.handover_frame;
        ShotFacts& shot = out.shot;
        shot.handover_frame = handover;
        // The keeper (and the goal wall) in the way of a shot made the moment the runner hands over;
        // on a professional level, moved on a little until a shot key held from then on does not score.
        const KeeperSetup chosen = tuning_.keeper;
        for (double later : {0.0, 0.15, -0.15, 0.3, -0.3, 0.45}) {
            tuning_.keeper = chosen;
            start_keeper_in_the_way(plan_, tuning_.keeper, (handover + 2) * frame_seconds + 0.15 + later);
            if (!build(course, scene)) return false;
            PilotOptions held = options();
            held.hold_shot = true;
            shot.held_scores = fly(*scene, course, held).completed();
            if (!plan_.professional() || !shot.held_scores) break;
        }
        shot.period = keeper_period(plan_, tuning_.keeper);
        for (int attempt = 0;; ++attempt) {
            shot.modelled_rate = modelled_goal_rate(plan_, tuning_.keeper);
            if (!find_shot(course, *scene, shot)) return refuse("no click after the hand-over scores");
            const int window = std::min(shot.click_frame - shot.window_first, shot.window_last - shot.click_frame);
            // On a level with a goal wall its gap is the level's window, to the frame.
            KeeperSetup& k = tuning_.keeper;
            if (!k.goal_wall || window == plan_.window || attempt == 3) break;
            k.wall_reach += (plan_.window - window) * k.wall_speed / 60;
            start_keeper_in_the_way(plan_, k, (handover + 2) * frame_seconds + 0.15);
            if (!build(course, scene)) return false;
        }

        // The countdown: what the solution needs, with the league's margin.
        PilotOptions final_options = options();
        final_options.click_frame = shot.click_frame;
        PilotRun clicked = fly(*scene, course, final_options);
        // Only a course of its own: a shipped level refused here went on to another variant, and
        // must still.
        if (!clicked.completed() && own_course(plan_) && settle_shot(course, *scene, shot)) {
            final_options.click_frame = shot.click_frame;
            clicked = fly(*scene, course, final_options);
        }
        if (!clicked.completed()) return refuse("the solution's shot does not score");
        out.solution_time = clicked.goal_at;
        tuning_.countdown = countdown_for(plan_, clicked.goal_at + 0.2);
        if (!build(course, scene)) return false;
        const PilotRun solved = fly(*scene, course, final_options);
        if (!solved.completed()) return refuse("the solution does not complete the level with its countdown");
        out.solution = centre_events(*scene, solved.events, solved.frames + 30);
        out.end_frame = solved.frames + 30;
        out.course = std::move(course);
        out.scene = std::move(scene);
        // The script, as it will be shipped, once more through the plain script player.
        const RunResult replay = play_script(*out.scene, out.script());
        if (!replay.completed())
            return refuse(std::string("the solution's script does not complete the level: ") + run_end_name(replay.end));
        return true;
    }

    std::vector<std::string> refusals_;

private:
    std::map<int, int> jump_frames_;
    int threads_ = 2;
    int phase_candidates_ = 24;
    int precision_window_ = 0;

public:
    void set_precision_window(int w) {
        precision_window_ = w;
        jump_frames_.clear();
    }
    void set_threads(int n) { threads_ = n; }

private:
    const LevelPlan& plan_;
    const SectionCatalogue& catalogue_;
    Tuning tuning_;
};

}  // namespace

std::string GeneratedLevel::scene_file_text() const { return scene_text(course.scene); }

double countdown_for(const LevelPlan& plan, double need) {
    double factor = 1.6;
    if (plan.league == "amateur") factor = 1.9;
    else if (plan.league == "season1") factor = 1.35;
    else if (plan.league == "season2") factor = 1.3;
    else if (plan.league == "season3") factor = 1.25;
    return std::ceil(std::max(need * factor, need + 7));
}

std::unique_ptr<CourseScene> scene_of(const Course& course, std::string* error) {
    return CourseScene::from_json(course.scene, pb_host::scenes_dir(), error);
}

MeasureOptions measure_options(const LevelPlan& plan, int threads) {
    MeasureOptions m;
    // Far enough to tell a window of more than a couple of frames over the level's.
    m.cap = own_course(plan) ? plan.window + 3 : plan.window + 4;
    m.threads = threads;
    m.seed = plan.seed;
    // The random shot's rate and the held shot key are rules of the thirty's ramp; a course of its
    // own has the shot the generator found (ShotFacts) and the naive sweep's held key.
    m.shot = !own_course(plan);
    return m;
}

bool better_try(const LevelMeasure* best, const LevelMeasure& now, int window) {
    if (!best) return true;
    auto met = [window](const LevelMeasure& m) { return m.tightest >= window && m.draws_completed == m.draws; };
    if (met(now)) return !met(*best) || now.tightest < best->tightest;
    return !met(*best) && best->tightest < window && now.tightest > best->tightest;
}

namespace {

// The level's window, or a frame or two more, and every draw survived.
bool acceptable(const LevelPlan& plan, const LevelMeasure& m) {
    // The first level has no long jump to narrow it: at least its window is enough.
    const bool narrow_enough = plan.intro || m.tightest <= plan.window + 2;
    return m.tightest >= std::max(2, plan.window) && narrow_enough && m.draws_completed == m.draws;
}

Generated generate_once(const LevelPlan& plan, const SectionCatalogue& catalogue, const GenerateOptions& options) {
    Generated out;
    Tuner tuner(plan, catalogue);
    tuner.set_threads(options.threads);
    if (!tuner.tune_phases()) {
        out.refusals = tuner.refusals_;
        return out;
    }
    // The long jump is set for a little more than the level's window, since the rest of the run
    // moves it too; then closer or wider until the measured window is the level's.
    // With a goal wall the shot sets the window and the long jump need only survive the draws.
    const bool walled = keeper_for(plan).goal_wall;
    // A course of its own starts where the shipped walled levels end up: at 4 or 5 frames its long
    // jump mostly fails the draws, and each try costs a whole solution and its measure.
    int precision = walled ? (own_course(plan) ? 6 : 4) : plan.window + 2;
    std::optional<GeneratedLevel> best;
    // The long thirty's last levels need a few more steps of the long jump to reach their draws; a
    // course of its own keeps to four, as its pinned courses were made with.
    const int attempts = own_course(plan) ? 4 : 8;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        tuner.set_precision_window(precision);
        GeneratedLevel level;
        // The jumps settled move the runner a little at the moving parts: they are set once more.
        if (!tuner.tune_precision()) break;
        if (!tuner.centre_jumps(false)) break;
        if (!tuner.tune_phases()) break;
        if (!tuner.centre_jumps(true)) break;
        if (!tuner.finish(level)) break;
        level.measure = measure_level(*level.scene, level.script(), measure_options(plan, options.threads));
        const int got = level.measure.tightest;
        const bool drawn = level.measure.draws_completed == level.measure.draws;
        const bool fits = got >= plan.window && got <= plan.window + 1 && drawn;
        // Only the long jump's gap is tuned here: the last tap, or the start, which moves every event
        // against the runner. A window set by anything else stays.
        int last_tap = -1;
        for (const FrameEvent& e : level.solution)
            if (e.kind == pb_host::ScriptEvent::Kind::tap) last_tap = e.frame;
        // Nothing under the cap: the long jump can be made tighter.
        const bool jump_bound = level.measure.tightest_event.empty() ||
                                level.measure.tightest_event == "tap Space at " + std::to_string(last_tap) ||
                                level.measure.tightest_event.rfind("press ForwardButton", 0) == 0;
        const bool better = better_try(best ? &best->measure : nullptr, level.measure, plan.window);
        if (own_course(plan) && got >= plan.window && got <= plan.window + 2 && drawn) {
            best = std::move(level);
            break;
        }
        if (better) best = std::move(level);
        if (fits || (!jump_bound && drawn)) break;
        precision += got < plan.window || !drawn ? 1 : -1;
        if (precision < 1) break;
    }
    if (best) out.level = std::move(best);
    else out.refusals = tuner.refusals_;
    return out;
}

}  // namespace

Generated generate(const LevelPlan& plan, const SectionCatalogue& catalogue, const GenerateOptions& options) {
    // A plan whose course leaves too little room (or too much) is drawn again from seeds of its own
    // seed, in a fixed order: the same plan always ends on the same course.
    Generated best;
    // A course of its own that is refused is passed over for the next seed: no redraws.
    const int variants = own_course(plan) ? 1 : 3;
    for (int variant = 0; variant < variants; ++variant) {
        LevelPlan p = plan;
        p.variant = variant;
        Generated g = generate_once(p, catalogue, options);
        if (g.level && acceptable(plan, g.level->measure)) return g;
        const bool closer = g.level && (!best.level || (g.level->measure.draws_completed >= best.level->measure.draws_completed &&
                                                        g.level->measure.tightest >= best.level->measure.tightest));
        if (!best.level && !g.level && best.refusals.empty()) best.refusals = g.refusals;
        if (closer) best = std::move(g);
    }
    return best;
}

}  // namespace pb_courses
