// The sample course, played through the headless runner as a player would.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

TEST(SampleCourse, TheScriptedRunEndsWithTheShotSetUp) {
    const std::string cmd = std::string(PB_SIM_BINARY) + " --scene 99 --quiet --script " PB_SOURCE_ASSETS
                            "/scripts/sample_course.txt";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, pipe.get())) out += buf;
    for (const char* expected : {"object Runner active=0", "object ShotBall active=1", "object PlayButton active=0",
                                 "object PauseButton active=0"})
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
    EXPECT_NE(out.find("ShotCamera active=1 position=(0.000, 2.200, 61.500) camera=on"), std::string::npos) << out;
    EXPECT_NE(out.find("FollowCamera active=1"), std::string::npos);
}

}  // namespace
