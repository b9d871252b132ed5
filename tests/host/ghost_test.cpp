// The ghost of a best run: where it stands at each moment and when it passed each mark; the splits
// of a player racing it; that a level run with it ends exactly as without it; and the best runs the
// host keeps, plays back on saved values of their own and hands back to the player.
#include "host/ghost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "game/game.h"
#include "host/host.h"
#include "host/state_hash.h"
#include "support/test_support.h"

namespace {

using K = pb_host::ScriptEvent::Kind;
const std::string scripts = std::string(PB_SOURCE_ASSETS) + "/scripts/";

// Makes a script of track points alone, from pairs of seconds and metres along z. Both clocks of
// an event get the same time, so no test here depends on the difference between them.
pb_host::Script track(std::initializer_list<std::pair<double, float>> points) {
    pb_host::Script s;
    for (const auto& [t, z] : points) {
        pb_host::ScriptEvent e;
        e.kind = K::track;
        e.time = e.game_time = t;
        e.position = {0, 0.5f, z};
        s.events.push_back(e);
    }
    return s;
}

TEST(Ghost, StandsBetweenItsTrackPointsAndPassesEachMarkInProportion) {
    // 2 m at the start, 10 m a second, a stop, then on again.
    const auto ghost = pb_host::Ghost::from(track({{0, 2}, {1, 12}, {2, 22}, {3, 22}, {4, 37}}));
    ASSERT_TRUE(ghost);
    // Between two points the position is linear in time: at 1.25 s it is 12 + 0.25 * 10 = 14.5 m,
    // and at 3.5 s it is 22 + 0.5 * 15 = 29.5 m. Before the first point the ghost waits at its
    // start.
    const struct {
        double t;
        float z;
    } at[] = {{-1, 2}, {0, 2}, {0.5, 7}, {1.25, 14.5f}, {2.5, 22}, {3.5, 29.5f}, {4, 37}};
    for (const auto& a : at) {
        ASSERT_TRUE(ghost->position_at(a.t)) << a.t;
        EXPECT_FLOAT_EQ(ghost->position_at(a.t)->z, a.z) << a.t;
    }
    EXPECT_FALSE(ghost->position_at(4.01)) << "gone once its run has ended";
    // Marks at 12, 22 and 32 m.
    ASSERT_EQ(ghost->mark_times().size(), 3u);
    EXPECT_DOUBLE_EQ(ghost->mark_times()[0], 1.0);
    // The ghost stands at 22 m from 2 s to 3 s, and the mark takes the moment of arrival.
    EXPECT_DOUBLE_EQ(ghost->mark_times()[1], 2.0);
    // Between 3 s and 4 s it covers 15 m, and 32 m lies 10 m into that stretch. Marks count from
    // the ghost's own start at 2 m, not from zero.
    EXPECT_NEAR(ghost->mark_times()[2], 3 + 10.0 / 15, 1e-6);
    EXPECT_FALSE(pb_host::Ghost::from(track({{0, 2}}))) << "one point is no run";
}

TEST(Ghost, ThePlayerIsTimedAtEachMarkOnceAheadOrBehind) {
    auto ghost = pb_host::Ghost::from(track({{0, 0}, {1, 10}, {2, 20}, {3, 30}}));
    ASSERT_TRUE(ghost);
    pb_host::GhostRace race(std::move(*ghost));
    // The player passes 10 m, falls back to 8 m and passes it again on the way to 12 m. That
    // second crossing must add no split.
    const struct {
        double t;
        float z;
    } player[] = {{0, 0}, {0.8, 9}, {1.0, 11}, {1.5, 8}, {1.9, 12}, {2.1, 19}, {2.5, 21}, {3.0, 24}};
    for (const auto& p : player) race.follow(pb::Vec3{0, 0.5f, p.z}, p.t);
    ASSERT_EQ(race.splits().size(), 2u) << "the 30 m mark is still ahead";
    // A split is the player's time minus the ghost's, so a negative one is ahead. The crossing is
    // interpolated between frames: 9 m to 11 m puts 10 m at 0.9 s.
    EXPECT_NEAR(race.splits()[0].delta, 0.9 - 1.0, 1e-6) << "crossed 10 m half way from 0.8 s to 1.0 s: ahead";
    // From 19 m at 2.1 s to 21 m at 2.5 s, 20 m falls at 2.3 s, which is 0.3 s behind.
    EXPECT_NEAR(race.splits()[1].delta, 2.1 + 0.4 * 0.5 - 2.0, 1e-6) << "behind at 20 m; the fall back was not timed";
    // A frame without a position breaks the line between points. Otherwise 30 m would be
    // interpolated from 24 m at 3.0 s to about 3.17 s; instead it is timed at 3.2 s, where the
    // player is next seen.
    race.follow(std::nullopt, 3.1);  // between the runner and the shot ball
    race.follow(pb::Vec3{0, 0.5f, 31}, 3.2);
    ASSERT_EQ(race.splits().size(), 3u);
    EXPECT_NEAR(race.splits()[2].delta, 0.2, 1e-6) << "after a hand-over, timed at the frame it is seen";
}

// The arguments go through a shell, so callers put paths in single quotes. Error output is merged
// into the normal output, and line_of searches both.
pb_test::CommandOutput sim(const std::string& args) {
    return pb_test::run_command(std::string("'") + PB_SIM_BINARY + "' " + args + " 2>&1");
}

// Returns the first line that begins with the given text, without its newline, or "" if there is
// none. The match needs a newline before it, so text in the middle of a line does not count.
std::string line_of(const std::string& out, const std::string& start) {
    const auto at = out.find("\n" + start);
    return at == std::string::npos ? "" : out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}

TEST(Ghost, ALevelRunsTheSameWithTheGhostAsWithout) {
    pb_test::TempDir dir;
    // A run against itself, a fall, and a run out of health: the ghost must leave failed runs
    // unchanged as well as completed ones.
    const struct {
        int scene;
        const char* best;  // the run raced
        const char* run;   // the run played
    } races[] = {
        {22, "level22_complete.txt", "level22_complete.txt"},
        {41, "level41_complete.txt", "level41_fall.txt"},
        {3, "level03_complete.txt", "level03_out_of_health.txt"},
    };
    for (const auto& r : races) {
        SCOPED_TRACE(r.run);
        const auto best = dir.path() / ("best_" + std::to_string(r.scene) + ".txt");
        // The best script is played once with --record, and the file this writes is what --ghost
        // follows below.
        const pb_test::CommandOutput recorded = sim("--quiet --scene " + std::to_string(r.scene) + " --script '" + scripts + r.best +
                                       "' --record '" + best.string() + "'");
        ASSERT_EQ(recorded.status, 0) << recorded.out;
        const std::string run = "--quiet --state-hash --scene " + std::to_string(r.scene) + " --script '" + scripts + r.run + "'";
        const pb_test::CommandOutput without = sim(run);
        // The same command line plus the ghost, so any difference in the outcome comes from the
        // ghost alone.
        const pb_test::CommandOutput with = sim(run + " --ghost '" + best.string() + "'");
        ASSERT_EQ(without.status, 0);
        ASSERT_EQ(with.status, 0);
        EXPECT_EQ(line_of(without.out, "ghost: "), "");
        EXPECT_NE(line_of(with.out, "ghost: "), "") << with.out;
        // Without this check, two missing hash lines would both read as "" and compare equal.
        ASSERT_NE(line_of(without.out, "state-hash: "), "");
        EXPECT_EQ(line_of(with.out, "state-hash: "), line_of(without.out, "state-hash: "));
        EXPECT_EQ(line_of(with.out, "verdict: "), line_of(without.out, "verdict: "));
    }
}

// ---- the best runs the host keeps ---------------------------------------------------------------------

struct Session {
    // The host is built on *game, so it is declared after it and has to go first.
    std::unique_ptr<pb_host::Game> game;
    std::unique_ptr<pb_host::Host> host;

    // The order matters: the statics are cleared before the game is made, and the saved values are
    // in place before the level loads and can read them.
    Session(const std::filesystem::path& replays, int scene, const std::map<std::string, std::int32_t>& saved = {}) {
        pb_game::reset_statics_for_tests();
        game = pb_host::make_game({});
        for (const auto& [k, v] : saved) game->prefs->set_int(k, v);
        std::string error;
        EXPECT_TRUE(game->engine->load_now(scene, &error)) << error;
        host = std::make_unique<pb_host::Host>(*game, 1.0 / 60);
        host->keep_last_runs(replays);
        host->keep_best_runs(replays);
    }
    ~Session() {
        host.reset();
        pb_game::reset_statics_for_tests();
    }
    // The script's input, without its end: the session goes on as the player's would.
    void play(const std::string& script) {
        std::string error;
        auto s = pb_host::Script::parse_file(scripts + script, &error);
        // A fatal assertion leaves only this function, not the test that called it.
        ASSERT_TRUE(s) << error;
        if (!s->events.empty() && s->events.back().kind == K::end) s->events.pop_back();
        host->play(std::move(*s));
    }
    // Runs a frame before each check, so at least one always passes. The default limit is 3600
    // frames, a minute at 60 a second; false means that the limit was reached first.
    bool until(const std::function<bool()>& done, int frames = 60 * 60) {
        for (int f = 0; f < frames; ++f) {
            host->frame();
            if (done()) return true;
        }
        return false;
    }
    // Finds objects that are switched off too, which the tests need for a results panel that has
    // not opened yet. Callers use the result unchecked, so the name must exist in the loaded
    // scene.
    pb::GameObject* obj(const std::string& name) { return game->engine->find_any(name, true); }
};

TEST(BestRuns, ANewBestIsKeptAtItsCompletionAndReplaysToTheSameEnd) {
    pb_test::TempDir dir;
    std::uint64_t at_completion = 0;
    {
        Session s(dir.path(), 22);
        s.play("level22_complete.txt");
        ASSERT_FALSE(s.host->has(22, false));
        ASSERT_TRUE(s.until([&] { return s.obj("SonucPaneli")->active_self(); }));
        EXPECT_TRUE(s.host->has(22, false)) << "kept with the completion, before the scene is left";
        EXPECT_FALSE(s.host->has(22, true));
        EXPECT_TRUE(s.obj("en_iyi_izle_bt")->active_in_hierarchy()) << "the panel offers to watch it";
        EXPECT_TRUE(s.obj("rekorla_yaris_bt")->active_in_hierarchy()) << "and to race it";
        // Taken on the very frame the panel opens, since another frame could change the state the
        // replay is compared with.
        at_completion = pb_host::state_hash(*s.game);
    }
    const auto best = dir.path() / "best_22.txt";
    std::string error;
    auto run = pb_host::Script::parse_file(best.string(), &error);
    ASSERT_TRUE(run) << error;
    // The kept file must hold the track a ghost follows, not just the input.
    EXPECT_GT(std::count_if(run->events.begin(), run->events.end(), [](const auto& e) { return e.kind == K::track; }), 100);
    // Played from its header on a fresh game that keeps best runs too (the panel offers to watch
    // one only then), it ends where the run stood at its completion.
    pb_game::reset_statics_for_tests();
    auto game = pb_host::make_game({});
    for (const auto& [k, v] : run->prefs) game->prefs->set_int(k, v);
    ASSERT_TRUE(game->engine->load_now(*run->scene, &error)) << error;
    // A folder of its own, so that the replay's completion cannot overwrite the best run under
    // test.
    pb_test::TempDir elsewhere;
    pb_host::Host host(*game, *run->dt);
    host.keep_best_runs(elsewhere.path());
    host.play(std::move(*run));
    // Stops on the frame that reports the script's end, the moment to compare with the hash taken
    // at completion.
    while (!host.frame().script_ended) {
    }
    EXPECT_EQ(pb_host::state_hash(*game), at_completion);
    pb_game::reset_statics_for_tests();

    // The same run again is no better: the best run stays the one kept.
    const std::string kept = pb_test::read_file(best);
    {
        // The saved values give the level a record before it starts, which the same input can
        // equal but not beat.
        Session again(dir.path(), 22, {{"best_time_22", 16316}, {"best_stars_22", 3}, {"best_health_22", 1000}});
        again.play("level22_complete.txt");
        ASSERT_TRUE(again.until([&] { return again.obj("SonucPaneli")->active_self(); }));
        // Racing is offered after a new best, as in the first session, while watching is offered
        // whenever a best run is kept.
        EXPECT_FALSE(again.obj("rekorla_yaris_bt")->active_in_hierarchy());
        EXPECT_TRUE(again.obj("en_iyi_izle_bt")->active_in_hierarchy());
        EXPECT_NE(again.host->ghost(), nullptr) << "the level raced the best run";
    }
    EXPECT_EQ(pb_test::read_file(best), kept);
}

TEST(BestRuns, WatchingPlaysTheBestRunOnItsOwnSavedValuesAndHandsBackAtItsEnd) {
    pb_test::TempDir dir;
    Session s(dir.path(), 22);
    s.play("level22_complete.txt");
    ASSERT_TRUE(s.until([&] { return s.obj("SonucPaneli")->active_self(); }));
    // A copy taken after the completion, so it already holds what the player's own run earned. The
    // watched run completes the level again and must add nothing to it.
    const auto saved = s.game->prefs->all();
    pb::GameObject* watch = s.obj("en_iyi_izle_bt");
    ASSERT_TRUE(s.game->engine->press(*watch));
    s.game->engine->release(*watch);
    // The press only asks for the best run; the host starts it in its next frame.
    s.host->frame();
    ASSERT_TRUE(s.host->watching());
    EXPECT_EQ(s.game->engine->time_scale(), 1) << "the best run plays from its start";
    EXPECT_EQ(s.host->ghost(), nullptr) << "no ghost beside the ghost";
    // The player's hands are off the run while it plays.
    pb::GameObject* pause = s.obj("PauseButton");
    EXPECT_FALSE(s.host->press(*pause));
    // Half the usual limit: 1800 frames.
    ASSERT_TRUE(s.until([&] { return !s.host->watching(); }, 60 * 30));
    EXPECT_EQ(s.game->engine->scene_index(), 22);
    EXPECT_TRUE(s.obj("SonucPaneli")->active_self()) << "it ends on its own results";
    EXPECT_EQ(s.game->prefs->all(), saved) << "its reward and records were its own";
    // The player takes over there.
    pb::GameObject* next = s.obj("sonraki_bolum_bt");
    ASSERT_TRUE(s.host->press(*next));
    s.host->release(*next);
    // The load that the button asks for is carried out in this frame.
    s.host->frame();
    EXPECT_EQ(s.game->engine->scene_index(), 23);
    EXPECT_EQ(s.game->engine->time_scale(), 1);
}

TEST(BestRuns, LeavingAWatchedRunEarlyStartsTheLevelAfresh) {
    pb_test::TempDir dir;
    Session s(dir.path(), 22);
    s.play("level22_complete.txt");
    ASSERT_TRUE(s.until([&] { return s.obj("SonucPaneli")->active_self(); }));
    const auto saved = s.game->prefs->all();
    s.host->watch(22, false);
    // Five seconds of play, which the check below confirms is short of the run's end.
    for (int f = 0; f < 300; ++f) s.host->frame();
    ASSERT_TRUE(s.host->watching());
    // Takes effect at once: the checks up to the next frame see the player's session again, at
    // normal speed.
    s.host->stop_watching();
    EXPECT_FALSE(s.host->watching());
    EXPECT_EQ(s.game->engine->scene_index(), 22);
    EXPECT_EQ(s.game->engine->time_scale(), 1);
    s.host->frame();
    EXPECT_FALSE(s.obj("SonucPaneli")->active_self());
    EXPECT_LT(s.obj("Runner")->transform().position().z, 3) << "back at the start";
    EXPECT_EQ(s.game->prefs->all(), saved);
    EXPECT_NE(s.host->ghost(), nullptr) << "and the best run races beside the player again";
    // Like the watch above, this would begin only in a frame, so one is run before checking that
    // nothing started.
    s.host->watch(40, false);  // no best run of that level: nothing happens
    s.host->frame();
    EXPECT_FALSE(s.host->watching());
}

TEST(BestRuns, AnAssistedBestIsKeptApartAndRacedOnlyWithTheAssist) {
    pb_test::TempDir dir;
    {
        Session s(dir.path(), 22);
        pb_engine::SettingsOverrides o;
        o.assist = true;
        s.game->settings->set_overrides(o);
        // The Session loaded the level before the override was set, so it has to be loaded again.
        // The frame after this carries out the load, and only then is the script started, so that
        // its times count from the new run.
        s.game->engine->load_scene(22);  // the level takes the assist as it starts
        s.host->frame();
        s.play("level22_complete.txt");
        ASSERT_TRUE(s.until([&] { return s.obj("SonucPaneli")->active_self(); }));
    }
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "best_22_assist.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "best_22.txt"));
    // This session shares the folder but has no assist. The only best run there is the assisted
    // one, so no ghost may appear.
    Session plain(dir.path(), 22);
    EXPECT_EQ(plain.host->ghost(), nullptr);
}

}  // namespace
