// The sample course, played through the headless runner as a player would.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "support/test_support.h"

namespace {

// Runs the simulator as a separate process on scene 99 with a scripted input file, then judges the
// run by its exit status and the object states it prints.
TEST(SampleCourse, TheScriptedRunEndsWithTheShotSetUp) {
    const std::string cmd = std::string(PB_SIM_BINARY) + " --scene 99 --quiet --script " PB_SOURCE_ASSETS
                            "/scripts/sample_course.txt";
    const auto [out, status] = pb_test::run_command(cmd);
    ASSERT_EQ(status, 0) << out;
    for (const char* expected : {"object Runner active=0", "object ShotBall active=1", "object PlayButton active=0",
                                 "object PauseButton active=0"})
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
    // The position is matched as text, so a change in the number of decimals printed fails here
    // just as a moved camera does.
    EXPECT_NE(out.find("ShotCamera active=1 position=(0.000, 2.200, 61.500) camera=on"), std::string::npos) << out;
    EXPECT_NE(out.find("FollowCamera active=1"), std::string::npos);
}

}  // namespace
