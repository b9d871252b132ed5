/*
 * Measures a level's scene and solution into a LevelFacts and turns such facts into readable
 * lines, one for a broken rule, so an empty list means the rules checked were kept. level_facts
 * does the playing and measuring; the checks after it only read its results, so they need levels
 * already measured. check_level judges one level by itself, while check_variety and check_ramp
 * compare a whole list and check_thirty joins their lines. The list must be in playing order,
 * because neighbours, the front and the back are compared by position.
 */
#include "host/courses/course_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "game/run/hareket_kure.h"
#include "host/courses/course_generator.h"

namespace pb_courses {

namespace {

constexpr double most_kind_share = 0.6;
constexpr int fewest_kinds = 24;
// The longest professional level must be at least 1.4 times the shortest: 100 m asks for about 140
// m.
constexpr double length_spread = 0.4;
// Both ends of these ranges are allowed. They are fractions, and the messages in check_ramp name
// only the rough middle of each.
constexpr double first_rate_low = 0.65, first_rate_high = 0.85;
constexpr double last_rate_low = 0.25, last_rate_high = 0.45;

std::string name_of(const LevelFacts& l) { return "scene " + std::to_string(l.plan.build_index) + " (" + l.plan.role + ")"; }

// The buffer holds 31 characters and the ending null; snprintf cuts anything longer instead of
// writing past it.
std::string fixed(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

struct Box {
    pb::Vec3 low, high;
};
// The collider's box in world space. The object must have a collider, since it is dereferenced
// unchecked. A sphere takes its scaled x size as the diameter on all three axes. Rotation is
// applied to the offset of the centre, while the half sizes stay along the world axes.
Box box_of(const pb::GameObject& o) {
    const pb::Collider& c = *o.collider();
    const pb::Vec3 s = c.size.scaled(o.transform().lossy_scale());
    const pb::Vec3 half = c.shape == pb::ShapeKind::sphere ? pb::Vec3{s.x / 2, s.x / 2, s.x / 2} : s * 0.5f;
    const pb::Vec3 centre = o.transform().position() + o.transform().rotation().rotate(c.center.scaled(o.transform().lossy_scale()));
    return {centre - half, centre + half};
}

}  // namespace

// Sets make a kind repeated within one level count once. For a, b, c against b, c, d, both is 2
// and either is 3 + 3 - 2 = 4, giving 0.5. Two empty lists give 0 instead of a division by zero.
double kind_share(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const std::set<std::string> sa(a.begin(), a.end()), sb(b.begin(), b.end());
    std::size_t both = 0;
    for (const auto& k : sa) both += sb.count(k);
    const std::size_t either = sa.size() + sb.size() - both;
    return either ? static_cast<double>(both) / static_cast<double>(either) : 0;
}

std::string shot_zone_problem(const CourseScene& scene) {
    CourseRun run(scene);
    const pb::GameObject* zone = nullptr;
    // A later match replaces an earlier one, so with several triggers tagged "sut" the last is the
    // zone checked. The pointer belongs to the run's engine and is good only while `run` lives.
    for (const auto& o : run.engine().objects())
        if (o->tag() == "sut" && o->collider() && o->collider()->trigger) zone = o.get();
    if (!zone) return "it has no shot zone";
    const Box z = box_of(*zone);
    // Measured up from a floor's top: a jump height of 2 gives a reach of 3.5.
    const float reach = 0.5f + scene.facts().jump_height + 0.5f + 0.5f;  // a jump's top, with room
    for (const auto& o : run.engine().objects()) {
        if (o->tag() != "Ground" || !o->collider() || o->collider()->trigger) continue;
        const Box f = box_of(*o);
        // Any floor from a jump's length before the zone on, the goal's run-in included.
        if (f.high.z < z.low.z - 12) continue;
        const float top = f.high.y;
        // The zone must overhang the floor by at least 0.5 on both sides: a floor from -5 to 5
        // needs a zone from -5.5 to 5.5 or wider.
        if (f.low.x < z.low.x + 0.5f || f.high.x > z.high.x - 0.5f)
            return "the floor " + o->name() + " reaches past the side of the shot zone";
        // The zone has to start no higher than the floor's top and end at least `reach` above it.
        // With the top at 0 and a reach of 3.5, a zone from 0 to 3.5 just passes.
        if (z.low.y > top || z.high.y < top + reach)
            return "a runner on the floor " + o->name() + " can pass over or under the shot zone";
    }
    return {};
}

LevelFacts level_facts(const LevelPlan& plan, const CourseScene& scene, const pb_host::Script& solution, bool sweep,
                       int threads, const LevelMeasure* measured) {
    LevelFacts f;
    f.plan = plan;
    f.length = scene.facts().zone_z - scene.facts().start_z;
    {
        CourseRun run(scene);
        for (const auto& o : run.engine().objects())
            if (o->tag() == "engel" && o->collider() && !o->collider()->trigger) ++f.hazards;
    }
    f.measure = measured ? *measured : measure_level(scene, solution, measure_options(plan, threads));
    f.zone_problem = shot_zone_problem(scene);
    if (sweep) {
        f.naive = sweep_naive(scene, threads);
        // Tells a sweep that found no winner from one that was not run; check_level reads the
        // winners only when this is set.
        f.naive_swept = true;
    }
    return f;
}

std::vector<std::string> check_level(const LevelFacts& l) {
    std::vector<std::string> out;
    const std::string who = name_of(l);
    const LevelMeasure& m = l.measure;
    if (!m.solution.completed())
        out.push_back(who + ": its solution does not complete it (" + run_end_name(m.solution.end) + ")");
    if (l.naive_swept && !l.plan.intro && !l.naive.winners.empty())
        out.push_back(who + ": " + std::to_string(l.naive.winners.size()) + " naive strategies complete it, such as " +
                      l.naive.winners.front().text());
    if (!l.zone_problem.empty()) out.push_back(who + ": " + l.zone_problem);
    if (m.draws_completed < m.draws)
        out.push_back(who + ": its solution fails " + std::to_string(m.draws - m.draws_completed) + " of " +
                      std::to_string(m.draws) + " draws of every event moved by up to 2 frames");
    // A plan window of 1 still asks for 2 frames, a plan window of 4 asks for 4.
    const int least = std::max(2, l.plan.window);
    // A solution that does not complete the level is already reported above, so its tightest event
    // is not judged too.
    if (m.solution.completed() && m.tightest < least)
        out.push_back(who + ": its tightest event (" + m.tightest_event + ") may move " + std::to_string(m.tightest) +
                      " frames each way, the level asks for " + std::to_string(least));
    return out;
}

std::vector<std::string> check_thirty(const std::vector<LevelFacts>& levels) {
    std::vector<std::string> out = check_variety(levels);
    for (std::string& r : check_ramp(levels)) out.push_back(std::move(r));
    return out;
}

std::vector<std::string> check_variety(const std::vector<LevelFacts>& levels) {
    std::vector<std::string> out;
    std::set<std::string> all_kinds;
    for (const LevelFacts& l : levels) all_kinds.insert(l.plan.kinds.begin(), l.plan.kinds.end());
    if (static_cast<int>(all_kinds.size()) < fewest_kinds)
        out.push_back("the levels use " + std::to_string(all_kinds.size()) + " kinds of section, fewer than " +
                      std::to_string(fewest_kinds));
    for (std::size_t i = 0; i < levels.size(); ++i)
        for (std::size_t j = i + 1; j < levels.size(); ++j) {
            const double share = kind_share(levels[i].plan.kinds, levels[j].plan.kinds);
            // The small slack keeps a share of exactly 3 in 5 within the limit whatever the
            // rounding.
            if (share > most_kind_share + 1e-9)
                out.push_back(name_of(levels[i]) + " and " + name_of(levels[j]) + " share " +
                              fixed(share * 100, 0) + "% of their kinds of section");
        }
    double shortest = 1e9, longest = 0;
    int pro = 0;
    for (const LevelFacts& l : levels)
        if (l.plan.professional()) {
            shortest = std::min(shortest, l.length);
            longest = std::max(longest, l.length);
            ++pro;
        }
    // With no professional level `shortest` would still be 1e9 and the comparison would hold,
    // hence the count is tested first.
    if (pro > 0 && longest < shortest * (1 + length_spread))
        out.push_back("the professional levels run from " + fixed(shortest, 0) + " m to " + fixed(longest, 0) +
                      " m, a spread of less than 40%");

    for (const char* season : {"season1", "season2", "season3"}) {
        std::set<std::string> mine, others;
        // `others` takes in the amateur levels as well as the other seasons. One kind missing from
        // it is enough for the season, and a season without kinds is not reported.
        for (const LevelFacts& l : levels)
            (l.plan.league == season ? mine : others).insert(l.plan.kinds.begin(), l.plan.kinds.end());
        bool own = false;
        for (const auto& k : mine) own = own || !others.count(k);
        if (!mine.empty() && !own) out.push_back(std::string(season) + " has no kind of section of its own");
    }
    int later = 0, moving = 0;
    // Each list keeps the order of `levels`, which the comparisons below depend on. The pointers
    // lead into `levels`, and the map goes through leagues by name, so the lines come out in that
    // order.
    std::map<std::string, std::vector<const LevelFacts*>> by_league;
    for (const LevelFacts& l : levels) {
        by_league[l.plan.league].push_back(&l);
        if (l.plan.league != "amateur") {
            ++later;
            moving += l.measure.lane_moves >= 2 ? 1 : 0;
        }
    }
    // A third in whole numbers: of 20 later levels, 6 moving gives 18 < 20 and is reported, 7
    // gives 21 and passes. No later levels gives 0 < 0, which passes.
    if (moving * 3 < later)
        out.push_back("only " + std::to_string(moving) + " of the " + std::to_string(later) +
                      " levels from league 1 on need two lane moves or more");
    for (const auto& [league, list] : by_league) {
        for (std::size_t i = 1; i < list.size(); ++i) {
            const LevelFacts& a = *list[i - 1];
            const LevelFacts& b = *list[i];
            // The level after the intro may have fewer jumps or lane moves than it.
            if (a.plan.intro) continue;
            if (b.measure.jumps < a.measure.jumps)
                out.push_back(name_of(b) + ": " + std::to_string(b.measure.jumps) + " jumps after " +
                              std::to_string(a.measure.jumps) + " on the level before");
            if (b.measure.lane_moves < a.measure.lane_moves)
                out.push_back(name_of(b) + ": " + std::to_string(b.measure.lane_moves) + " lane moves after " +
                              std::to_string(a.measure.lane_moves) + " on the level before");
        }
        // A league is in the map only once a level was pushed, so back() has an element. Ties with
        // the last level are allowed below.
        const LevelFacts& last = *list.back();
        for (const LevelFacts* l : list) {
            if (l == &last) continue;
            if (l->length > last.length) out.push_back(name_of(*l) + " is longer than its league's last level");
            if (l->hazards > last.hazards) out.push_back(name_of(*l) + " has more hazards than its league's last level");
        }
        // Judged by the plan's kinds alone: "sliding_gate" must be among them, except in the
        // amateur league.
        if (league != "amateur" &&
            std::find(last.plan.kinds.begin(), last.plan.kinds.end(), "sliding_gate") == last.plan.kinds.end())
            out.push_back(name_of(last) + ": the league's last level has no lane choice under time");
    }
    return out;
}

std::vector<std::string> check_ramp(const std::vector<LevelFacts>& levels) {
    std::vector<std::string> out;
    int pro = 0, held = 0;
    for (const LevelFacts& l : levels)
        if (l.plan.professional()) {
            ++pro;
            held += l.measure.held_scores ? 1 : 0;
        }
    // Exactly half passes: 10 of 20 is allowed, 11 is reported.
    if (held * 2 > pro)
        out.push_back("a shot key held from the hand-over scores on " + std::to_string(held) + " of the " +
                      std::to_string(pro) + " professional levels");
    if (!levels.empty()) {
        const LevelFacts& first = levels.front();
        const LevelFacts& last = levels.back();
        if (first.measure.tightest < 6) out.push_back(name_of(first) + ": the first level's window is under 6 frames");
        // Stricter than check_level, which accepts a wider window: here a last level with more
        // room than its plan asks is reported too.
        if (last.measure.tightest != std::max(2, last.plan.window))
            out.push_back(name_of(last) + ": the last level's window is not its plan's " +
                          std::to_string(std::max(2, last.plan.window)) + " frames");
        // One frame wider than the level before is allowed: after 4, a window of 5 passes and 6 is
        // reported.
        for (std::size_t i = 1; i < levels.size(); ++i)
            if (levels[i].measure.tightest > levels[i - 1].measure.tightest + 1)
                out.push_back(name_of(levels[i]) + ": its window (" + std::to_string(levels[i].measure.tightest) +
                              ") widens on the level before's (" + std::to_string(levels[i - 1].measure.tightest) + ")");
        const double r0 = first.measure.random_rate, r1 = last.measure.random_rate;
        if (r0 < first_rate_low || r0 > first_rate_high)
            out.push_back(name_of(first) + ": a random shot scores " + fixed(r0 * 100, 0) + "%, not about 75%");
        if (r1 < last_rate_low || r1 > last_rate_high)
            out.push_back(name_of(last) + ": a random shot scores " + fixed(r1 * 100, 0) + "%, not about 35%");
    }
    return out;
}

}  // namespace pb_courses
