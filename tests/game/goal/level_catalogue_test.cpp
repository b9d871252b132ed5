// The thirty courses: each shipped solution completes its level, also with every event moved by a
// player's slack; each league's hardest level can be failed; and the scene check holds every level
// scene to its row of the catalogue.
#include "game/goal/level_catalogue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "host/make_game.h"
#include "host/levels_report.h"
#include "host/script.h"
#include "support/test_support.h"

namespace {

// Ends in a slash, so a file name can be appended directly.
const std::string scripts = std::string(PB_SOURCE_ASSETS) + "/scripts/";

struct Row {
    // The scene's number in the build, which has gaps between the leagues, while levelnumber runs
    // from 1 to 30 without any: scene 11 is level 7.
    int build_index;
    int levelnumber;
    const char* handler;
    int reward;       // the coins of the level's row of the completion table
    int next_scene;   // the ceremony after a league's last level, or -1
    // In seconds. Counted in sixtieths, 0.05 is three frames and 0.033 about two, so the season
    // levels ask for tighter timing.
    double slack;     // how far every event may move and the solution still wins
};

// By the completion table: the reward of each level, and the ceremonies after the league ends.
const Row rows[] = {
    {3, 1, "gol_ses", 5, -1, 0.05},            {4, 2, "gol_ses_lvl2", 10, -1, 0.05},
    {5, 3, "gol_ses_lvl3", 10, -1, 0.05},      {6, 4, "gol_ses_lvl4", 15, -1, 0.05},
    {7, 5, "gol_ses_lvl5", 20, -1, 0.05},      {8, 6, "gol_ses_lvl6", 25, 9, 0.05},
    {11, 7, "gol_ses_lig1_lvl1", 15, -1, 0.05}, {12, 8, "gol_lig1_lvl2", 15, -1, 0.05},
    {13, 9, "gol_lig1_lvl3", 20, -1, 0.05},    {14, 10, "gol_lig1_lvl4", 25, -1, 0.05},
    {15, 11, "gol_lig1_lvl5", 25, -1, 0.05},   {16, 12, "gol_lig1_lvl6", 35, 17, 0.05},
    {22, 13, "gol_szn1_lvl1", 15, -1, 0.033},  {23, 14, "gol_szn1_lvl2", 20, -1, 0.033},
    {24, 15, "gol_szn1_lvl3", 25, -1, 0.033},  {25, 16, "gol_szn1_lvl4", 25, -1, 0.033},
    {26, 17, "gol_szn1_lvl5", 30, -1, 0.033},  {27, 18, "gol_szn1_lvl6", 40, -1, 0.033},
    {29, 19, "gol_szn2_lvl1", 20, -1, 0.033},  {30, 20, "gol_szn2_lvl2", 20, -1, 0.033},
    {31, 21, "gol_szn2_lvl3", 25, -1, 0.033},  {32, 22, "gol_szn2_lvl4", 25, -1, 0.033},
    {33, 23, "gol_szn2_lvl5", 30, -1, 0.033},  {34, 24, "gol_szn2_lvl6", 40, -1, 0.033},
    {36, 25, "gol_szn3_lvl1", 25, -1, 0.033},  {37, 26, "gol_szn3_lvl2", 35, -1, 0.033},
    {38, 27, "gol_szn3_lvl3", 40, -1, 0.033},  {39, 28, "gol_szn3_lvl4", 40, -1, 0.033},
    {40, 29, "gol_szn3_lvl5", 45, -1, 0.033},  {41, 30, "gol_szn3_lvl6", 60, 47, 0.033},
};

// Builds the name from the scene's two-digit build index, so 3 reads level03_complete.txt. A
// script that can't be parsed is recorded as a failure and replaced by an empty one, so the caller
// still gets a run to check.
pb_host::Script solution(int build_index) {
    char file[40];
    std::snprintf(file, sizeof file, "level%02d_complete.txt", build_index);
    std::string error;
    auto script = pb_host::Script::parse_file(scripts + file, &error);
    EXPECT_TRUE(script) << error;
    return script ? *script : pb_host::Script{};
}

// Moves the whole script by the same amount, so the gaps between events stay as they are. Times
// are held at 0 or later: with a shift of -0.05 an event at 0.02 lands on 0, which is the one case
// where a gap shrinks.
pb_host::Script shifted(pb_host::Script script, double by) {
    for (auto& e : script.events) e.time = std::max(0.0, e.time + by);
    return script;
}

// Holds a run to its row. The ASSERTs leave only this function, so a level without a goal does not
// keep the caller from playing the next ones.
void expect_completed(const Row& row, const pb_host::LevelRun& run) {
    EXPECT_TRUE(run.completed) << run.outcome;
    // The results panel tells the run as the countdown and the health bar left it.
    EXPECT_TRUE(run.results_shown);
    // The time shown is the time used: the countdown the level gave less what was left of it.
    EXPECT_NEAR(run.results_seconds, run.countdown_given - run.countdown_left, 1e-4);
    EXPECT_FLOAT_EQ(run.results_health, run.health_left);
    EXPECT_EQ(run.results_coins, row.reward);
    EXPECT_EQ(run.coins_paid, row.reward);
    // A negative time means that it never happened; without this check the difference below would
    // be taken from meaningless numbers.
    ASSERT_GE(run.goal_at, 0) << "no goal: " << run.outcome;
    ASSERT_GE(run.paid_at, 0) << "no reward: " << run.outcome;
    // One and a half frames of tolerance, as both times can only fall on whole frames.
    EXPECT_NEAR(run.paid_at - run.goal_at, 3.0, 1.5 / 60) << "the reward comes 3 s after the goal";
    EXPECT_EQ(run.time_scale_after, 0.0f);
    if (row.next_scene >= 0) {
        EXPECT_EQ(run.scene_after, row.next_scene);
    } else {
        EXPECT_EQ(run.scene_after, row.build_index);
        // rfind from position 0 asks whether the text starts with these words; what follows them
        // is free to differ.
        EXPECT_EQ(run.outcome.rfind("goal, frozen", 0), 0u) << run.outcome;
    }
}

TEST(LevelCatalogueTest, TheTableFollowsTheOrderOfPlay) {
    const auto& levels = pb_game::level_catalogue();
    // Stops on a different size, because the loop reads rows by the catalogue's index.
    ASSERT_EQ(levels.size(), std::size(rows));
    for (std::size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(levels[i].role);
        EXPECT_EQ(levels[i].build_index, rows[i].build_index);
        EXPECT_EQ(levels[i].levelnumber, rows[i].levelnumber);
        EXPECT_EQ(levels[i].handler, rows[i].handler);
    }
    // Lookup goes by build index and not by position: scene 3 is the first level, and scene 9, the
    // ceremony after the amateur league, gives null.
    EXPECT_EQ(pb_game::level_at(3)->role, "amateur_level_1");
    EXPECT_EQ(pb_game::level_at(34)->role, "season2_level_6");
    EXPECT_EQ(pb_game::level_at(9), nullptr) << "a ceremony is no level";
}

TEST(LevelCatalogueTest, EverySolutionCompletesItsLevel) {
    for (const Row& row : rows) {
        SCOPED_TRACE("scene " + std::to_string(row.build_index));
        // level_at is dereferenced without a check, so each build index in rows has to exist in
        // the catalogue.
        const auto run = pb_host::play_level(*pb_game::level_at(row.build_index), solution(row.build_index));
        expect_completed(row, run);
        // The thresholds are the solution's own, rounded up: it earns every star.
        EXPECT_EQ(run.stars, 3);
    }
}

TEST(LevelCatalogueTest, EverySolutionLeavesAPlayersSlack) {
    // Two more runs for each level, one with all events early and one with all late, both held to
    // the same full set of checks as the unshifted solution.
    for (const Row& row : rows)
        for (const double by : {-row.slack, row.slack}) {
            SCOPED_TRACE("scene " + std::to_string(row.build_index) + " shifted by " + std::to_string(by));
            expect_completed(row, pb_host::play_level(*pb_game::level_at(row.build_index),
                                                     shifted(solution(row.build_index), by)));
        }
}

TEST(LevelCatalogueTest, AReplayIsTheSameRunEveryTime) {
    // The grand final, twice in one process: nothing of the first run may leak into the second.
    const auto first = pb_host::play_level(*pb_game::level_at(41), solution(41));
    // Compared exactly, doubles included. The same script in the same process must give the very
    // same numbers, so a tolerance here would hide state carried over from the first run.
    const auto second = pb_host::play_level(*pb_game::level_at(41), solution(41));
    EXPECT_EQ(first.goal_at, second.goal_at);
    EXPECT_EQ(first.paid_at, second.paid_at);
    EXPECT_EQ(first.countdown_left, second.countdown_left);
    EXPECT_EQ(first.health_left, second.health_left);
    EXPECT_EQ(first.outcome, second.outcome);
}

TEST(LevelCatalogueTest, EachLeaguesHardestLevelCanBeLost) {
    const struct {
        int build_index;
        const char* script;
    } losses[] = {{8, "level08_fall.txt"},
                  {16, "level16_timeout.txt"},
                  {27, "level27_fall.txt"},
                  {34, "level34_fall.txt"},
                  {41, "level41_fall.txt"}};
    // Falls and a timeout alike must end in an outcome that starts with "training failed", with
    // time stopped, nothing paid and goal_at still negative.
    for (const auto& loss : losses) {
        SCOPED_TRACE(loss.script);
        std::string error;
        auto script = pb_host::Script::parse_file(scripts + loss.script, &error);
        ASSERT_TRUE(script) << error;
        const auto run = pb_host::play_level(*pb_game::level_at(loss.build_index), *script);
        EXPECT_FALSE(run.completed);
        EXPECT_EQ(run.outcome.rfind("training failed", 0), 0u) << run.outcome;
        EXPECT_EQ(run.time_scale_after, 0.0f);
        EXPECT_EQ(run.coins_paid, 0);
        EXPECT_LT(run.goal_at, 0);
    }
}

TEST(LevelCatalogueTest, TheLevelsReportPlaysEverySolution) {
    std::ostringstream out;
    EXPECT_TRUE(pb_host::print_levels_report(out, scripts));
    const std::string text = out.str();
    for (const Row& row : rows) {
        // The space after the number matters: without it, scene 3 would also match the lines of
        // scenes 30 to 39.
        const std::string start = std::to_string(row.build_index) + " ";
        bool found = false;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(start, 0) == 0) {
                // All lines are read even after a match, so a second line for the same scene has
                // to say completed too.
                found = true;
                EXPECT_NE(line.find("completed"), std::string::npos) << line;
            }
        EXPECT_TRUE(found) << "no line for scene " << row.build_index;
    }
    // A missing solution is a failed level.
    pb_test::TempDir empty;
    std::ostringstream none;
    // An empty folder must make the report return false and say why, instead of passing with
    // nothing played.
    EXPECT_FALSE(pb_host::print_levels_report(none, empty.path()));
    EXPECT_NE(none.str().find("FAILED: no solution"), std::string::npos);
}

TEST(LevelCatalogueTest, TheReportCountsHitsAndHealth) {
    // Five runs into the low wall of amateur level 1, each a hit of 20; with no coins there is no
    // continue, and the run ends on the out-of-health panel.
    std::string error;
    auto script = pb_host::Script::parse_file(scripts + "level03_out_of_health.txt", &error);
    ASSERT_TRUE(script) << error;
    const auto run = pb_host::play_level(*pb_game::level_at(3), *script);
    // Five hits of 20 use up a health of 100 exactly.
    EXPECT_EQ(run.hits, 5);
    EXPECT_FLOAT_EQ(run.health_left, 0);
    EXPECT_EQ(run.outcome.rfind("out of health", 0), 0u) << run.outcome;
    EXPECT_FALSE(run.completed);
    EXPECT_FLOAT_EQ(run.countdown_given, 25);
    // Less than 10 of the 25 seconds are used, which shows that the health ended the run and not
    // the clock.
    EXPECT_GT(run.countdown_left, 15);
    EXPECT_NEAR(run.course_length, 60, 0.01);
    EXPECT_EQ(run.hazards, 2) << "the wall and the sliding bar";
}

TEST(LevelCatalogueTest, TheGoalCelebratesUntilTheCompletion) {
    // Drives the engine frame by frame instead of calling play_level, because the celebration has
    // to be looked at between the goal and the completion.
    auto game = pb_host::make_game({});
    std::string error;
    ASSERT_TRUE(game->engine->load_now(13, &error)) << error;
    pb_host::ScriptPlayer player(solution(13));
    pb_engine::Engine& e = *game->engine;
    // Searches by name on each call and returns null if there is none. It finds inactive objects
    // as well, which the checks before the goal depend on.
    auto object = [&e](const std::string& name) -> pb::GameObject* {
        for (const auto& o : e.objects())
            if (o->name() == name) return o.get();
        return nullptr;
    };
    bool seen_before_goal = false, seen_after_goal = false, stepped = false;
    // Starts at -1, so the first stopped frame makes it 0 and the checks at 1 run on the second
    // one, when the completion has taken full effect.
    int frames_after_freeze = -1, frames_after_goal = 0;
    // Gives up after 3600 frames, a minute of play, so a solution that never scores ends in failed
    // checks and not in an endless loop.
    for (int f = 0; f < 60 * 60 && frames_after_freeze < 2; ++f) {
        player.apply(e, f / 60.0);
        e.frame(1.0f / 60);
        pb::GameObject* banner = object("GolYazisi");
        ASSERT_NE(banner, nullptr);
        // Scene 13 is level 9, and the goal stores that number at once, well before the reward is
        // paid.
        const bool scored = game->prefs->get_int("leveldone") == 9;
        if (!scored) seen_before_goal = seen_before_goal || banner->active_in_hierarchy();
        else if (e.time_scale() != 0) seen_after_goal = seen_after_goal || banner->active_in_hierarchy();
        // The counter rises only once the goal is scored. Frame 30 is half a second after it, far
        // from the completion at 3 s, so the celebration is still on when the key is pressed.
        if (scored && ++frames_after_goal == 30) {
            // The runner has handed over, so the arrows are free: Right shows the next burst.
            EXPECT_TRUE(object("GolKonfeti")->active_in_hierarchy());
            EXPECT_FALSE(object("GolKonfeti2")->active_in_hierarchy());
            e.key(pb::Key::right, true);
        }
        // One frame later the key press has been handled: the first burst has given way to the
        // second. The key is released here so that it counts as a single press.
        if (frames_after_goal == 31) {
            e.key(pb::Key::right, false);
            EXPECT_FALSE(object("GolKonfeti")->active_in_hierarchy());
            EXPECT_TRUE(object("GolKonfeti2")->active_in_hierarchy());
            EXPECT_TRUE(object("GolKonfeti2")->effect()->playing());
            stepped = true;
        }
        if (e.time_scale() == 0) ++frames_after_freeze;
        if (frames_after_freeze == 1) {
            EXPECT_FALSE(banner->active_in_hierarchy()) << "the completion switches the celebration off";
            EXPECT_FALSE(object("GolKonfeti2")->active_in_hierarchy());
        }
    }
    EXPECT_FALSE(seen_before_goal);
    EXPECT_TRUE(seen_after_goal);
    // The checks on the key press sit inside conditions; this and the frame count below prove that
    // they were really reached.
    EXPECT_TRUE(stepped);
    EXPECT_EQ(frames_after_freeze, 2);
    EXPECT_TRUE(object("GolKonfeti")->effect()->play_count() >= 1);
}

// Runs the simulator as its own process and returns its exit status. Error output is merged into
// the normal output, so the messages can be searched wherever they were written.
int check_scenes(const std::string& dir, std::string* output) {
    const std::string command = std::string("'") + PB_SIM_BINARY + "' --check-scenes '" + dir + "' 2>&1";
    auto r = pb_test::run_command(command);
    *output += r.out;
    return r.status;
}

// A copy of the shipped scenes in `dir` with one file edited (`from` -> `to`) and perhaps renamed.
std::string scenes_with(const pb_test::TempDir& dir, const std::string& file, const std::string& from,
                        const std::string& to, const std::string& rename_to = "") {
    // The folder has to be empty, since copying over files that already exist would throw; each
    // fault therefore needs a folder of its own.
    const std::filesystem::path source = std::string(PB_SOURCE_ASSETS) + "/scenes";
    std::filesystem::copy(source, dir.path(), std::filesystem::copy_options::recursive);
    std::ifstream in(dir.path() / file);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // Only the first occurrence is replaced. If the text is missing, the failure is already
    // recorded and the file is written back unchanged.
    if (at != std::string::npos) s.replace(at, from.size(), to);
    in.close();
    // Removing the old file matters when it is renamed: otherwise the copy would hold two files
    // for the same scene.
    std::filesystem::remove(dir.path() / file);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the simulator reads it.
    std::ofstream(dir.path() / (rename_to.empty() ? file : rename_to)) << s;
    return dir.path().string();
}

TEST(LevelCatalogueTest, CheckScenesHoldsEveryLevelToItsRow) {
    std::string output;
    // The shipped scenes must pass first, so that the faults below are the only reason for a
    // status of 1.
    EXPECT_EQ(check_scenes(std::string(PB_SOURCE_ASSETS) + "/scenes", &output), 0) << output;
    // The first two faults change one value inside a file. The third replaces a text with itself
    // and changes only the file name, which shows that the name is checked as well.
    const struct {
        const char* file;
        const char* from;
        const char* to;
        const char* rename_to;
        const char* message;
    } faults[] = {
        {"05_amateur_level_3.json", "\"levelnumber\": 3", "\"levelnumber\": 4", "",
         "05_amateur_level_3.json: levelnumber 3 expected, found 4"},
        {"23_season1_level_2.json", "\"gol_szn1_lvl2\"", "\"gol_szn1_lvl3\"", "",
         "23_season1_level_2.json: goal handler gol_szn1_lvl2 expected, found gol_szn1_lvl3"},
        {"12_league1_level_2.json", "\"league1_level_2\"", "\"league1_level_2\"", "12_league1_second.json",
         "12_league1_second.json: build index 12 is league1_level_2"},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.message);
        pb_test::TempDir dir;
        std::string out;
        const std::string scenes = scenes_with(dir, fault.file, fault.from, fault.to, fault.rename_to);
        // Asks for exactly 1, so a simulator that crashed or could not be started does not count
        // as having found the fault.
        EXPECT_EQ(check_scenes(scenes, &out), 1) << out;
        EXPECT_NE(out.find(fault.message), std::string::npos) << out;
    }
}

}  // namespace
