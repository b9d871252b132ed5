// Courses made from seeds: a seed gives the course pinned for it, byte for byte, on every build and
// with any number of threads; the runner plays its solution to the goal from the files alone; the
// same seed made twice in one process gives the same bytes; a refused seed hands over, the same way
// every time, to the course of the next; and a making called off returns nothing at once.
#include "host/courses/course_making.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "game/daily/daily_course.h"
#include "host/courses/course_tools.h"
#include "platform/log.h"
#include "support/test_support.h"

namespace {

using namespace pb_courses;

std::string hex(std::uint64_t h) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// The course's two files played by the runner, as `pitchburst-sim --file ... --script ...` does.
std::string runner_verdict(const MadeCourse& made) {
    pb_test::TempDir dir;
    const auto scene = dir.path() / "course.json";
    const auto script = dir.path() / "course.txt";
    std::ofstream(scene) << made.scene_text;
    std::ofstream(script) << made.script_text;
    const pb_test::CommandOutput r = pb_test::run_command(std::string("'") + PB_SIM_BINARY + "' --quiet --file '" +
                                                          scene.string() + "' --script '" + script.string() + "' 2>&1");
    EXPECT_EQ(r.status, 0) << r.out;
    const auto at = r.out.find("verdict: ");
    return at == std::string::npos ? r.out : r.out.substr(at, r.out.find('\n', at) - at);
}

class CourseMakingTest : public ::testing::Test {
protected:
    void SetUp() override { pb::set_log_sink([](const std::string&) {}); }
    void TearDown() override { pb::reset_log_sink(); }
};

struct Pinned {
    std::uint64_t seed;
    const char* hash;
};

class PinnedCourse : public CourseMakingTest, public ::testing::WithParamInterface<Pinned> {};

// Made on 4 threads here and on one in course_bench, to the same bytes.
TEST_P(PinnedCourse, ASeedGivesItsPinnedCourseAndTheRunnerCompletesIt) {
    const Pinned p = GetParam();
    std::string why;
    const auto made = make_course(p.seed, MakeOptions{4, 8, nullptr}, &why);
    ASSERT_TRUE(made) << why;
    EXPECT_EQ(made->asked, p.seed);
    EXPECT_EQ(made->seed, p.seed) << "its own course passes";
    EXPECT_TRUE(made->skipped.empty());
    EXPECT_EQ(made->look, plan_for_seed(p.seed).look);
    EXPECT_EQ(made->hash, course_hash(made->scene_text, made->script_text));
    EXPECT_EQ(hex(made->hash), p.hash);
    EXPECT_EQ(runner_verdict(*made), "verdict: reached the goal");
}

INSTANTIATE_TEST_SUITE_P(Seeds, PinnedCourse,
                         ::testing::Values(Pinned{1, "ede4a999dc88a800"}, Pinned{5, "21e0ce1105617816"},
                                           Pinned{10, "5f3ccd0230c990c4"}),
                         [](const auto& p) { return "seed" + std::to_string(p.param.seed); });

// The day's course is the same for every player: the date gives the seed, the seed the course.
TEST_F(CourseMakingTest, TheCourseOfAFixedDateIsThePinnedOne) {
    const std::uint64_t seed = pb_game::daily::seed_of_day(20261226);
    std::string why;
    const auto made = make_course(seed, MakeOptions{4, 16, nullptr}, &why);
    ASSERT_TRUE(made) << why;
    EXPECT_EQ(made->asked, seed);
    EXPECT_EQ(made->seed, seed) << "its own course passes";
    EXPECT_EQ(made->look, "league1");
    EXPECT_EQ(hex(made->hash), "9bfe82f3b0bce28b");
}

// Seeds below 4 ask for a kind of section no catalogue has: refused before anything runs.
LevelPlan none_below_four(std::uint64_t seed) {
    LevelPlan p = plan_for_seed(seed);
    if (seed < 4) p.kinds.insert(p.kinds.begin() + 1, "trampoline");
    return p;
}

TEST_F(CourseMakingTest, ASeedItsOwnRulesRefuseIsPassedOverWithTheReason) {
    // Seed 2's pendulums let no route through at any start: refused before its course is run.
    std::string why;
    EXPECT_FALSE(make_course(2, MakeOptions{4, 1, nullptr}, &why));
    EXPECT_EQ(why, "1 seeds in a row refused, the last: seed 2: PendulumRow4 pendulums: no start of it lets the route through");
}

TEST_F(CourseMakingTest, ARefusedSeedHandsOverToTheNextAndTheSameSeedGivesTheSameBytes) {
    std::string why;
    const auto first = make_course_from(2, MakeOptions{4, 8, nullptr}, none_below_four, &why);
    ASSERT_TRUE(first) << why;
    EXPECT_EQ(first->asked, 2u);
    EXPECT_EQ(first->seed, 4u);
    ASSERT_EQ(first->skipped.size(), 2u);
    EXPECT_EQ(first->skipped[0], "seed 2: no section kind \"trampoline\"");
    EXPECT_EQ(first->skipped[1], "seed 3: no section kind \"trampoline\"");
    EXPECT_EQ(hex(first->hash), "0b74afedc3b08182") << "the course of seed 4 itself";

    // Again in the same process: nothing of the first making leaks into the second.
    const auto again = make_course_from(3, MakeOptions{2, 8, nullptr}, none_below_four, &why);
    ASSERT_TRUE(again) << why;
    EXPECT_EQ(again->seed, first->seed);
    EXPECT_EQ(again->skipped.size(), 1u);
    EXPECT_EQ(again->scene_text, first->scene_text);
    EXPECT_EQ(again->script_text, first->script_text);

    // And when every seed tried is refused: nothing, and why.
    const auto none = make_course_from(1, MakeOptions{4, 3, nullptr}, none_below_four, &why);
    EXPECT_FALSE(none);
    EXPECT_EQ(why, "3 seeds in a row refused, the last: seed 3: no section kind \"trampoline\"");
}

TEST_F(CourseMakingTest, AMakingCalledOffReturnsNothingWithinAFewFrames) {
    std::atomic<bool> cancel{true};
    std::string why;
    EXPECT_FALSE(make_course(1, MakeOptions{2, 8, &cancel}, &why));
    EXPECT_EQ(why, "cancelled");

    // Called off while its runs go on, on each of its threads.
    for (int threads : {1, 3}) {
        cancel = false;
        why.clear();
        std::chrono::steady_clock::time_point called_off;
        std::thread caller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            called_off = std::chrono::steady_clock::now();
            cancel = true;
        });
        const auto made = make_course(1, MakeOptions{threads, 8, &cancel}, &why);
        const auto answered = std::chrono::steady_clock::now();
        caller.join();
        EXPECT_FALSE(made) << threads << " threads";
        EXPECT_EQ(why, "cancelled");
        // A frame is well under a millisecond in a release build; a sanitizer build is slower, and
        // the machine may be busy: the bound is loose, what it catches is a making that runs on.
        EXPECT_LT(std::chrono::duration<double>(answered - called_off).count(), 1.0) << threads << " threads";
    }
}

}  // namespace
