// The window's command line refuses what the headless runner refuses, with the same words.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <string>
#include <vector>

#include "frontend/options.h"
#include "support/test_support.h"

namespace {

// Each message is searched for as a part of the error, so a row needs only the words that matter
// to it. Several values would get past a looser parser: "3abc" begins with a number, "nan"
// compares false against both bounds, and "0x10x600" can be read as hexadecimal 16 by 600.
TEST(FrontendOptions, StrictValuesNameTheOptionAndTheForm) {
    pb_test::TempDir dir;
    // The folder "none" is never created, so the path fails because of its parent, while `folder`
    // exists and fails for being a directory.
    const std::string missing_dir = (dir.path() / "none" / "x.png").string();
    const std::string folder = dir.path().string();
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--scene", "3abc"}, "--scene expects a whole number N from 0 to 9999, got \"3abc\""},
        {{"--scene", "1.5"}, "--scene expects a whole number N"},
        {{"--volume", "nan"}, "--volume expects a volume from 0 to 1, got \"nan\""},
        {{"--after", "inf"}, "--after expects SECONDS from 0 to 3600"},
        {{"--dt", "1e-300"}, "--dt expects SECONDS from 0.0001 to 1"},
        {{"--size", "800x600x"}, "--size expects WxH"},
        {{"--size", "0x10x600"}, "--size expects WxH"},
        {{"--data-dir", "--fps"}, "--data-dir needs a value: DIR (--fps is an option)"},
        {{"--script", folder}, "--script FILE: \"" + folder + "\" is a directory, not a file"},
        {{"--screenshot", folder}, "--screenshot FILE: \"" + folder + "\" is a directory, not a file"},
        {{"--screenshot", missing_dir}, "which is not a directory"},
        {{"--fullscreen=1"}, "--fullscreen takes no value"},
        {{"extra"}, "not expected: extra"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv{"pitchburst"};
        // The pointers borrow from the strings in `cases`, which outlive the call. No null entry
        // closes the array, so the count passed along is what marks its end.
        for (const auto& a : c.args) argv.push_back(a.c_str());
        pb_frontend::Options o;
        std::string error;
        EXPECT_FALSE(pb_frontend::parse_options(static_cast<int>(argv.size()), argv.data(), o, &error)) << c.args[0];
        EXPECT_NE(error.find(c.message), std::string::npos) << c.args[0] << ": " << error;
        // The error is a single line without a line break of its own.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// The blanks inside the parts count: two before each option or status and at least one after it
// pin the column layout as well as the words.
TEST(FrontendOptions, HelpSharesTheLayoutAndExitStatusesOfTheRunner) {
    const std::string help = pb_frontend::usage_text();
    for (const char* part : {"Usage: pitchburst [OPTIONS]", "  --scene N ", "  --screenshot FILE ", "Exit status:",
                             "  3  no window", "  4  another game already runs"})
        EXPECT_NE(help.find(part), std::string::npos) << part << "\n" << help;
}

#ifdef PB_GAME_BINARY
// Bad input ends with status 2 and one line before any window is asked for, display or none.
TEST(FrontendOptions, TheWindowsBadInputExitsTwoWithoutADisplay) {
    // 200 lies within the 0 to 9999 that the parser accepts, so the first row is refused by the
    // check against the scenes that exist; the other rows fail while the options are read.
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"--scene 200", "pitchburst: --scene 200: no such scene; the scenes are "},
        {"--scene 3abc", "pitchburst: --scene expects a whole number N from 0 to 9999, got \"3abc\""},
        {"--volume nan", "pitchburst: --volume expects a volume from 0 to 1"},
        {"--data-dir --fps", "pitchburst: --data-dir needs a value: DIR (--fps is an option)"},
    };
    for (const auto& c : cases) {
        // Both display variables are removed for the child alone, so neither X11 nor Wayland can
        // be reached through them. Standard error is folded into standard output because popen
        // reads only the latter, and the quotes keep a path with spaces in one piece.
        const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY '") + PB_GAME_BINARY + "' " + c.args + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        const int status = pclose(pipe);
        // pclose returns a wait status, not the exit code. WIFEXITED comes first so that a process
        // ended by a signal is not taken for one that returned 2.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << c.args << ": " << status << "\n" << out;
        // Searching backwards from position 0 can match only at the start, so nothing may be
        // printed before the message.
        EXPECT_EQ(out.rfind(c.message, 0), 0u) << c.args << ": " << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
}
#endif

}  // namespace
