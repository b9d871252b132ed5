// The window game's log file: the log's lines in the file as on standard output, the previous run
// kept, and a folder that cannot be made refused in one line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "host/log_file.h"
#include "platform/log.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(LogFileTest, KeepsEveryLineOfThisRunAndTheRunBefore) {
    pb_test::TempDir dir;
    const fs::path file = dir.path() / "state" / "pitchburst" / "pitchburst.log";
    std::string error;
    {
        auto log = pb_host::LogFile::open(file, &error);
        ASSERT_TRUE(log) << error;
        pb::debug_log("skor=10");
        pb::debug_log("two\nlines");
        EXPECT_EQ(pb_test::read_file(file), "skor=10\ntwo\\nlines\n") << "written before the run ends";
    }
    pb::debug_log("after the log file closed");
    EXPECT_EQ(pb_test::read_file(file), "skor=10\ntwo\\nlines\n");
    {
        auto log = pb_host::LogFile::open(file, &error);
        ASSERT_TRUE(log) << error;
        pb::debug_log("second run");
    }
    EXPECT_EQ(pb_test::read_file(file), "second run\n");
    EXPECT_EQ(pb_test::read_file(fs::path(file.string() + ".1")), "skor=10\ntwo\\nlines\n");
}

TEST(LogFileTest, AFolderThatCannotBeMadeIsRefusedAndTheLogGoesOn) {
    pb_test::TempDir dir;
    std::ofstream(dir.path() / "not-a-folder") << "x";
    std::string error;
    const fs::path file = dir.path() / "not-a-folder" / "pitchburst.log";
    EXPECT_FALSE(pb_host::LogFile::open(file, &error));
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";

    error.clear();
    EXPECT_FALSE(pb_host::LogFile::open({}, &error));
    EXPECT_NE(error.find("HOME"), std::string::npos) << error;
    pb_test::LogCapture capture;  // the default sink is still in place for others to replace
    pb::debug_log("still logging");
    EXPECT_TRUE(capture.contains("still logging"));
}

}  // namespace
