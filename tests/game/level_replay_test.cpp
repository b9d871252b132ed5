// Amateur level 1 played through from its input scripts: by the headless runner, as a player would
// replay a recorded run, and in this process where the runner's summary cannot see (the unlock flag,
// the moment of the goal, the health bar).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/make_game.h"
#include "support/test_support.h"
#include "host/script.h"
#include "game/failure/health_bar.h"
#include "game/progress/select_screens.h"

namespace {

// Replays recorded input for one level and checks how the run ends. Most tests start the simulator
// as a separate process through run_sim, which turns its printed summary into a Summary to compare
// with. Where the state at a given moment matters, replay runs the same scripts in this process
// and hands the game to a callback after each frame. In both ways the script supplies the input,
// so a change to a script or to the level's timing can change the expected outcomes.
const std::string scripts = std::string(PB_SOURCE_ASSETS) + "/scripts/";

// The part of an object's summary line that the tests compare; the defaults stand until the line
// is parsed.
struct ObjectLine {
    bool active = false;
    int interactable = -1;  // -1: not a button
    float y = 0;
};

struct Summary {
    int exit_code = -1;
    std::string scene;
    std::string time_scale;
    std::map<std::string, ObjectLine> objects;
    std::map<std::string, int> prefs;
    std::string outcome;
};

// Runs the simulator and sorts its output by the prefix of each line. Lines with other prefixes
// are skipped, so extra output does no harm, but a malformed number makes std::stoi or std::stof
// throw and fails the test.
Summary run_sim(const std::string& args) {
    Summary s;
    // The single quotes keep a path with spaces in one piece, and error output is merged into the
    // text that is parsed.
    const std::string command = std::string("'") + PB_SIM_BINARY + "' " + args + " 2>&1";
    const auto [out, status] = pb_test::run_command(command);
    s.exit_code = status;

    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("scene: ", 0) == 0) s.scene = line.substr(7);
        else if (line.rfind("time_scale: ", 0) == 0) s.time_scale = line.substr(12);
        else if (line.rfind("outcome: ", 0) == 0) s.outcome = line.substr(9);
        else if (line.rfind("pref ", 0) == 0) {
            const auto eq = line.find('=');
            // The key begins after the five characters of "pref ", so "pref Para=5" stores 5 under
            // "Para".
            s.prefs[line.substr(5, eq - 5)] = std::stoi(line.substr(eq + 1));
        } else if (line.rfind("object ", 0) == 0) {
            // object NAME active=A position=(X, Y, Z)[ camera=..][ interactable=I]
            std::istringstream words(line.substr(7));
            std::string name, active, x, y;
            // Splits at white space, so an object name must be a single word. For "position=(1, 2,
            // 3)" x becomes "position=(1," and y becomes "2,".
            words >> name >> active >> x >> y;
            ObjectLine o;
            o.active = active == "active=1";
            // std::stof stops at the trailing comma, so "2," reads as 2.
            o.y = std::stof(y);
            const auto at = line.find(" interactable=");
            // 14 is the length of " interactable=" with its leading space.
            if (at != std::string::npos) o.interactable = std::stoi(line.substr(at + 14));
            s.objects[name] = o;
        }
    }
    return s;
}

TEST(LevelReplayTest, TheLevelLoads) {
    const Summary s = run_sim("--scene 3 --duration 0.1 --quiet");
    EXPECT_EQ(s.exit_code, 0);
    EXPECT_EQ(s.scene, "3 amateur_level_1");
    EXPECT_EQ(s.time_scale, "1");
    EXPECT_EQ(s.objects.count("Runner"), 1u);
    // at() throws if the object is missing from the summary, so an absent object fails the test
    // instead of passing as inactive.
    EXPECT_FALSE(s.objects.at("ShotBall").active) << "the shot ball waits for the hand-over";
    EXPECT_FALSE(s.objects.at("tekrar_oyna_bt").active);
    EXPECT_FALSE(s.objects.at("antrenman_tekrar_bt").active);
    EXPECT_FALSE(s.objects.at("devam_et").active);
}

TEST(LevelReplayTest, EachScriptEndsWithItsOutcome) {
    struct Row {
        const char* script;
        const char* options;
        const char* outcome;  // the start of the outcome line
        const char* time_scale;
        std::map<std::string, int> prefs;                   // exactly these are stored
        std::map<std::string, bool> active;                 // objects and their active flags
        std::map<std::string, int> interactable;            // buttons and their interactable flags
    };
    // The two rows of the out-of-health script differ by one coin. With 15 the continue is paid,
    // the coins drop to 0 and time runs on; with 14 the coins stay, time stands still and the
    // devam_et button cannot be pressed.
    const Row rows[] = {
        {"level03_complete.txt", "--until-outcome", "time stopped at", "0", {{"Para", 5}, {"leveldone", 1}},
         {{"tekrar_oyna_bt", true}, {"antrenman_tekrar_bt", false}, {"devam_et", false}, {"Runner", false},
          {"ShotBall", true}},
         {{"sut_bt", 0}}},
        {"level03_saved.txt", "--until-outcome", "time stopped at", "0", {},
         {{"tekrar_oyna_bt", false}, {"antrenman_tekrar_bt", true}, {"Runner", false}, {"ShotBall", true},
          {"Düdük", false}},
         {{"sut_bt", 0}}},
        {"level03_fall.txt", "--until-outcome", "time stopped at", "0", {},
         {{"tekrar_oyna_bt", false}, {"antrenman_tekrar_bt", true}, {"Runner", true}, {"ShotBall", false},
          {"PauseButton", false}, {"PlayButton", false}},
         {{"sut_bt", 1}}},
        {"level03_timeout.txt", "--until-outcome", "time stopped at 25.0", "0", {},
         {{"tekrar_oyna_bt", false}, {"antrenman_tekrar_bt", true}, {"Runner", true}, {"devam_et", false}},
         {{"sut_bt", 1}}},
        {"level03_out_of_health.txt", "--set Para=15", "script ended at 12.000", "1", {{"Para", 0}},
         {{"devam_et", false}, {"antrenman_tekrar_bt", false}, {"Runner", true}, {"PauseButton", true},
          {"PlayButton", true}},
         {}},
        {"level03_out_of_health.txt", "--set Para=14", "script ended at 12.000", "0", {{"Para", 14}},
         {{"devam_et", true}, {"antrenman_tekrar_bt", false}, {"PauseButton", false}, {"PlayButton", false}},
         {{"devam_et", 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.script) + " " + row.options);
        const Summary s = run_sim("--scene 3 --quiet --script '" + scripts + row.script + "' " + row.options);
        ASSERT_EQ(s.exit_code, 0);
        EXPECT_EQ(s.scene, "3 amateur_level_1");
        // A prefix test: rfind from position 0 gives 0 only when the line starts with the expected
        // text, so the exact stopping time may follow it.
        EXPECT_EQ(s.outcome.rfind(row.outcome, 0), 0u) << s.outcome;
        EXPECT_EQ(s.time_scale, row.time_scale);
        EXPECT_EQ(s.prefs, row.prefs);
        for (const auto& [name, active] : row.active) {
            // Stops before at() is reached, so a missing object is reported by its name.
            ASSERT_EQ(s.objects.count(name), 1u) << name;
            EXPECT_EQ(s.objects.at(name).active, active) << name;
        }
        for (const auto& [name, interactable] : row.interactable)
            EXPECT_EQ(s.objects.at(name).interactable, interactable) << name;
    }
}

TEST(LevelReplayTest, FallEndsWithTheRunnerOnTheFailureSurface) {
    const Summary s = run_sim("--scene 3 --quiet --until-outcome --script '" + scripts + "level03_fall.txt'");
    ASSERT_EQ(s.objects.count("Runner"), 1u);
    EXPECT_LT(s.objects.at("Runner").y, s.objects.at("BitmeZemini").y + 1.5f);
}

// The runner's own loop, with a look at the world after every frame.
void replay(const std::string& script, int coins, const std::function<bool(pb_host::Game&)>& after_frame) {
    auto game = pb_host::make_game({});
    ASSERT_TRUE(game);
    // Stored before the scene is loaded, so the level starts with these coins.
    if (coins) game->prefs->set_int("Para", coins);
    std::string error;
    ASSERT_TRUE(game->engine->load_now(3, &error)) << error;
    auto parsed = pb_host::Script::parse_file(scripts + script, &error);
    ASSERT_TRUE(parsed) << error;
    pb_host::ScriptPlayer player(std::move(*parsed));
    constexpr double dt = 1.0 / 60.0;
    // At most 3600 frames, one minute of play, in case neither the script nor the callback ends
    // the run.
    for (int f = 0; f < 60 * 60; ++f) {
        if (!player.apply(*game->engine, f * dt)) return;
        pb_host::pump_services(*game);
        game->engine->frame(static_cast<float>(dt));
        if (!after_frame(*game)) return;
    }
}

TEST(LevelReplayTest, CompletedLevelPaysThreeSecondsAfterTheGoalAndUnlocksLevelTwo) {
    double goal_at = -1, paid_at = -1;
    bool replay_shown = false;
    replay("level03_complete.txt", 0, [&](pb_host::Game& g) {
        pb_engine::Engine& e = *g.engine;
        // Keeps the first frame in which the flag is seen; the test for a negative value stops
        // later frames from overwriting it.
        if (goal_at < 0 && g.prefs->get_int("leveldone") == 1) goal_at = e.game_time();
        if (paid_at < 0 && g.prefs->get_int("Para") == 5) {
            paid_at = e.game_time();
            EXPECT_EQ(e.time_scale(), 0);
            // Looked up here because the game belongs to replay and is no longer at hand once that
            // returns.
            replay_shown = e.find("tekrar_oyna_bt") != nullptr;
            return false;
        }
        // Reached only in frames before the payment, since the branch above returns first.
        EXPECT_FALSE(amatör_lig_level::level2) << "unlocked before the completion";
        return true;
    });
    ASSERT_GT(goal_at, 0);
    ASSERT_GT(paid_at, 0);
    // Both moments are noticed at the end of a frame, so the difference may be off by one frame of
    // 1/60 s; the small extra covers rounding.
    EXPECT_NEAR(paid_at - goal_at, 3.0, 1.0 / 60 + 1e-6);
    EXPECT_TRUE(amatör_lig_level::level2);
    EXPECT_TRUE(replay_shown);
}

TEST(LevelReplayTest, OutOfHealthTakesFiveHitsAndTheContinueRestoresSixty) {
    float health_when_stopped = -1;
    float health_at_end = -1;
    replay("level03_out_of_health.txt", 15, [&](pb_host::Game& g) {
        pb_engine::Engine& e = *g.engine;
        auto* bar = e.find_any("Runner", true)->behaviour<pb_game::can_sistemi>();
        // Takes the health once, in the first frame with time stopped, while the next line keeps
        // overwriting its value until the last frame.
        if (health_when_stopped < 0 && e.time_scale() == 0) health_when_stopped = bar->suanki_can;
        health_at_end = bar->suanki_can;
        return true;
    });
    EXPECT_FLOAT_EQ(health_when_stopped, 0);
    // The 15 coins given to replay pay for the continue, so the run goes on after the stop and
    // ends with the restored health.
    EXPECT_FLOAT_EQ(health_at_end, 60);
}

}  // namespace
