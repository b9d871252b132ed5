// The results panel: it comes up with the completion, in the same frame, with the run's figures
// and stars; it writes each record once per improvement; its Next button enters the next level as
// the select screens do; a run left before the completion keeps no record.
#include "game/goal/results_panel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include "game/failure/run_failures.h"
#include "game/goal/goal_sequence.h"
#include "game/goal/level_catalogue.h"
#include "game/game.h"
#include "host/host.h"
#include "host/make_game.h"
#include "platform/text.h"

namespace {

// Plays input scripts on real levels until a run completes, then checks what the results panel
// shows, which records are saved and which scene follows. Level owns one game with its host: saved
// preferences go in first, then the scene loads, then a script is handed to the host and
// play_until steps frames until a condition holds. The preference journal tells afterwards which
// keys were written. The star thresholds are tested on a bare sonuc_paneli, with no game around
// it.
const std::string scripts = std::string(PB_SOURCE_ASSETS) + "/scripts/";

// A script that fails to parse is recorded as a test failure and an empty one is returned, since a
// fatal gtest assertion cannot be used in a function that returns a value.
pb_host::Script script_named(const std::string& file) {
    std::string error;
    auto script = pb_host::Script::parse_file(scripts + file, &error);
    EXPECT_TRUE(script) << error;
    return script ? *script : pb_host::Script{};
}

pb_host::Script solution(int scene) {
    char file[40];
    // The scene number is padded to two digits: 3 gives level03_complete.txt and 22 gives
    // level22_complete.txt.
    std::snprintf(file, sizeof file, "level%02d_complete.txt", scene);
    std::string error;
    auto script = pb_host::Script::parse_file(scripts + file, &error);
    EXPECT_TRUE(script) << error;
    return script ? *script : pb_host::Script{};
}

struct Level {
    std::unique_ptr<pb_host::Game> game;
    std::unique_ptr<pb_host::Host> host;

    // The order matters: statics are cleared before the game is built, and saved records are in
    // place before the scene loads, so the level sees them from its first frame. Seeding must not
    // count as a record write; one case below seeds three records and expects none written.
    explicit Level(int scene, const std::map<std::string, std::int32_t>& saved = {}) {
        pb_game::reset_statics_for_tests();
        pb_host::GameOptions options;
        options.journal_prefs = true;
        game = pb_host::make_game(options);
        for (const auto& [k, v] : saved) game->prefs->set_int(k, v);
        std::string error;
        EXPECT_TRUE(game->engine->load_now(scene, &error)) << error;
        host = std::make_unique<pb_host::Host>(*game, 1.0 / 60);
    }
    ~Level() {
        // The host was built on the game, so it goes first, and before the statics are cleared.
        // The game itself is destroyed after this body, with the other members.
        host.reset();
        pb_game::reset_statics_for_tests();
    }
    pb_engine::Engine& engine() { return *game->engine; }
    // The lookup has to reach inactive objects too, as the tests hold on to the panel and its
    // buttons before they are shown.
    pb::GameObject& obj(const std::string& name) {
        pb::GameObject* o = engine().find_any(name, true);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    // Frames until `done` says so after one, or a minute of them; false when it never did.
    bool play_until(const std::function<bool()>& done) {
        // 3600 frames of 1/60 s make the minute. The end of the script is looked at before the
        // condition, so a condition first met in the very frame that ends the script still gives
        // false.
        for (int f = 0; f < 60 * 60; ++f) {
            if (host->frame().script_ended) return false;
            if (done()) return true;
        }
        return false;
    }
    std::set<std::string> record_writes() const {
        std::set<std::string> keys;
        // The match is anywhere in the key, so a key such as assist_best_time_22 is collected as
        // well and would upset the expected sets. A key written twice appears once here.
        for (const auto& w : game->journal->writes())
            if (w.key.find("best_") != std::string::npos) keys.insert(w.key);
        return keys;
    }
    // Press and release both arrive before the next frame, and that one frame must be enough for
    // the click to take effect: callers check the scene right after it.
    void click(const std::string& name) {
        engine().press(obj(name));
        engine().release(obj(name));
        host->frame();
    }
};

TEST(ResultsPanel, ComesUpWithTheCompletionAndTellsTheRun) {
    const struct {
        int scene;
        const char* script;
        const char* health;  // as the panel writes it
        const char* stars;
    } levels[] = {{3, "level03_complete.txt", "100", "★★★"},
                  {22, "level22_complete.txt", "100", "★★★"},
                  {32, "level32_hit.txt", "87.5", "★★☆"}};  // a hit: the third star needs full health
    for (const auto& l : levels) {
        SCOPED_TRACE(l.script);
        Level level(l.scene);
        level.host->play(script_named(l.script));
        pb::GameObject& panel = level.obj("SonucPaneli");
        pb::GameObject& replay = level.obj("tekrar_oyna_bt");
        ASSERT_TRUE(level.play_until([&] {
            // Nothing of it before the completion; the replay button and the panel in one frame.
            EXPECT_EQ(panel.active_self(), replay.active_self());
            return replay.active_self();
        }));
        EXPECT_EQ(level.engine().time_scale(), 0);
        // The time shown is what the countdown was given less what it still holds. Both are read
        // after the completion, when the time scale is zero.
        const auto* countdown = level.obj("zaman").behaviour<zamanlayici>();
        // The expected name and reward come from the catalogue and the goal rules, so the test
        // follows a change to either.
        const pb_game::level_entry& entry = *pb_game::level_at(l.scene);
        EXPECT_EQ(level.obj("SonucBolumAdi").text()->text, entry.name);
        EXPECT_EQ(level.obj("SonucSure").text()->text,
                  pb::player_text_with("Süre: {0} sn", {pb_game::seconds_text(countdown->verilen - countdown->zaman)}));
        EXPECT_EQ(level.obj("SonucCan").text()->text, pb::player_text_with("Kalan can: {0}", {l.health}));
        EXPECT_EQ(level.obj("SonucPara").text()->text,
                  pb::player_text_with("Kazanılan jeton: +{0}", {std::to_string(pb_game::goal_rules_of(entry.handler).reward)}));
        EXPECT_EQ(level.obj("SonucYildizlar").text()->text, l.stars);
        EXPECT_EQ(level.obj("SonucRekor").text()->text, "Yeni rekor!") << "a first goal is a record";
        EXPECT_TRUE(level.obj("sonraki_bolum_bt").active_self());
        EXPECT_EQ(level.obj("SonucDestek").text()->text, "") << "no assist";
    }
}

TEST(ResultsPanel, WritesEachRecordOncePerImprovement) {
    // The solution of season 1 level 1 reaches the goal in 16.316 s with 100 health and 3 stars.
    const struct {
        const char* what;
        // Records are whole numbers: times in thousandths of a second, so 16316 is 16.316 s, and
        // health in tenths, so 1000 is 100 health.
        std::map<std::string, std::int32_t> before;
        // Each record is judged by itself. Against 15000, 3 stars and 500, this run is slower,
        // equal in stars and healthier, so only the health key is written.
        std::set<std::string> writes;
        // Better health alone does not announce a new record, as the "faster but hurt" case shows.
        // Assisted records are kept under other keys and do not stand in the way of a first
        // unassisted one.
        bool new_best;
    } cases[] = {
        {"no records yet", {}, {"best_time_22", "best_stars_22", "best_health_22"}, true},
        {"slower, two stars", {{"best_time_22", 18000}, {"best_stars_22", 2}, {"best_health_22", 1000}},
         {"best_time_22", "best_stars_22"}, true},
        {"the same run before", {{"best_time_22", 16316}, {"best_stars_22", 3}, {"best_health_22", 1000}}, {}, false},
        {"faster but hurt", {{"best_time_22", 15000}, {"best_stars_22", 3}, {"best_health_22", 500}},
         {"best_health_22"}, false},
        {"only assisted records", {{"assist_best_time_22", 12000}, {"assist_best_stars_22", 3}, {"assist_best_health_22", 1000}},
         {"best_time_22", "best_stars_22", "best_health_22"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Level level(22, c.before);
        level.host->play(solution(22));
        ASSERT_TRUE(level.play_until([&] { return level.obj("SonucPaneli").active_self(); }));
        for (int f = 0; f < 30; ++f) level.host->frame();  // frozen on the panel: nothing more is written
        EXPECT_EQ(level.record_writes(), c.writes);
        // The set above hides repeats, so the raw journal is counted as well. Keys that begin with
        // best_ may occur once; the 99 leaves other keys practically unlimited.
        for (const auto& w : level.game->journal->writes())
            EXPECT_LE(std::count_if(level.game->journal->writes().begin(), level.game->journal->writes().end(),
                                    [&](const auto& x) { return x.key == w.key; }),
                      w.key.rfind("best_", 0) == 0 ? 1 : 99)
                << w.key << " written twice";
        EXPECT_EQ(level.obj("SonucRekor").text()->text == "Yeni rekor!", c.new_best);
    }
}

TEST(ResultsPanel, NextLevelEntersTheNextLevelAtTimeScaleOne) {
    const struct {
        // The next level is not always the next scene index: 27 leads to 29 and 34 to 36, so
        // adding one would fail here.
        int from, to;
    } ways[] = {{3, 4}, {14, 15}, {27, 29}, {34, 36}};
    for (const auto& w : ways) {
        SCOPED_TRACE(std::to_string(w.from) + " -> " + std::to_string(w.to));
        Level level(w.from);
        level.host->play(solution(w.from));
        // Being active itself is not enough for a button to be usable; the objects above it must
        // be active too, hence the check through the hierarchy.
        ASSERT_TRUE(level.play_until([&] { return level.obj("sonraki_bolum_bt").active_in_hierarchy(); }));
        // The panel leaves time frozen. The check after the click shows that the way out restores
        // it, without which the next level would start at a standstill.
        ASSERT_EQ(level.engine().time_scale(), 0);
        level.click("sonraki_bolum_bt");
        EXPECT_EQ(level.engine().scene_index(), w.to);
        EXPECT_EQ(level.engine().time_scale(), 1);
    }
}

TEST(ResultsPanel, ALeaguesLastLevelKeepsItsRecordsBeforeItsCeremonyOpens) {
    for (const int scene : {8, 16, 41}) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        Level level(scene);
        level.host->play(solution(scene));
        // These levels move on to another scene without a click, so the scene change is the event
        // to wait for, not the panel.
        ASSERT_TRUE(level.play_until([&] { return level.engine().scene_index() != scene; }));
        EXPECT_EQ(level.engine().scene_index(), pb_game::level_at(scene)->next_scene);
        // Three distinct keys: time, stars and health, all new because nothing was saved before.
        EXPECT_EQ(level.record_writes().size(), 3u);
        // The level's own objects belong to a scene that has been left, so the finished run is
        // read from the static son. Level clears the statics first, so it cannot be the previous
        // scene's result.
        EXPECT_EQ(sonuc_paneli::son.scene, scene);
        EXPECT_TRUE(sonuc_paneli::son.shown.shown);
        EXPECT_EQ(sonuc_paneli::son.shown.figures.stars, 3);
    }
}

TEST(ResultsPanel, ARunLeftBetweenTheGoalAndTheCompletionKeepsNoRecord) {
    Level level(22);
    level.host->play(solution(22));
    const pb_game::goal_handler* goal = level.obj("GoalTrigger").behaviour<pb_game::goal_handler>();
    ASSERT_TRUE(level.play_until([&] { return goal->scored(); }));
    level.engine().load_scene(21);  // the pause panel's way out, a second after the goal
    // The change of scene is requested, not immediate, so a few frames pass before the index is
    // checked.
    for (int f = 0; f < 3; ++f) level.host->frame();
    ASSERT_EQ(level.engine().scene_index(), 21);
    // Five more seconds give anything still pending from the goal time to show itself as a record
    // or a reward.
    for (int f = 0; f < 300; ++f) level.host->frame();
    EXPECT_EQ(level.record_writes(), std::set<std::string>{}) << "as no reward is paid";
    EXPECT_EQ(level.game->prefs->get_int("Para"), 0);
}

TEST(ResultsPanel, StarsFollowTheLevelsThresholds) {
    sonuc_paneli panel;
    // Limits are inclusive. Three stars need both at most 15 s and at least 75 health, so 15 s
    // with 74.9 falls to two; two stars look at time alone, so 20 s with no health still earns
    // them.
    panel.yildiz2_sure = 20;
    panel.yildiz3_sure = 15;
    panel.yildiz3_can = 75;
    const struct {
        double seconds;
        float health;
        int stars;
    } runs[] = {{14, 100, 3}, {15, 75, 3}, {15, 74.9f, 2}, {15.01, 100, 2}, {20, 0, 2}, {20.01, 100, 1}, {90, 100, 1}};
    for (const auto& r : runs) EXPECT_EQ(panel.stars_for(r.seconds, r.health), r.stars) << r.seconds << " s " << r.health;
    sonuc_paneli unset;
    EXPECT_EQ(unset.stars_for(1, 100), 1) << "without thresholds only the goal's star";
}

}  // namespace
