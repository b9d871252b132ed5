// The daily course's rules: one seed per local date, a reward once a day and never for a code, and
// the board of the last 30 days.
#include "game/daily/daily_course.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/memory_prefs.h"
#include "game/daily/course_code.h"
#include "game/saved/keys.h"

namespace {

namespace daily = pb_game::daily;

pb::LocalDateTime at(int y, int m, int d, int hour = 9) { return {y, m, d, hour, 30, 0}; }

TEST(DailyCourse, TheSeedOfAFixedDateIsThePinnedOne) {
    // The day number is the date's digits read as one number: 2026 × 10000 + 12 × 100 + 26.
    EXPECT_EQ(daily::day_number(at(2026, 12, 26)), 20261226);
    // Written out as a number so that a change to the formula fails here; such a change would give
    // every date another course and another code.
    EXPECT_EQ(daily::seed_of_day(20261226), 281326835490ULL);
    // The hour plays no part: 23:30 on 1 January gives the same seed as the bare day number.
    EXPECT_EQ(daily::seed_of_day(20270101), daily::seed_of_day(daily::day_number(at(2027, 1, 1, 23))));
    EXPECT_EQ(pb_game::course_code::encode(daily::seed_of_day(20261226)), "8606-5NS2-2");
}

TEST(DailyCourse, EachDayOfTheYearHasItsOwnCourseAndASeedACodeCanName) {
    std::set<std::uint64_t> seen;
    pb::LocalDateTime day = at(2026, 1, 1);
    // Steps of 1440 minutes. 2026 has 365 days, so the 366th pass lands on 2027-01-01 and the
    // year's change is covered too.
    for (int i = 0; i < 366; ++i, day = day.plus_minutes(24 * 60)) {
        const std::uint64_t seed = daily::seed_of_day(daily::day_number(day));
        EXPECT_LE(seed, pb_game::course_code::largest_seed);
        // insert reports false in second when the seed is already in the set, which would mean two
        // days sharing a course.
        EXPECT_TRUE(seen.insert(seed).second) << day.to_string();
    }
}

TEST(DailyCourse, TheRewardIsPaidOncePerDayAndNeverForACode) {
    pb_engine::MemoryPrefStore prefs;
    prefs.set_int(pb_game::keys::coins, 7);
    // run_of marks a run as daily when its seed is that day's own; 12345 with the same date is a
    // code's run.
    const daily::course_run today = daily::run_of(daily::seed_of_day(20261226), 20261226);
    const daily::course_run code = daily::run_of(12345, 20261226);
    ASSERT_TRUE(today.daily);
    ASSERT_FALSE(code.daily);
    // The rows share one store and are played from top to bottom, so each balance builds on the
    // row before. Reordering them changes what is due.
    const struct {
        const char* what;
        daily::course_run run;
        std::int32_t paid, balance;
    } completions[] = {
        {"a code's course pays nothing", code, 0, 7},
        {"the day's first completion pays", today, daily::reward, 7 + daily::reward},
        {"a second completion that day pays nothing", today, 0, 7 + daily::reward},
        {"nor a code's after it", code, 0, 7 + daily::reward},
        {"the next day pays again", daily::run_of(daily::seed_of_day(20261227), 20261227), daily::reward,
         7 + 2 * daily::reward},
        {"once", daily::run_of(daily::seed_of_day(20261227), 20261227), 0, 7 + 2 * daily::reward},
    };
    for (const auto& c : completions) {
        SCOPED_TRACE(c.what);
        // Must be asked before pay, which uses up the day's reward and would leave 0 due.
        EXPECT_EQ(daily::reward_due(prefs, c.run), c.paid);
        EXPECT_EQ(daily::pay(prefs, c.run), c.paid);
        EXPECT_EQ(prefs.get_int(pb_game::keys::coins), c.balance);
    }
}

TEST(DailyCourse, RecordsAreKeptPerDayAndPerCodeAndBeatenOnlyByABetterRun) {
    pb_engine::MemoryPrefStore prefs;
    const daily::course_run today = daily::run_of(daily::seed_of_day(20261226), 20261226);
    const daily::course_run code = daily::run_of(12345, 20261226);
    EXPECT_EQ(daily::record_place(today), "daily_20261226");
    EXPECT_EQ(daily::record_place(code), "course_12345");
    namespace records = pb_game::records;
    EXPECT_TRUE(records::note_run(prefs, daily::record_place(today), false, {30.0, 80, 2}).time);
    // 31 s is slower than the stored 30 s, so the time is not a record even though the health is
    // better. The 28.5 s run below does beat it.
    EXPECT_FALSE(records::note_run(prefs, daily::record_place(today), false, {31.0, 100, 2}).time);
    EXPECT_TRUE(records::note_run(prefs, daily::record_place(code), false, {40.0, 80, 1}).time);
    EXPECT_TRUE(records::note_run(prefs, daily::record_place(today), false, {28.5, 50, 3}).time);
    // Times are stored as whole milliseconds: 28.5 s becomes 28500. The code's 40 s stays under
    // its own key, untouched by the faster daily runs.
    EXPECT_EQ(prefs.get_int("best_time_daily_20261226"), 28500);
    EXPECT_EQ(prefs.get_int("best_stars_daily_20261226"), 3);
    EXPECT_EQ(prefs.get_int("best_time_course_12345"), 40000);
    EXPECT_EQ(records::read(prefs, daily::record_place(code), false).stars, 1);
}

TEST(DailyCourse, TheBoardListsTheLastThirtyDaysNewestFirstAndDropsOlderOnes) {
    pb_engine::MemoryPrefStore prefs;
    namespace records = pb_game::records;
    // Across a year's end: today and 29 days back reach 2026-12-03.
    const pb::LocalDateTime today = at(2027, 1, 1, 0);
    // The seconds are 20 plus the day of the month, so each row can be told by its time: 31
    // December gets 20 + 31 = 51. 20261202 lies 30 days back, one too many for the board.
    for (const std::int32_t day : {20270101, 20261231, 20261203, 20261202, 20261101})
        records::note_run(prefs, "daily_" + std::to_string(day), false, {20.0 + day % 100, 100, 2});
    // A code's record, which must not appear on the board although it is the fastest one here.
    records::note_run(prefs, "course_777", false, {10.0, 100, 3});
    const std::vector<daily::board_row> rows = daily::board(prefs, today);
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows.front().day, 20270101);
    EXPECT_EQ(rows[1].day, 20261231);
    EXPECT_EQ(rows.back().day, 20261203);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Days without a run still have a row, with any false, which is why the board has 30 rows
        // for three played days.
        const bool played = rows[i].day == 20270101 || rows[i].day == 20261231 || rows[i].day == 20261203;
        EXPECT_EQ(rows[i].record.any, played) << rows[i].day;
    }
    EXPECT_DOUBLE_EQ(rows[1].record.seconds, 51.0);
    EXPECT_EQ(daily::board_line(rows[1]), "2026-12-31   51.00   ★★☆");
    EXPECT_EQ(daily::board_line(rows[2]), "2026-12-30   —");
}

}  // namespace

namespace {

TEST(DailyCourse, AMadeCoursesStarsFollowTheShippedRuleAndAreNeverHarder) {
    // The season-2 levels: their countdown and the thresholds their solutions gave them.
    const struct {
        float countdown, two, three;
    } levels[] = {{25, 23, 19.5f}, {25, 22.5f, 19}, {28, 27, 23}, {31, 31, 26}, {32, 31.5f, 27}, {33, 32, 27}};
    for (const auto& l : levels) {
        SCOPED_TRACE(l.countdown);
        const auto t = pb_game::daily::thresholds_from_countdown(l.countdown);
        // The thresholds are finishing times, so a larger one is easier to meet. Each must be at
        // least the shipped value and at most one second above it: for the first level, two lies
        // between 23 and 24.
        EXPECT_GE(t.two, l.two);
        EXPECT_LE(t.two, l.two + 1);
        EXPECT_GE(t.three, l.three);
        EXPECT_LE(t.three, l.three + 1);
        EXPECT_LT(t.three, t.two);
        EXPECT_EQ(t.three_health, 100);
    }
}

}  // namespace
