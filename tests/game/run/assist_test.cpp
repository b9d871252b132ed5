// The assist: hits at half cost, its own records, no leaderboard score; the game's amounts stay the
// game's own while it is off, and a level keeps what it started with when the setting changes.
#include "game/run/assist.h"

#include <gtest/gtest.h>

#include <string>

#include "fixtures/level_test_doubles.h"
#include "game/failure/health_bar.h"
#include "game/game.h"
#include "game/online/games.h"
#include "host/host.h"
#include "host/make_game.h"

namespace {

const std::string scripts = std::string(PB_SOURCE_ASSETS) + "/scripts/";

// Plays one script through a complete game and keeps what the tests ask about afterwards: the last
// health seen, whether the out-of-health panel was ever up, and the reports sent to the platform.
// Statics are reset at both ends, so one run leaves nothing for the next.
struct PlayedRun {
    std::unique_ptr<pb_host::Game> game;
    pb_level_test::RecordingGames games;
    float health = -1;
    bool out_of_health = false;

    PlayedRun(int scene, const char* script, bool assist) {
        pb_game::reset_statics_for_tests();
        game = pb_host::make_game({});
        pb_engine::SettingsOverrides o;
        o.assist = assist;
        // The assist is set before the level loads, because a level keeps the value it starts
        // with.
        game->settings->set_overrides(o);
        std::string error;
        // EXPECT is used since an ASSERT can't return from a constructor.
        EXPECT_TRUE(game->engine->load_now(scene, &error)) << error;
        // Being signed in lets an unassisted goal report its score, so an assisted run with none
        // is down to the assist.
        games.signed_in = true;
        oyun_servisi::platform = &games;
        auto parsed = pb_host::Script::parse_file(scripts + script, &error);
        EXPECT_TRUE(parsed) << error;
        pb_host::Host host(*game, 1.0 / 60);
        host.play(std::move(*parsed));
        while (!host.frame().script_ended) {
            // The run ends early once the script leaves the level, so the health kept is the
            // level's own.
            if (game->engine->scene_index() != scene) break;
            // The value is overwritten each frame and the last one stays. It remains -1 if no
            // runner was ever found.
            if (auto* runner = game->engine->find_any("Runner", true)) health = runner->behaviour<pb_game::can_sistemi>()->suanki_can;
            // The panel counts as seen even if it is hidden again before the script ends.
            if (auto* panel = game->engine->find_any("yanma", true)) out_of_health = out_of_health || panel->active_self();
        }
    }
    ~PlayedRun() { pb_game::reset_statics_for_tests(); }
    [[nodiscard]] int scores() const {
        return static_cast<int>(std::count_if(games.reports.begin(), games.reports.end(),
                                              [](const auto& r) { return r.kind == pb_level_test::Report::Kind::score; }));
    }
};

TEST(Assist, HitsCostHalfWithItAndTheGamesOwnAmountWithout) {
    // Health starts at 100. On level 3 five hits leave 100 - 5 × 20 = 0, or 100 - 5 × 10 = 50 with
    // the assist. On level 29 two hits leave 100 - 2 × 12.5 = 75, or 100 - 2 × 6.25 = 87.5.
    const struct {
        int scene;
        const char* script;
        bool assist;
        float health;
        bool out_of_health;
    } runs[] = {
        {3, "level03_out_of_health.txt", false, 0, true},   // five hits of 20
        {3, "level03_out_of_health.txt", true, 50, false},  // five of 10
        {29, "level29_wall.txt", false, 75, false},         // two of 12.5
        {29, "level29_wall.txt", true, 87.5f, false},       // two of 6.25
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(std::string(r.script) + (r.assist ? " with the assist" : ""));
        const PlayedRun run(r.scene, r.script, r.assist);
        EXPECT_FLOAT_EQ(run.health, r.health);
        EXPECT_EQ(run.out_of_health, r.out_of_health);
    }
}

TEST(Assist, AnAssistedRunKeepsItsRecordsApartAndReportsNoScore) {
    const PlayedRun plain(22, "level22_complete.txt", false);
    EXPECT_EQ(plain.scores(), 1) << "signed in, the unassisted goal reports its score";
    EXPECT_TRUE(plain.game->prefs->has_key("best_time_22"));

    // The same script is played in a new game with empty preferences, so the plain run's record
    // can't show up here. Building it resets the statics while the first run still exists, which
    // is harmless to the checks above because they read that run's own members.
    const PlayedRun assisted(22, "level22_complete.txt", true);
    EXPECT_EQ(assisted.scores(), 0);
    EXPECT_FALSE(assisted.game->prefs->has_key("best_time_22"));
    EXPECT_TRUE(assisted.game->prefs->has_key("assist_best_time_22"));
    EXPECT_EQ(assisted.game->prefs->get_int("Para"), 15) << "the reward is the level's own";
    EXPECT_EQ(assisted.game->prefs->get_int("leveldone"), 13) << "and so is the progress";
    EXPECT_EQ(assisted.game->engine->find_any("SonucDestek", true)->text()->text,
              "Yardımla oynandı: rekoru ayrı tutulur");
}

TEST(Assist, ALevelKeepsTheAssistItStartedWith) {
    pb_game::reset_statics_for_tests();
    auto game = pb_host::make_game({});
    std::string error;
    ASSERT_TRUE(game->engine->load_now(3, &error)) << error;
    pb_host::Host host(*game, 1.0 / 60);
    host.frame();
    EXPECT_FALSE(destek::acik());
    pb::SettingsValues v = game->settings->values();
    v.assist = true;
    // The change reaches the settings at once, but the level took its value at the start, so the
    // next frame must still see the assist off.
    game->settings->change(v);  // the settings panel, mid-level
    host.frame();
    EXPECT_FALSE(destek::acik()) << "the level runs on as it started";
    game->engine->load_scene(3);
    host.frame();
    // load_scene doesn't switch on the spot as load_now does. Two frames are run so that the new
    // scene is in place and has started before the assist is read.
    host.frame();
    EXPECT_TRUE(destek::acik()) << "the next level takes it";
    // The setting is still on here, so the assist is off because scene 2 is a select screen.
    game->engine->load_scene(2);
    host.frame();
    host.frame();
    EXPECT_FALSE(destek::acik()) << "a menu is no level";
    // This test builds its game without PlayedRun, so it has to clear the statics itself.
    pb_game::reset_statics_for_tests();
}

}  // namespace
