// A course run is the level as the game plays it: it ends where the levels report's full replay
// ends, a run it cuts short is one the full replay loses too, and runs on two threads at once do
// not touch each other.
#include "host/courses/course_run.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "game/goal/level_catalogue.h"
#include "host/levels_report.h"
#include "host/script.h"

namespace {

const std::string assets = PB_SOURCE_ASSETS;

std::unique_ptr<pb_courses::CourseScene> level_scene(int build_index) {
    const auto* level = pb_game::level_at(build_index);
    char file[96];
    std::snprintf(file, sizeof file, "/scenes/%02d_%s.json", build_index, level->role.c_str());
    std::string error;
    auto scene = pb_courses::CourseScene::from_file(assets + file, &error);
    EXPECT_TRUE(scene) << error;
    return scene;
}

pb_host::Script script_of(const std::string& text) {
    std::istringstream in(text);
    std::string error;
    auto s = pb_host::Script::parse(in, &error);
    EXPECT_TRUE(s) << error;
    return *s;
}

pb_host::Script solution(int build_index) {
    char file[64];
    std::snprintf(file, sizeof file, "/scripts/level%02d_complete.txt", build_index);
    std::string error;
    auto s = pb_host::Script::parse_file(assets + file, &error);
    EXPECT_TRUE(s) << error;
    return *s;
}

TEST(CourseRunTest, AShippedSolutionEndsWhereTheLevelsReportEndsIt) {
    for (int index : {3, 22}) {
        SCOPED_TRACE("scene " + std::to_string(index));
        const auto scene = level_scene(index);
        const pb_courses::RunResult run = pb_courses::play_script(*scene, solution(index));
        const pb_host::LevelRun full = pb_host::play_level(*pb_game::level_at(index), solution(index));
        ASSERT_TRUE(full.completed) << full.outcome;
        EXPECT_TRUE(run.completed()) << pb_courses::run_end_name(run.end);
        EXPECT_NEAR(run.goal_at, full.goal_at, 0.5 / 60) << "the goal in the same frame";
        EXPECT_EQ(run.hits, full.hits);
    }
}

TEST(CourseRunTest, ARunCutShortIsLostWhenPlayedInFull) {
    // Forward alone on the second level: the runner rolls off the start onto the pit under the
    // first beam, which it does not hold the lane of.
    const pb_host::Script forward = script_of("0 press ForwardButton\n30 end\n");
    const auto scene = level_scene(4);
    const pb_courses::RunResult cut = pb_courses::play_script(*scene, forward);
    const pb_host::LevelRun full = pb_host::play_level(*pb_game::level_at(4), forward);
    EXPECT_EQ(cut.end, pb_courses::RunEnd::fell);
    EXPECT_LT(cut.ended_at, 3) << "given up as it falls";
    EXPECT_FALSE(full.completed);
    EXPECT_EQ(full.outcome.rfind("training failed", 0), 0u) << full.outcome;

    const auto first = level_scene(3);
    // Without a shot after the hand-over the run is over as soon as the runner is gone.
    pb_host::Script no_shot = solution(3);
    std::erase_if(no_shot.events, [](const pb_host::ScriptEvent& e) { return e.target == "sut_bt"; });
    const pb_courses::RunResult handed = pb_courses::play_script(*first, no_shot);
    EXPECT_EQ(handed.end, pb_courses::RunEnd::no_shot);
    EXPECT_NEAR(handed.ended_at, handed.handover_at, 1.5 / 60);
}

TEST(CourseRunTest, RunsOnTwoThreadsAtOnceEndAsRunsOneAfterAnother) {
    // A league level: its keeper's speed is one of the game's class statics.
    const int levels[] = {3, 16};
    std::unique_ptr<pb_courses::CourseScene> scenes[] = {level_scene(levels[0]), level_scene(levels[1])};
    pb_courses::RunResult alone[2];
    for (int i = 0; i < 2; ++i) alone[i] = pb_courses::play_script(*scenes[i], solution(levels[i]));
    pb_courses::RunResult together[2][3];
    std::thread other([&] {
        for (int k = 0; k < 3; ++k) together[1][k] = pb_courses::play_script(*scenes[1], solution(levels[1]));
    });
    for (int k = 0; k < 3; ++k) together[0][k] = pb_courses::play_script(*scenes[0], solution(levels[0]));
    other.join();
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(together[i][k].end, alone[i].end);
            EXPECT_EQ(together[i][k].goal_at, alone[i].goal_at);
            EXPECT_EQ(together[i][k].furthest_z, alone[i].furthest_z);
        }
    EXPECT_TRUE(alone[1].completed());
}

}  // namespace
