// The window's log: one file per data directory, so a second copy on another directory leaves the
// first one's log alone; the game's own lines by default, the services' detail with --verbose.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "support/test_support.h"
#include "virtual_display.h"

#ifdef PB_GAME_BINARY
namespace {

namespace fs = std::filesystem;

int run_game(const fs::path& state, const fs::path& data, const std::string& extra) {
    // No sound device is needed, and a run that hangs fails here rather than at the suite's limit.
    const std::string command = "XDG_STATE_HOME='" + state.string() + "' LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy "
                                "timeout 120 '" PB_GAME_BINARY "' --scene 0 --data-dir '" + data.string() + "' --screenshot '" +
                                (state.parent_path() / "shot.png").string() + "' --after 0.5 " + extra + " >/dev/null 2>&1";
    return WEXITSTATUS(std::system(command.c_str()));
}

TEST(GameLog, TwoDataDirectoriesKeepTwoLogsWithTheGamesLinesAndDetailOnlyWhenAsked) {
    pb_test::VirtualDisplay display;
    std::string why;
    ASSERT_TRUE(display.start(&why)) << why;
    pb_test::TempDir dir;
    const fs::path state = dir.path() / "state";
    const fs::path a = dir.path() / "a" / "data", b = dir.path() / "b" / "data";
    ASSERT_EQ(run_game(state, a, ""), 0);
    std::vector<fs::path> logs;
    for (const auto& e : fs::directory_iterator(state / "pitchburst")) logs.push_back(e.path());
    ASSERT_EQ(logs.size(), 1u);
    const fs::path log_a = logs.front();
    const std::string first = pb_test::read_file(log_a);
    EXPECT_NE(first.find("Logged in successfully"), std::string::npos) << first;
    EXPECT_EQ(first.find("games: "), std::string::npos) << "no detail without --verbose:\n" << first;

    ASSERT_EQ(run_game(state, b, "--verbose"), 0);
    EXPECT_EQ(pb_test::read_file(log_a), first) << "the copy on the other data directory left this log as it was";
    EXPECT_FALSE(fs::exists(log_a.string() + ".1"));
    logs.clear();
    for (const auto& e : fs::directory_iterator(state / "pitchburst")) logs.push_back(e.path());
    ASSERT_EQ(logs.size(), 2u);
    const fs::path log_b = logs[0] == log_a ? logs[1] : logs[0];
    const std::string second = pb_test::read_file(log_b);
    EXPECT_NE(second.find("Logged in successfully"), std::string::npos) << second;
    EXPECT_NE(second.find("games: "), std::string::npos) << "--verbose adds the services' detail:\n" << second;

    // A later run on the first directory keeps its own run before, and only that.
    ASSERT_EQ(run_game(state, a, ""), 0);
    EXPECT_EQ(pb_test::read_file(log_a.string() + ".1"), first);
    EXPECT_EQ(pb_test::read_file(log_b), second);
}

}  // namespace
#endif
