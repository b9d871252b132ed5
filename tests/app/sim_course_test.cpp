// pitchburst-sim --course: the seed asked, the seed used, the seeds passed over, the hash, and the
// run's verdict, on a course the data directory keeps (making one for real takes the generator's
// full time; the making itself is tested in tests/host).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "host/course_maker.h"
#include "support/test_support.h"

namespace {

// A season-2 level kept as the course of seed 5, which was refused for seed 6.
pb_courses::MadeCourse kept_course() {
    pb_courses::MadeCourse c;
    // The asked and the used seed differ on purpose, with one skipped entry to explain it, so the
    // summary has a separate line to show for each.
    c.asked = 5;
    c.seed = 6;
    c.look = "season2";
    c.skipped = {"seed 5: naive play completes it"};
    c.scene_text = pb_test::read_file(PB_SOURCE_ASSETS "/scenes/29_season2_level_1.json");
    c.script_text = pb_test::read_file(PB_SOURCE_ASSETS "/scripts/level29_complete.txt");
    // The hash is taken over the two texts, so both must be loaded first.
    c.hash = pb_courses::course_hash(c.scene_text, c.script_text);
    return c;
}

// Gives 16 lower-case digits with leading zeros, so 255 becomes 00000000000000ff; the buffer's
// 17th byte holds the terminator. The cast makes the argument fit %llx whatever type std::uint64_t
// is on the platform.
std::string hex(std::uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// The words pass through a shell, so callers put quotes around paths themselves. Refusals on
// stderr end up in the same text as the summary.
pb_test::CommandOutput sim(const std::string& args) {
    return pb_test::run_command(std::string("'") + PB_SIM_BINARY + "' " + args + " 2>&1");
}

TEST(SimCourse, PlaysTheKeptCourseWithItsOwnSolutionAndSaysWhichSeedItIs) {
    pb_test::TempDir dir;
    const pb_courses::MadeCourse course = kept_course();
    std::string why;
    // The course goes into "courses" below the directory that --data-dir names, and the run finds
    // it there by the asked seed 5, not by the used seed 6.
    ASSERT_TRUE(pb_host::keep_course(dir.path() / "courses", course, &why)) << why;
    const auto run = sim("--course 5 --data-dir '" + dir.path().string() + "' --quiet --until-outcome");
    EXPECT_EQ(run.status, 0) << run.out;
    const std::string head = "course asked: 5\ncourse seed: 6\ncourse skipped: seed 5: naive play completes it\n"
                             "course look: season2\ncourse hash: " + hex(course.hash) + "\n";
    // Comparing the front of the output fixes the order of the five lines and that nothing is
    // printed ahead of them.
    EXPECT_EQ(run.out.substr(0, head.size()), head) << run.out;
    // The leading line break ties the match to the start of a line.
    EXPECT_NE(run.out.find("\nscene: 70 "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nverdict: reached the goal\n"), std::string::npos) << run.out;
}

TEST(SimCourse, AScriptGivenDrivesTheCourseInPlaceOfItsSolution) {
    pb_test::TempDir dir;
    std::string why;
    ASSERT_TRUE(pb_host::keep_course(dir.path() / "courses", kept_course(), &why)) << why;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the runner opens it. The script only waits: it ends at second 3 without any input, too early
    // for a verdict.
    std::ofstream(dir.path() / "wait.txt") << "pitchburst-script 1\n3 end\n";
    const auto run = sim("--course 5 --data-dir '" + dir.path().string() + "' --quiet --script '" +
                         (dir.path() / "wait.txt").string() + "'");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("\nscene: 70 "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\noutcome: script ended at 3.000\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nverdict: still running when the run ended\n"), std::string::npos) << run.out;
}

// No course is kept and no data directory is given here: the clash of options is refused on the
// command line alone, and the whole output must be that one line.
TEST(SimCourse, ACourseWithAnotherSceneIsRefusedInOneLine) {
    for (const char* args : {"--course 5 --scene 3",
                             "--course 5 --file '" PB_SOURCE_ASSETS "/scenes/03_amateur_level_1.json'"}) {
        SCOPED_TRACE(args);
        const auto run = sim(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "pitchburst-sim: --course names its own scene; give it without --scene and --file\n");
    }
    const auto run = sim("--course -4");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("a whole number from 0 up"), std::string::npos) << run.out;
}

}  // namespace
