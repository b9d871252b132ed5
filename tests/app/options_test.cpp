// The window's command line refuses what the headless runner refuses, with the same words.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <string>
#include <vector>

#include "app/game_options.h"
#include "support/test_support.h"

namespace {

// Checks the window's options on two levels: parse_options called in-process, and the built game
// started through a shell when PB_GAME_BINARY is defined. The in-process tests pass an argv whose
// first element is the program name, together with an Options to fill and an error string, then
// look at the return value, the fields or the message. The process test sees exit status and
// printed text alone, so it covers the step from a refusal to what a player reads.
TEST(GameOptions, StrictValuesNameTheOptionAndTheForm) {
    pb_test::TempDir dir;
    // The folder "none" is not created inside the fresh temporary directory, so this path is
    // refused for its parent and not for the file name.
    const std::string missing_dir = (dir.path() / "none" / "x.png").string();
    const std::string folder = dir.path().string();
    // Messages are looked for as substrings, so a row may stop after the part it cares about:
    // "--size expects WxH" leaves the rest open, while the first row also pins the range and the
    // quoted input.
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
        // The array borrows the characters of the strings in c.args, which outlive the call
        // because the table stays in scope for the whole loop.
        std::vector<const char*> argv{"pitchburst"};
        for (const auto& a : c.args) argv.push_back(a.c_str());
        pb_app::Options o;
        std::string error;
        EXPECT_FALSE(pb_app::parse_options(static_cast<int>(argv.size()), argv.data(), o, &error)) << c.args[0];
        EXPECT_NE(error.find(c.message), std::string::npos) << c.args[0] << ": " << error;
        // A refusal is printed as a single line, so the parser's message must not bring a line
        // break of its own.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// The two blanks in front of an option and the one after its form are part of the match, so the
// indent and the gap before the description are checked along with the words.
TEST(GameOptions, HelpSharesTheLayoutAndExitStatusesOfTheRunner) {
    const std::string help = pb_app::usage_text();
    for (const char* part : {"Usage: pitchburst [OPTIONS]", "  --scene N ", "  --screenshot FILE ", "Exit status:",
                             "  3  no window", "  4  another game already runs"})
        EXPECT_NE(help.find(part), std::string::npos) << part << "\n" << help;
}

#ifdef PB_GAME_BINARY
// Bad input ends with status 2 and one line before any window is asked for, display or none.
TEST(GameOptions, TheWindowsBadInputExitsTwoWithoutADisplay) {
    // The args go to the shell unquoted and are split there into words. Scene 200 lies within 0 to
    // 9999 and so passes the number check; it is refused by the separate lookup of known scenes.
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
        // Both display variables are removed for the child alone, and stderr is joined to stdout
        // so that the checks below see everything that was printed.
        const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY '") + PB_GAME_BINARY + "' " + c.args + " 2>&1";
        const auto [out, status] = pb_test::run_command(command);
        EXPECT_EQ(status, 2) << c.args << "\n" << out;
        // Searching backwards from position 0 can match at the very start or not at all, which
        // makes this a prefix test.
        EXPECT_EQ(out.rfind(c.message, 0), 0u) << c.args << ": " << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
}
#endif

TEST(GameOptions, FlagsParseAndBadValuesAreRefused) {
    // The list is taken by value, so putting the program name in front leaves the caller's words
    // as they were; the bad-value loop below still reads bad[0] as the option.
    auto parse = [](std::vector<const char*> args, pb_app::Options& o, std::string* error) {
        args.insert(args.begin(), "pitchburst");
        return pb_app::parse_options(static_cast<int>(args.size()), args.data(), o, error);
    };
    pb_app::Options o;
    std::string error;
    // A script from the source assets is used because the path has to name a real file: the parser
    // looks at it and refuses a folder.
    const char* script = PB_SOURCE_ASSETS "/scripts/sample_course.txt";
    ASSERT_TRUE(parse({"--fullscreen", "--size", "800x600", "--scene", "99", "--data-dir", "/tmp/x", "--offline",
                       "--volume", "0.25", "--fps", "--script", script},
                      o, &error))
        << error;
    // The field has three states: unset, true and false. Comparing with a filled optional fails
    // for unset as well as for false.
    EXPECT_EQ(o.fullscreen, std::optional<bool>(true));
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    EXPECT_EQ(o.scene, 99);
    EXPECT_EQ(o.data_dir, std::filesystem::path("/tmp/x"));
    EXPECT_TRUE(o.offline);
    ASSERT_TRUE(o.volume.has_value());
    EXPECT_FLOAT_EQ(*o.volume, 0.25f);
    EXPECT_TRUE(o.fps);
    EXPECT_EQ(o.script, std::filesystem::path(script));
    // Playing a script does not by itself fix the frame time; without --dt or the picture options
    // the field stays empty.
    EXPECT_FALSE(o.fixed_dt.has_value());

    pb_app::Options shot;
    ASSERT_TRUE(parse({"--screenshot", "a.png", "--after", "10", "--windowed"}, shot, &error)) << error;
    EXPECT_EQ(shot.after, 10);
    EXPECT_EQ(shot.fullscreen, std::optional<bool>(false));
    EXPECT_FALSE(pb_app::Options{}.fullscreen.has_value()) << "without the flag the settings decide";
    // No --dt is among these words either, so the value comes with the picture options.
    ASSERT_TRUE(shot.fixed_dt.has_value());
    EXPECT_DOUBLE_EQ(*shot.fixed_dt, 1.0 / 60.0);  // picture runs are reproducible

    // The rows differ in kind: "800" lacks a height, "10x10" has the right form but is still
    // refused, "1.5" and "0" lie outside their ranges, and the lone --volume has no value at all.
    for (std::vector<const char*> bad : std::vector<std::vector<const char*>>{
             {"--size", "800"}, {"--size", "10x10"}, {"--volume", "1.5"}, {"--volume"}, {"--scene", "x"},
             {"--after", "-1"}, {"--dt", "0"}, {"--bogus"}}) {
        pb_app::Options b;
        // The string is shared with the earlier parses; clearing it makes the check for a message
        // belong to this row.
        error.clear();
        EXPECT_FALSE(parse(bad, b, &error)) << bad[0];
        EXPECT_FALSE(error.empty()) << bad[0];
    }
}

}  // namespace
