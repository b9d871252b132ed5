// The host frame: a run driven as the window drives it (input from devices between fixed frames)
// is recorded, and its recording replayed elsewhere ends in the same state; the last run of each
// scene is kept when the scene changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/host.h"
#include "host/state_hash.h"
#include "game/game.h"
#include "support/test_support.h"

namespace {

constexpr double step = 1.0 / 60.0;

// The file without its phase line, which must be there: a run that begins mid-step says so.
std::string without_phase(const std::string& text) {
    const auto at = text.find("\nphase ");
    EXPECT_NE(at, std::string::npos) << text;
    if (at == std::string::npos) return text;
    return text.substr(0, at) + text.substr(text.find('\n', at + 1));
}

// The file without its track points, which a ghost follows and a replay passes over.
std::string without_track(const std::string& text) {
    std::string out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(" track ") == std::string::npos) out += line + "\n";
    return out;
}

std::unique_ptr<pb_host::Game> level(int scene) {
    auto game = pb_host::make_game({});
    std::string error;
    EXPECT_TRUE(game->engine->load_now(scene, &error)) << error;
    return game;
}

TEST(HostTest, ARunRecordedAsTheWindowPlaysItReplaysToTheSameStateAndTheSameFrame) {
    pb_test::TempDir dir;
    const auto file = dir.path() / "run.txt";
    std::uint64_t recorded_hash = 0, recorded_frames = 0;
    {
        auto game = level(3);
        game->prefs->set_int("Para", 40);  // saved values the run starts from
        pb_host::Host host(*game, step);
        host.record_to(file);
        auto* forward = game->engine->find_any("ForwardButton", true);
        ASSERT_NE(forward, nullptr);
        for (int f = 0; f < 400; ++f) {
            // Input lands between frames, at frames no script line would name exactly.
            if (f == 7) host.press(*forward);
            if (f == 61) host.key(pb::Key::space, true);
            if (f == 62) host.key(pb::Key::space, false);
            if (f == 90) host.set_axis("Vertical", 0.375f);
            if (f == 200) host.set_axis("Vertical", 0);
            if (f == 333) host.release(*forward);
            ASSERT_TRUE(host.frame().ran);
        }
        ASSERT_TRUE(host.finish());
        recorded_hash = pb_host::state_hash(*game);
        recorded_frames = host.frames();
    }
    std::string error;
    auto script = pb_host::Script::parse_file(file.string(), &error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->scene, 3);
    ASSERT_EQ(script->dt, step);
    EXPECT_EQ(script->prefs.at("Para"), 40);

    pb_game::reset_statics_for_tests();
    auto game = pb_host::make_game({});
    for (const auto& [k, v] : script->prefs) game->prefs->set_int(k, v);
    ASSERT_TRUE(game->engine->load_now(*script->scene, &error)) << error;
    pb_host::Host host(*game, *script->dt);
    host.play(std::move(*script));
    for (int f = 0; f < 1000 && !host.frame().script_ended; ++f) {
    }
    EXPECT_EQ(host.frames(), recorded_frames);
    EXPECT_EQ(pb_host::state_hash(*game), recorded_hash) << pb_test::read_file(file);
}

TEST(HostTest, ALoadEndsTheSceneRunAndKeepsItWhileTheNextRunStartsFromZero) {
    pb_test::TempDir dir;
    auto game = level(3);
    pb_host::Host host(*game, step);
    host.keep_last_runs(dir.path());
    const auto kept = dir.path() / "scene_03.txt";
    for (int f = 0; f < 30; ++f) host.frame();
    host.key(pb::Key::space, true);
    game->engine->load_scene(3);  // the retry button: the same scene again
    const pb_host::FrameResult r = host.frame();
    EXPECT_TRUE(r.scene_changed);
    ASSERT_TRUE(std::filesystem::exists(kept));
    EXPECT_EQ(without_track(pb_test::read_file(kept)),
              "pitchburst-script 1\nscene 3\ndt 0.016666666666666666\n0.500 keydown Space\n0.516666 end\n");

    for (int f = 0; f < 12; ++f) host.frame();
    host.key(pb::Key::space, false);
    ASSERT_TRUE(host.finish());
    EXPECT_EQ(without_phase(without_track(pb_test::read_file(kept))),
              "pitchburst-script 1\nscene 3\ndt 0.016666666666666666\n0.200 keyup Space\n0.200 end\n");
}

// A page may be closed without finish(): what it writes on the way out is the run so far, and the
// run goes on being recorded whole.
TEST(HostTest, TheRunSoFarIsWrittenAndTheRecordingGoesOn) {
    pb_test::TempDir dir;
    auto game = level(3);
    pb_host::Host host(*game, step);
    host.keep_last_runs(dir.path());
    const auto kept = dir.path() / "scene_03.txt";
    for (int f = 0; f < 30; ++f) host.frame();
    host.key(pb::Key::space, true);
    host.frame();
    ASSERT_TRUE(host.write_so_far());
    EXPECT_EQ(without_track(pb_test::read_file(kept)),
              "pitchburst-script 1\nscene 3\ndt 0.016666666666666666\n0.500 keydown Space\n0.516666 end\n");
    for (int f = 0; f < 11; ++f) host.frame();
    host.key(pb::Key::space, false);
    host.frame();
    ASSERT_TRUE(host.write_so_far());
    EXPECT_EQ(without_track(pb_test::read_file(kept)), "pitchburst-script 1\nscene 3\ndt 0.016666666666666666\n0.500 keydown Space\n"
                                          "0.700 keyup Space\n0.716666 end\n");
    ASSERT_TRUE(host.finish());
    EXPECT_EQ(without_track(pb_test::read_file(kept)), "pitchburst-script 1\nscene 3\ndt 0.016666666666666666\n0.500 keydown Space\n"
                                          "0.700 keyup Space\n0.716666 end\n");
    EXPECT_TRUE(host.write_so_far()) << "nothing is left to write once finished";
}

// The last run of a scene begins wherever the session was: between two physics steps, at another
// time scale, with the axis held. Its replay starts from there too.
TEST(HostTest, TheLastRunOfASceneReachedMidSessionReplaysToTheSameState) {
    pb_test::TempDir dir;
    std::uint64_t recorded_hash = 0;
    {
        auto game = level(99);
        pb_host::Host host(*game, step);
        host.keep_last_runs(dir.path());
        for (int f = 0; f < 7; ++f) host.frame();  // 7/60 s: a third of the way into a physics step
        host.set_axis("Vertical", -0.5f);
        game->engine->set_time_scale(0.75f);
        game->engine->load_scene(3);
        ASSERT_TRUE(host.frame().scene_changed);
        ASSERT_NE(game->engine->physics_phase(), 0);
        auto* forward = game->engine->find_any("ForwardButton", true);
        ASSERT_NE(forward, nullptr);
        host.press(*forward);
        for (int f = 0; f < 240; ++f) host.frame();
        ASSERT_TRUE(host.finish());
        recorded_hash = pb_host::state_hash(*game);
    }
    std::string error;
    auto script = pb_host::Script::parse_file((dir.path() / "scene_03.txt").string(), &error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->time_scale, 0.75f);
    ASSERT_TRUE(script->phase);

    pb_game::reset_statics_for_tests();
    auto game = level(*script->scene);
    pb_host::start_like(*game->engine, *script);
    pb_host::Host host(*game, *script->dt);
    host.play(std::move(*script));
    while (!host.frame().script_ended) {
    }
    EXPECT_EQ(host.frames(), 240u);
    EXPECT_EQ(pb_host::state_hash(*game), recorded_hash) << pb_test::read_file(dir.path() / "scene_03.txt");
}

TEST(HostTest, ARecordingThatCannotBeWrittenIsReportedNotLost) {
    pb_test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "taken.txt");  // a folder where the file should go
    auto game = level(3);
    pb_host::Host host(*game, step);
    host.record_to(dir.path() / "taken.txt");
    host.frame();
    std::vector<std::string> errors;
    EXPECT_FALSE(host.finish(&errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("could not write the recording"), std::string::npos) << errors[0];
}

// A recording longer than the longest script ends where it reached that length, with one line,
// and still replays: nothing the game writes is refused when read back.
TEST(HostTest, ARecordingThatReachesTheLongestScriptEndsThereAndStillReads) {
    pb_test::TempDir dir;
    const auto file = dir.path() / "long.txt";
    pb_test::LogCapture log;
    auto game = level(3);
    pb_host::Host host(*game, step);
    host.record_to(file);
    for (int i = 0; i < pb_host::Script::max_lines; ++i) host.key(pb::Key::up, i % 2 == 0);
    host.frame();
    host.key(pb::Key::up, true);
    ASSERT_TRUE(host.finish());
    std::string error;
    const auto back = pb_host::Script::parse_file(file.string(), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_LT(back->events.size(), static_cast<std::size_t>(pb_host::Script::max_lines));
    EXPECT_EQ(back->events.back().kind, pb_host::ScriptEvent::Kind::end);
    EXPECT_EQ(log.count("The recording long.txt ends at 0.00 s: a script holds at most 500000 lines and 86400 s"), 1);
}

// However many scene runs a cause stops, it is told once.
TEST(HostTest, RecordingsStoppedByOneCauseAreToldOnce) {
    pb_test::TempDir dir;
    std::ofstream(dir.path() / "replays") << "a file where the folder belongs";
    auto game = level(3);
    pb_host::Host host(*game, step);
    host.keep_last_runs(dir.path() / "replays");
    for (int load = 0; load < 4; ++load) {
        game->engine->load_scene(3);
        host.frame();
    }
    std::vector<std::string> errors;
    EXPECT_FALSE(host.finish(&errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("could not write the recording " + (dir.path() / "replays").string() + "/scene_03.txt: ", 0), 0u)
        << errors[0];
}

}  // namespace
