#include "host/courses/course_generator.h"

#include <algorithm>
#include <cmath>

#include "host/courses/course_keeper.h"
#include "host/make_game.h"

namespace pb_courses {

namespace {

constexpr int phase_candidates = 16;
// How far past a moving part a trial runs: its hits land 0.3 s after the contact.
constexpr double trial_overrun = 4;
constexpr int click_step = 3;  // frames between the clicks tried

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
        tuning_.keeper = keeper_for(plan);
        tuning_.precision_gap = 8.0;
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
            std::vector<bool> ok(phase_candidates), forced(phase_candidates);
            for (int i = 0; i < phase_candidates; ++i) {
                tuning_.phases[section][t.part.phase] = (i + 0.5) / phase_candidates;
                Course c;
                std::unique_ptr<CourseScene> s;
                if (!build(c, s)) return false;
                PilotOptions o;
                o.stop_z = t.part.z_to + trial_overrun;
                const PilotRun run = fly(*s, c, o);
                ok[i] = run.passed && run.hits == 0;
                if (!ok[i]) continue;
                PilotOptions against = o;
                switch (t.part.mode) {
                    case TimedMode::jump: against.skip_jump = t.jump; break;
                    case TimedMode::duck: against.extra_jump = (t.part.z_from + t.part.z_to) / 2; break;
                    case TimedMode::lane: against.skip_lane = t.lane; break;
                    default: forced[i] = true; continue;
                }
                const PilotRun other = fly(*s, c, against);
                forced[i] = !(other.passed && other.hits == 0);
            }
            std::vector<bool> both(phase_candidates);
            for (int i = 0; i < phase_candidates; ++i) both[i] = ok[i] && forced[i];
            int pick = middle_of_longest(both);
            if (pick < 0) pick = middle_of_longest(ok);
            if (pick < 0) return refuse(t.part.what + ": no start of it lets the route through");
            tuning_.phases[section][t.part.phase] = (pick + 0.5) / phase_candidates;
        }
        return true;
    }

    bool finish(GeneratedLevel& out) {
        Course course;
        std::unique_ptr<CourseScene> scene;
        if (!build(course, scene)) return false;
        PilotRun run = fly(*scene, course);
        if (run.handover_frame < 0) return refuse("the route does not reach the shot zone: " + where_it_ended(run));
        // The keeper stands in the way of a shot made the moment the runner hands over.
        start_keeper_in_the_way(plan_, tuning_.keeper, (run.handover_frame + 2) * frame_seconds + 0.15);
        if (!build(course, scene)) return false;
        run = fly(*scene, course);
        if (run.handover_frame < 0) return refuse("the route does not reach the shot zone: " + where_it_ended(run));
        ShotFacts& shot = out.shot;
        shot.handover_frame = run.handover_frame;
        shot.period = keeper_period(plan_, tuning_.keeper);
        shot.modelled_rate = modelled_goal_rate(plan_, tuning_.keeper);

        // The clicks of one and a half keeper cycles from the hand-over: the widest run of goals.
        const int span = static_cast<int>(std::ceil(shot.period * 1.5 / frame_seconds));
        const int cycle = static_cast<int>(std::ceil(shot.period / frame_seconds));
        std::vector<int> frames;
        std::vector<bool> goal;
        std::vector<double> goal_time;
        int scored_in_cycle = 0, tried_in_cycle = 0;
        for (int f = shot.handover_frame + 1; f <= shot.handover_frame + 1 + span; f += click_step) {
            PilotOptions o;
            o.click_frame = f;
            const PilotRun shot_run = fly(*scene, course, o);
            frames.push_back(f);
            goal.push_back(shot_run.completed());
            goal_time.push_back(shot_run.completed() ? shot_run.frames * frame_seconds : -1);
            if (f <= shot.handover_frame + cycle) {
                ++tried_in_cycle;
                scored_in_cycle += shot_run.completed() ? 1 : 0;
            }
        }
        shot.random_rate = tried_in_cycle ? static_cast<double>(scored_in_cycle) / tried_in_cycle : 0;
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
        if (best_start < 0) return refuse("no click after the hand-over scores");
        const int mid = best_start + (best_len - 1) / 2;
        shot.window_first = frames[best_start];
        shot.window_last = frames[best_start + best_len - 1];
        shot.click_frame = frames[mid];
        PilotOptions held;
        held.hold_shot = true;
        shot.held_scores = fly(*scene, course, held).completed();

        // The countdown: what the solution needs, with the league's margin.
        PilotOptions final_options;
        final_options.click_frame = shot.click_frame;
        const PilotRun clicked = fly(*scene, course, final_options);
        if (!clicked.completed()) return refuse("the solution's shot does not score");
        const double goal_at = clicked.goal_at;
        out.solution_time = goal_at;
        tuning_.countdown = countdown_for(plan_, goal_at + 0.2);
        if (!build(course, scene)) return false;
        const PilotRun solved = fly(*scene, course, final_options);
        if (!solved.completed()) return refuse("the solution does not complete the level with its countdown");
        out.solution = solved.events;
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

Generated generate(const LevelPlan& plan, const SectionCatalogue& catalogue) {
    Generated out;
    Tuner tuner(plan, catalogue);
    GeneratedLevel level;
    if (tuner.tune_phases() && tuner.finish(level)) out.level = std::move(level);
    out.refusals = tuner.refusals_;
    return out;
}

}  // namespace pb_courses
