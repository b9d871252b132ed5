/*
 * Makes, checks and reports on courses for a command-line tool. make_levels generates the chosen
 * shipped plans in parallel, checks each result and writes a scene and a solution script for those
 * that pass. print_naive_report reads such scenes back and runs simple strategies against them, so
 * it needs the files in place first. print_generated does the generating and checking for a single
 * plan drawn from a seed. Each of the three returns false when something was refused or could not
 * be built or read, and leaves the details in the output stream.
 */
#include "host/courses/course_tools.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <ostream>
#include <sstream>

#include "game/goal/level_catalogue.h"
#include "host/courses/course_checks.h"
#include "host/courses/course_generator.h"
#include "host/courses/course_random.h"
#include "host/courses/level_plans.h"
#include "host/courses/section_catalogue.h"

namespace pb_courses {

namespace {

using clock_type = std::chrono::steady_clock;

// Measured on the steady clock, so a change of the system time cannot distort it.
double seconds_since(clock_type::time_point t) {
    return std::chrono::duration<double>(clock_type::now() - t).count();
}

// No levels asked for means all shipped ones. One unknown index drops the whole selection: the
// result is then empty and `error` says which index it was, and callers take the empty list as
// failure.
std::vector<const LevelPlan*> chosen(const ToolOptions& options, std::string* error) {
    std::vector<const LevelPlan*> out;
    if (options.levels.empty()) {
        for (const LevelPlan& p : shipped_plans()) out.push_back(&p);
        return out;
    }
    for (int index : options.levels) {
        const LevelPlan* p = shipped_plan(index);
        if (!p) {
            if (error) *error = "scene " + std::to_string(index) + " is no level";
            return {};
        }
        out.push_back(p);
    }
    return out;
}

// Used for both writing and reading scenes, so the two stay in step. Build index 7 with role "cup"
// gives "07_cup.json"; a name over 95 characters is cut off.
std::string scene_file_name(const LevelPlan& p) {
    char name[96];
    std::snprintf(name, sizeof name, "%02d_%s.json", p.build_index, p.role.c_str());
    return name;
}

std::string script_file_name(int build_index) {
    char name[40];
    std::snprintf(name, sizeof name, "level%02d_complete.txt", build_index);
    return name;
}

// The solution script as shipped: what the level is, then the events.
std::string script_text(const LevelPlan& plan, const GeneratedLevel& level) {
    std::ostringstream out;
    out << "# " << plan.role << " (scene " << plan.build_index << "), written by pitchburst-sim --make-levels:";
    for (const std::string& k : plan.kinds) out << ' ' << k;
    out << "\n# Forward after a moment's wait; each lane move ends in the middle of its stretch and each jump is in\n"
           "# the middle of the frames it works at; the shot in the middle of the widest gap the keeper leaves.\n";
    std::string text = level.script().to_text();
    // The version line first, as the script format has it.
    const auto eol = text.find('\n');
    // The header goes in after the first newline. If the text had none, find gives npos, npos + 1
    // wraps to 0, and the header lands in front of the whole text.
    return text.substr(0, eol + 1) + out.str() + text.substr(eol + 1);
}

std::string facts_line(const LevelFacts& f, double seconds) {
    const LevelMeasure& m = f.measure;
    // As wide as the sampled form below, 18 characters, so the columns after it line up either
    // way.
    char shot[32] = "shot   -  held -  ";  // not sampled: a course of its own
    if (m.shot_samples > 0)
        std::snprintf(shot, sizeof shot, "shot %3.0f%% held %-3s", m.random_rate * 100, m.held_scores ? "yes" : "no");
    char line[320];
    std::snprintf(line, sizeof line, "%-3d %-16s %6.1fm jumps %2d lanes %2d near %d window %2d/%2d draws %2d/%2d %s naive %zu/%d  %.1fs",
                  f.plan.build_index, f.plan.role.c_str(), f.length, m.jumps, m.lane_moves, m.solution.most_hazards_near,
                  m.together, m.tightest, m.draws_completed, m.draws, shot, f.naive.winners.size(), f.naive.strategies,
                  seconds);
    return line;
}

}  // namespace

bool print_naive_report(std::ostream& out, const std::filesystem::path& scene_dir, const ToolOptions& options) {
    std::string error;
    const auto plans = chosen(options, &error);
    if (plans.empty()) {
        out << error << "\n";
        return false;
    }
    const auto start = clock_type::now();
    bool ok = true;
    int strategies = 0, runs = 0;
    for (const LevelPlan* p : plans) {
        const auto t = clock_type::now();
        auto scene = CourseScene::from_file(scene_dir / scene_file_name(*p), &error);
        // A scene that cannot be loaded fails the report, but the remaining levels are still
        // swept.
        if (!scene) {
            out << p->build_index << " " << error << "\n";
            ok = false;
            continue;
        }
        const NaiveSweep sweep = sweep_naive(*scene, options.threads);
        strategies += sweep.strategies;
        runs += sweep.runs;
        // A level passes when no naive strategy completes it. The intro level passes regardless,
        // though its winners are still counted in the line printed.
        const bool lost = sweep.winners.empty() || p->intro;
        ok = ok && lost;
        char line[256];
        std::snprintf(line, sizeof line, "%-3d %-16s %5d strategies %5d runs  furthest %6.1fm  %4zu complete%s  %.2fs\n",
                      p->build_index, p->role.c_str(), sweep.strategies, sweep.runs, sweep.furthest_z, sweep.winners.size(),
                      p->intro ? " (the first level)" : "", seconds_since(t));
        out << line;
        if (!lost) out << "    such as " << sweep.winners.front().text() << "\n";
    }
    char total[160];
    std::snprintf(total, sizeof total, "%d strategies in %d runs over %zu levels, %d threads: %.1f s\n", strategies, runs,
                  plans.size(), options.threads, seconds_since(start));
    out << total;
    return ok;
}

bool make_levels(std::ostream& out, const std::filesystem::path& scene_dir, const std::filesystem::path& script_dir,
                 const ToolOptions& options) {
    std::string error;
    const auto plans = chosen(options, &error);
    if (plans.empty()) {
        out << error << "\n";
        return false;
    }
    // One slot per plan, at the plan's index. `level` stays empty when generation gave none, and
    // `facts` means something only when `level` is set.
    struct Made {
        std::optional<GeneratedLevel> level;
        LevelFacts facts;
        std::vector<std::string> refusals;
        double seconds = 0;
    };
    std::vector<Made> made(plans.size());
    // Guards `out` alone, so that a level's line and its refusals stay together. The slots need no
    // lock, since each job writes only its own.
    std::mutex print;
    // One level per thread: each runs its own worlds, one at a time.
    run_jobs(plans.size(), options.threads, [&](std::size_t i) {
        const auto t = clock_type::now();
        const LevelPlan& plan = *plans[i];
        Generated g = generate(plan, SectionCatalogue::shipped(), GenerateOptions{1});
        Made& m = made[i];
        m.refusals = g.refusals;
        if (g.level) {
            // The facts read the scene and script through g.level, so they must be taken before it
            // is moved into the slot.
            m.facts = level_facts(plan, *g.level->scene, g.level->script(), true, 1);
            for (const std::string& r : check_level(m.facts)) m.refusals.push_back(r);
            m.level = std::move(g.level);
        }
        m.seconds = seconds_since(t);
        const std::lock_guard lock(print);
        if (m.level) out << facts_line(m.facts, m.seconds) << "\n";
        else out << plan.build_index << " " << plan.role << ": not built\n";
        for (const std::string& r : m.refusals) out << "    refused: " << r << "\n";
        out.flush();
    });
    bool ok = true;
    std::vector<LevelFacts> facts;
    // Files are written here in plan order, once the jobs are done. A level with any refusal, from
    // the generator or from the checks, is skipped and its files on disk stay as they were; the
    // others are still written.
    for (std::size_t i = 0; i < plans.size(); ++i) {
        Made& m = made[i];
        if (!m.level || !m.refusals.empty()) {
            ok = false;
            continue;
        }
        facts.push_back(m.facts);
        std::ofstream(scene_dir / scene_file_name(*plans[i])) << m.level->scene_file_text();
        std::ofstream(script_dir / script_file_name(plans[i]->build_index)) << script_text(*plans[i], *m.level);
    }
    // The check across levels needs facts for the full set, so it runs only when every level
    // passed and as many were chosen as are shipped. It comes after the writing: a refusal here
    // changes the result, not the files.
    if (ok && plans.size() == shipped_plans().size())
        for (const std::string& r : check_thirty(facts)) {
            out << "refused: " << r << "\n";
            ok = false;
        }
    return ok;
}

// The same seed gives the same plan only while the order of the draws and the order of the pool
// stay as they are: the look is drawn first, then the kinds.
LevelPlan plan_for_seed(std::uint64_t seed) {
    CourseRandom random(seed);
    static const char* leagues[] = {"amateur", "league1", "season1", "season2", "season3"};
    // Played as a season-2 level: its goal handler, its slack, its keeper.
    const pb_game::level_entry& entry = pb_game::level_catalogue()[20];
    LevelPlan p;
    p.role = "course";
    p.handler = std::string(entry.handler);
    p.levelnumber = entry.levelnumber;
    p.league = "season2";
    p.look = leagues[random.below(5)];
    p.rank = 3;
    p.seed = seed;
    p.difficulty = 0.65;
    p.window = 3;
    p.goal_rate = 0.45;
    std::vector<std::string> pool = SectionCatalogue::shipped().pool("pro");
    p.kinds.push_back("beam_jog");
    // Each kind drawn leaves the pool, so it cannot be picked twice. Drawing long_jump uses up a
    // turn without adding it, because it is always put last: five draws give seven kinds in all,
    // or six if long_jump was among them.
    for (int i = 0; i < 5 && !pool.empty(); ++i) {
        const int at = random.below(static_cast<int>(pool.size()));
        if (pool[at] != "long_jump") p.kinds.push_back(pool[at]);
        pool.erase(pool.begin() + at);
    }
    p.kinds.push_back("long_jump");
    return p;
}

bool print_generated(std::ostream& out, std::uint64_t seed, const std::filesystem::path& dir, int threads) {
    const auto start = clock_type::now();
    LevelPlan plan = plan_for_seed(seed);
    const std::string look = plan.look;
    Generated g = generate(plan, SectionCatalogue::shipped(), GenerateOptions{threads});
    out << "seed " << seed << ": " << look << " look, kinds";
    for (const std::string& k : plan.kinds) out << ' ' << k;
    out << "\n";
    for (const std::string& r : g.refusals) out << "    refused: " << r << "\n";
    if (!g.level) return false;
    // Passes on the measure the generator already holds, which make_levels does not do.
    const LevelFacts facts = level_facts(plan, *g.level->scene, g.level->script(), true, threads, &g.level->measure);
    const std::vector<std::string> refusals = check_level(facts);
    out << facts_line(facts, seconds_since(start)) << "\n";
    for (const std::string& r : refusals) out << "    refused: " << r << "\n";
    // An empty `dir` means report only. Unlike in make_levels, a refused course is written too,
    // and the script goes out without the added header. Seed 5 gives course_5.json and
    // course_5.txt.
    if (!dir.empty()) {
        const std::string base = "course_" + std::to_string(seed);
        std::ofstream(dir / (base + ".json")) << g.level->scene_file_text();
        std::ofstream(dir / (base + ".txt")) << g.level->script().to_text();
    }
    // Only the refusals of check_level decide the result here; those of the generator are printed
    // above but do not count once there is a level.
    return refusals.empty();
}

}  // namespace pb_courses
