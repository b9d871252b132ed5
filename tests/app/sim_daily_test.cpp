// pitchburst-sim on the daily course: what a completion paid and kept, day after day, as a player's
// saved game would hold it.
#include <gtest/gtest.h>

#include <string>

#include "game/daily/daily_course.h"
#include "host/course_maker.h"
#include "support/test_support.h"

namespace {

// A season-2 level kept as the course of `seed`.
pb_courses::MadeCourse kept_course(std::uint64_t seed) {
    pb_courses::MadeCourse c;
    c.asked = c.seed = seed;
    c.look = "season2";
    c.scene_text = pb_test::read_file(PB_SOURCE_ASSETS "/scenes/29_season2_level_1.json");
    c.script_text = pb_test::read_file(PB_SOURCE_ASSETS "/scripts/level29_complete.txt");
    c.hash = pb_courses::course_hash(c.scene_text, c.script_text);
    return c;
}

TEST(SimDaily, TheRewardIsPaidOnceADayAndTheRecordsAreTheDaysOrTheCodes) {
    pb_test::TempDir dir;
    const std::uint64_t boxing_day = pb_game::daily::seed_of_day(20261226);
    const std::uint64_t next_day = pb_game::daily::seed_of_day(20261227);
    std::string why;
    for (const std::uint64_t seed : {boxing_day, next_day})
        ASSERT_TRUE(pb_host::keep_course(dir.path() / "courses", kept_course(seed), &why)) << why;
    const struct {
        std::uint64_t seed;
        const char* when;
        std::string made;
    } runs[] = {
        {boxing_day, "2026-12-26 09:00", "made course: daily daily_20261226 reward 50 paid-day 20261226"},
        {boxing_day, "2026-12-26 23:50", "made course: daily daily_20261226 reward 0 paid-day 20261226"},
        // The day after, that course is a code's: it pays nothing and keeps records of its own.
        {boxing_day, "2026-12-27 08:00",
         "made course: code course_" + std::to_string(boxing_day) + " reward 0 paid-day 20261226"},
        {next_day, "2026-12-27 08:05", "made course: daily daily_20261227 reward 50 paid-day 20261227"},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.when);
        const auto run = pb_test::run_command(std::string("'") + PB_SIM_BINARY + "' --course " + std::to_string(r.seed) +
                                              " --local-time '" + r.when + "' --data-dir '" + dir.path().string() +
                                              "' --quiet --until-outcome 2>&1");
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find("\n" + r.made + "\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("\nrecords: time "), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("pref_write leveldone"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("pref_write best_time_29"), std::string::npos) << run.out;
    }
}

}  // namespace
