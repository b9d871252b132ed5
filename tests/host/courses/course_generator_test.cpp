// The generator on small courses: it finds a solution, refuses what breaks a rule and says why, the
// naive strategies lose on a course made to stop them and win on a flat one, and a plan gives the
// same bytes every time.
#include "host/courses/course_generator.h"

#include <gtest/gtest.h>

#include <fstream>

#include "host/courses/course_checks.h"
#include "host/courses/course_naive.h"
#include "host/courses/course_random.h"
#include "host/courses/level_plans.h"
#include "support/test_support.h"

namespace {

using namespace pb_courses;

// A season-1 level with the kinds given (or, for the first, the first amateur level).
LevelPlan small_plan(std::vector<std::string> kinds, bool intro = false) {
    LevelPlan p = *shipped_plan(intro ? 3 : 22);
    p.kinds = std::move(kinds);
    p.intro = intro;
    p.window = 5;
    p.seed = 77;
    return p;
}

bool mentions(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

TEST(CourseGeneratorTest, ASmallCourseIsSolvedAndItsScriptCompletesIt) {
    const LevelPlan plan = small_plan({"beam_jog", "gap", "long_jump"});
    const Generated g = generate(plan, SectionCatalogue::shipped());
    ASSERT_TRUE(g.level) << (g.refusals.empty() ? "" : g.refusals.front());
    const GeneratedLevel& level = *g.level;
    EXPECT_TRUE(play_script(*level.scene, level.script()).completed());
    EXPECT_GE(level.measure.tightest, plan.window);
    EXPECT_EQ(level.measure.draws_completed, level.measure.draws);
    EXPECT_EQ(level.measure.lane_moves, 2) << "onto the first beam, across to the second";
    EXPECT_EQ(level.measure.jumps, 2);
    EXPECT_GT(level.course.tuning.countdown, level.solution_time) << "the countdown fits the solution";
}

TEST(CourseGeneratorTest, WhatBreaksARuleIsRefusedWithTheReason) {
    EXPECT_TRUE(mentions(generate(small_plan({"beam_jog", "trampoline"}), SectionCatalogue::shipped()).refusals,
                         "no section kind \"trampoline\""));
    LevelPlan loose = small_plan({"beam_jog", "long_jump"});
    loose.window = 30;
    EXPECT_TRUE(mentions(generate(loose, SectionCatalogue::shipped()).refusals,
                         "the long jump cannot be made to leave 32 frames each way"));

    // A catalogue may hold only kinds the code can build.
    pb_test::TempDir dir;
    std::ifstream in(std::string(PB_SOURCE_ASSETS) + "/courses/sections.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.replace(text.find("\"gap\":"), 6, "\"gapp\":");
    std::ofstream(dir.path() / "sections.json") << text;
    std::string error;
    EXPECT_FALSE(SectionCatalogue::load(dir.path() / "sections.json", &error));
    EXPECT_EQ(error, "sections.json: kinds.gapp: no section of that kind can be built");
}

TEST(CourseGeneratorTest, NaivePlayLosesACourseMadeToStopItAndWinsAFlatOne) {
    const Generated stops = generate(small_plan({"beam_jog", "gap"}), SectionCatalogue::shipped());
    ASSERT_TRUE(stops.level);
    const NaiveSweep lost = sweep_naive(*stops.level->scene, 2);
    EXPECT_TRUE(lost.winners.empty()) << lost.winners.front().text();
    EXPECT_EQ(lost.strategies, static_cast<int>(naive_family().size()));
    EXPECT_LT(lost.runs, lost.strategies / 2) << "strategies share runs";
    EXPECT_LT(lost.furthest_z, 40) << "the beams stop them early";

    const Generated flat = generate(small_plan({}, true), SectionCatalogue::shipped());
    ASSERT_TRUE(flat.level) << (flat.refusals.empty() ? "" : flat.refusals.front());
    const NaiveSweep won = sweep_naive(*flat.level->scene, 2);
    EXPECT_FALSE(won.winners.empty());
    for (const NaiveStrategy& s : won.winners) EXPECT_TRUE(s.shot_key) << "without a shot no goal: " << s.text();
    // And a level that is not the first is refused for it.
    LevelFacts facts;
    facts.plan = small_plan({});
    facts.naive_swept = true;
    facts.naive = won;
    facts.measure.solution.end = RunEnd::completed;
    facts.measure.draws = facts.measure.draws_completed = 20;
    facts.measure.tightest = 10;
    EXPECT_TRUE(mentions(check_level(facts), "naive strategies complete it"));
}

TEST(CourseGeneratorTest, APlanGivesTheSameCourseEveryTime) {
    const LevelPlan plan = small_plan({"beam_jog", "walkers", "long_jump"});
    const Generated a = generate(plan, SectionCatalogue::shipped());
    const Generated b = generate(plan, SectionCatalogue::shipped());
    ASSERT_TRUE(a.level && b.level);
    EXPECT_EQ(a.level->scene_file_text(), b.level->scene_file_text());
    EXPECT_EQ(a.level->script().to_text(), b.level->script().to_text());
    // Another seed draws other sides and starts: among a few, another course.
    bool other_course = false;
    for (std::uint64_t seed = 78; seed < 82 && !other_course; ++seed) {
        LevelPlan other = plan;
        other.seed = seed;
        const Generated c = generate(other, SectionCatalogue::shipped());
        other_course = c.level && c.level->scene_file_text() != a.level->scene_file_text();
    }
    EXPECT_TRUE(other_course);
}

TEST(CourseGeneratorTest, TheGeneratorsRandomNumbersArePinned) {
    // SplitMix64 from seed 1: the same on every standard library, so a seed's course is too.
    CourseRandom r(1);
    EXPECT_EQ(r.next(), 0x910a2dec89025cc1ull);
    EXPECT_EQ(r.next(), 0xbeeb8da1658eec67ull);
    CourseRandom s(1);
    s.next();
    s.next();
    EXPECT_EQ(s.below(1000), static_cast<int>(0xf893a2eefb32555eull % 1000));
}

}  // namespace

// Of the long jump's tries the generator keeps the one a level can ship: a try that keeps the window
// and every draw is never passed over for one that loses a draw at the same window.
TEST(CourseGeneratorTest, TheTryKeptIsTheOneThatMeetsTheWindowAndTheDraws) {
    auto measure = [](int tightest, int drawn) {
        LevelMeasure m;
        m.tightest = tightest;
        m.draws = 20;
        m.draws_completed = drawn;
        return m;
    };
    struct Case {
        int best_tightest, best_drawn, now_tightest, now_drawn;
        bool keep_now;
    } cases[] = {
        {3, 13, 3, 20, true},   // the same window, every draw survived
        {3, 20, 3, 13, false},  // ...and the other way round
        {2, 19, 3, 18, true},   // neither meets both: the wider window, towards the level's
        {4, 20, 3, 20, true},   // both met: the narrower, nearer the level's window
        {3, 20, 4, 20, false},
        {1, 14, 2, 16, true},   // both short of the window: the wider
        {2, 16, 1, 20, false},
        {3, 19, 2, 20, false},  // a try at the window that loses a draw is not traded for a narrower one
    };
    const int window = 3;
    for (const Case& c : cases) {
        const LevelMeasure best = measure(c.best_tightest, c.best_drawn), now = measure(c.now_tightest, c.now_drawn);
        EXPECT_EQ(better_try(&best, now, window), c.keep_now)
            << "best " << c.best_tightest << " with " << c.best_drawn << " draws, now " << c.now_tightest << " with "
            << c.now_drawn;
    }
    const LevelMeasure first = measure(0, 0);
    EXPECT_TRUE(better_try(nullptr, first, window));
}
