// The runner plays a recorded run from where it started: the scene, frame time and saved values of
// the script's header, unless the command line says otherwise; a script of another format version
// is refused before anything runs.
#include <gtest/gtest.h>


#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "support/test_support.h"

namespace {

// Runs the headless runner through a shell on script files written into a temporary directory, and
// reads the summary it prints, with stderr joined in. One test lets the command line override the
// header's values, one has a newer format refused, and one records a run and plays the record
// back. The summary's frame count shows which frame time was in force, since the length of each
// run is known.
pb_test::CommandOutput sim(const std::string& args) {
    return pb_test::run_command(std::string("'") + PB_SIM_BINARY + "' " + args + " 2>&1");
}

TEST(SimReplayTest, TheHeaderGivesSceneFrameTimeAndSavedValuesAndTheCommandLineWins) {
    pb_test::TempDir dir;
    const auto file = dir.path() / "run.txt";
    std::ofstream(file) << "pitchburst-script 1\nscene 99\ndt 0.02\npref Para 77\n1 end\n";
    struct Case {
        std::string options;
        const char* scene;
        const char* frames;
        const char* para;
    };
    // The script ends at second 1, so the header's 0.02 gives 50 frames and --dt 0.01 gives 100.
    // The third row replaces the scene and the saved value and keeps 50 frames: each header value
    // is overridden on its own.
    for (const Case& c : {Case{"", "scene: 99 ", "frames: 50\n", "pref Para=77\n"},
                          Case{"--dt 0.01", "scene: 99 ", "frames: 100\n", "pref Para=77\n"},
                          Case{"--scene 3 --set Para=5", "scene: 3 ", "frames: 50\n", "pref Para=5\n"}}) {
        // The options are appended unquoted so that the shell splits them into words; an empty
        // string adds none.
        const pb_test::CommandOutput r = sim("--quiet --script '" + file.string() + "' " + c.options);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(c.scene), std::string::npos) << c.options << "\n" << r.out;
        EXPECT_NE(r.out.find(c.frames), std::string::npos) << c.options << "\n" << r.out;
        EXPECT_NE(r.out.find(c.para), std::string::npos) << c.options << "\n" << r.out;
        EXPECT_NE(r.out.find("outcome: script ended at 1.000"), std::string::npos) << r.out;
    }
}

TEST(SimReplayTest, AScriptOfAnotherFormatVersionIsRefusedWithStatusTwo) {
    pb_test::TempDir dir;
    const auto file = dir.path() / "later.txt";
    std::ofstream(file) << "pitchburst-script 7\n1 end\n";
    const pb_test::CommandOutput r = sim("--script '" + file.string() + "'");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("later.txt: line 1: script format version 7 is newer than this game reads (1)"),
              std::string::npos)
        << r.out;
    // The summary's outcome line stands for a run that took place, so its absence shows that the
    // refusal came first.
    EXPECT_EQ(r.out.find("outcome:"), std::string::npos) << "nothing ran";
}

TEST(SimReplayTest, ARecordedHeadlessRunReplaysToTheSameSummary) {
    pb_test::TempDir dir;
    const std::string record = (dir.path() / "again.txt").string();
    const std::string script = std::string(PB_SOURCE_ASSETS) + "/scripts/level03_complete.txt";
    // The scene and the duration are given here and left out of the replay, which has to take them
    // from the recorded file.
    const pb_test::CommandOutput first = sim("--quiet --state-hash --scene 3 --duration 12 --script '" + script + "' --record '" + record + "'");
    ASSERT_EQ(first.status, 0) << first.out;
    const pb_test::CommandOutput again = sim("--quiet --state-hash --script '" + record + "'");
    ASSERT_EQ(again.status, 0) << again.out;
    // Cuts from the word to the end of the output, so the hash and all that follows it are
    // compared. If the word is absent, find gives npos and substr throws, so two outputs without a
    // hash cannot pass as equal.
    auto from = [](const std::string& out, const char* word) { return out.substr(out.find(word)); };
    EXPECT_EQ(from(again.out, "state-hash: "), from(first.out, "state-hash: "));
    // 720 frames are 12 seconds at 60 frames a second, the duration of the first run.
    EXPECT_NE(again.out.find("frames: 720\n"), std::string::npos) << again.out;
}

}  // namespace
