// The daily panel and the made course as a player meets them: the panel tells the course's state,
// refuses a bad code on its line and starts a good one; the made course is played at its build
// index as a professional level, pays the daily reward once a day (never for a code), keeps its
// records per day and per code, keeps its best run by seed, and moves none of the league's progress.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "game/daily/course_code.h"
#include "game/daily/daily_course.h"
#include "game/daily/daily_panel.h"
#include "game/game.h"
#include "game/goal/results_panel.h"
#include "game/progress/select_screens.h"
#include "game/saved/keys.h"
#include "host/host.h"
#include "host/make_game.h"
#include "platform/text.h"
#include "support/test_support.h"

namespace {

namespace daily = pb_game::daily;
using pb::CourseReadiness;

// The time the Menu's clock gives. today must stay the day number of this same date, as the tests
// derive seeds and record keys from it.
const pb::LocalDateTime christmas_after{2026, 12, 26, 10, 0, 0};
constexpr std::int32_t today = 20261226;

// Courses whose state the test sets; a play only notes the seed.
struct SetCourses final : pb::Courses {
    std::map<std::uint64_t, pb::CourseStatus> states;
    // Logs in call order: asked takes every request, repeats included, while played takes only the
    // seeds that play accepted.
    std::vector<std::uint64_t> asked, played;
    bool background = false;
    [[nodiscard]] bool made_in_background() const override { return background; }
    void request(std::uint64_t seed) override {
        asked.push_back(seed);
        // try_emplace leaves an existing entry alone, so asking again does not turn a course the
        // test has set to ready or failed back to making.
        states.try_emplace(seed, pb::CourseStatus{CourseReadiness::making, seed, {}, {}});
    }
    [[nodiscard]] pb::CourseStatus status(std::uint64_t seed) const override {
        auto it = states.find(seed);
        // A seed never asked for reads as none, without an entry being added to the map.
        return it == states.end() ? pb::CourseStatus{CourseReadiness::none, seed, {}, {}} : it->second;
    }
    bool play(std::uint64_t seed) override {
        // Refuses until the test has set the seed to ready, so a seed in played proves that the
        // panel waited.
        if (status(seed).readiness != CourseReadiness::ready) return false;
        played.push_back(seed);
        return true;
    }
    [[nodiscard]] std::uint64_t playing() const override { return played.empty() ? 0 : played.back(); }
};

// A shipped season-2 level stands in for a made course: it has the goal handler, panels and
// keeper a made course has, and a solution that completes it.
pb_courses::MadeCourse stand_in(std::uint64_t seed) {
    pb_courses::MadeCourse c;
    c.asked = c.seed = seed;
    c.look = "season2";
    c.scene_text = pb_test::read_file(std::string(PB_SOURCE_ASSETS) + "/scenes/31_season2_level_3.json");
    c.script_text = pb_test::read_file(std::string(PB_SOURCE_ASSETS) + "/scripts/level31_complete.txt");
    // Computed from both texts, so it has to come after they are read.
    c.hash = pb_courses::course_hash(c.scene_text, c.script_text);
    return c;
}

// The game opened on its main menu, with either the real course service (made_for_real) or
// SetCourses behind the daily panel. Tests act through click and type, which each run a frame, so
// the panel has reacted by the time they read its texts.
struct Menu {
    std::unique_ptr<pb_host::Game> game;
    std::unique_ptr<pb_host::Host> host;
    SetCourses set;

    explicit Menu(bool made_for_real, bool background = false) {
        set.background = background;
        // The game keeps progress in statics such as sezon2::level4, which would carry over from
        // an earlier test in the same process. The destructor clears them again.
        pb_game::reset_statics_for_tests();
        pb_host::GameOptions options;
        // Records every write to the saved values, which keys_written reads back.
        options.journal_prefs = true;
        // Takes the place of the real course maker: it returns the shipped level at once under
        // whatever seed was asked for.
        options.make_course = [](std::uint64_t seed, const pb_courses::MakeOptions&, std::string*) {
            return std::optional(stand_in(seed));
        };
        game = pb_host::make_game(options);
        game->engine->set_clock([this] { return now; });
        // Has to happen before scene 0 loads, because the menu may ask for the day's course as
        // soon as it opens.
        if (!made_for_real) game->engine->set_courses(&set);
        std::string error;
        EXPECT_TRUE(game->engine->load_now(0, &error)) << error;
        host = std::make_unique<pb_host::Host>(*game, 1.0 / 60);
        host->frame();
    }
    ~Menu() {
        // The host was built on the game, so it goes first, while the game still exists.
        host.reset();
        pb_game::reset_statics_for_tests();
    }
    pb::LocalDateTime now = christmas_after;
    pb_engine::Engine& engine() { return *game->engine; }
    pb::GameObject& obj(const std::string& name) {
        // Finds inactive objects as well, which the tests need to look at a panel that is still
        // closed.
        pb::GameObject* o = engine().find_any(name, true);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    std::string text_of(const std::string& name) { return obj(name).text() ? obj(name).text()->text : "(no text)"; }
    void click(const std::string& name) {
        engine().press(obj(name));
        engine().release(obj(name));
        host->frame();
    }
    void type(const std::string& text) {
        host->text(text);
        host->frame();
    }
    bool play_until(const std::function<bool()>& done) {
        // Gives up after 60 × 90 = 5400 frames, 90 s at the host's 1/60 s step, so a run that
        // never finishes fails instead of hanging.
        for (int f = 0; f < 60 * 90; ++f) {
            host->frame();
            if (done()) return true;
        }
        return false;
    }
    // Plays the made course now loaded with its solution, to its results panel.
    bool complete() {
        std::string error;
        auto script = pb_host::Script::parse_text(stand_in(0).script_text, &error);
        EXPECT_TRUE(script) << error;
        if (!script) return false;
        // With no scene named, the script plays in the course already loaded instead of the level
        // it was written for.
        script->scene.reset();
        host->play(*script);
        return play_until([&] { return obj("SonucPaneli").active_self(); });
    }
    // from is an index into the journal: a test notes the journal's size before an action and
    // passes it here to see only later writes. Repeated writes of a key count once.
    std::set<std::string> keys_written(std::size_t from = 0) const {
        std::set<std::string> keys;
        const auto& w = game->journal->writes();
        for (std::size_t i = from; i < w.size(); ++i) keys.insert(w[i].key);
        return keys;
    }
};

// Where courses are made in the background the menu asks for the day's as it opens, once; where a
// request makes the course there and then (the headless runner) nothing is asked until the panel is.
TEST(DailyPanel, TheMenuAsksForTheDaysCourseAheadOnlyWhereItIsMadeInTheBackground) {
    const std::uint64_t seed = daily::seed_of_day(today);
    {
        Menu m(false, true);
        EXPECT_EQ(m.set.asked, std::vector<std::uint64_t>{seed});
        EXPECT_FALSE(m.obj("gunluk_panel").active_self());
        std::string error;
        // Loads the menu a second time in the same game, as when a player comes back from a level.
        // The list of requests must not grow.
        ASSERT_TRUE(m.engine().load_now(0, &error)) << error;
        m.host->frame();
        EXPECT_EQ(m.set.asked, std::vector<std::uint64_t>{seed}) << "asked once, not at every return to the menu";
    }
    // The first Menu went out of scope above, so its statics are cleared before this one starts.
    Menu m(false);
    EXPECT_TRUE(m.set.asked.empty());
}

TEST(DailyPanel, TellsTheDaysCourseAsItIsMadeAndPlaysItOnceReady) {
    Menu m(false);
    const std::uint64_t seed = daily::seed_of_day(today);
    EXPECT_FALSE(m.obj("gunluk_panel").active_self());
    m.click("gunluk_bt");
    ASSERT_TRUE(m.obj("gunluk_panel").active_self());
    EXPECT_EQ(m.set.asked, std::vector<std::uint64_t>{seed});
    EXPECT_EQ(m.text_of("gunluk_tarih"),
              pb::player_text_with("{0} · bugünün kodu {1}", {"2026-12-26", pb_game::course_code::encode(seed)}));
    EXPECT_EQ(m.text_of("gunluk_durum"), "Bugünün parkuru hazırlanıyor…");
    EXPECT_FALSE(m.obj("gunluk_oyna_bt").active_self());

    // The test changes the state directly and runs one frame: the panel reads the status again as
    // frames pass, with no new click or request needed.
    m.set.states[seed] = {CourseReadiness::failed, seed, {}, "no seed passed"};
    m.host->frame();
    EXPECT_EQ(m.text_of("gunluk_durum"), pb::player_text_with("Bugünün parkuru hazırlanamadı: {0}", {"no seed passed"}));
    EXPECT_FALSE(m.obj("gunluk_oyna_bt").active_self());

    m.set.states[seed] = {CourseReadiness::ready, seed, "league1", {}};
    m.host->frame();
    EXPECT_EQ(m.text_of("gunluk_durum"), "Bugünün parkuru hazır");
    ASSERT_TRUE(m.obj("gunluk_oyna_bt").active_self());
    m.click("gunluk_oyna_bt");
    EXPECT_EQ(m.set.played, std::vector<std::uint64_t>{seed});
}

TEST(DailyPanel, ABadCodeSaysWhyOnItsLineAndAGoodOneStartsWhenItsCourseIsReady) {
    Menu m(false);
    m.click("gunluk_bt");
    m.type("8606 5N");
    // The trailing underscore is the field's cursor, not part of what was typed.
    EXPECT_EQ(m.text_of("gunluk_kod_alani"), "8606 5N_");
    m.click("gunluk_kod_oyna_bt");
    EXPECT_EQ(m.text_of("gunluk_kod_durum"), pb_game::course_code::refusal_text(pb_game::course_code::refusal::too_short));
    EXPECT_TRUE(m.set.played.empty());

    // Typing again clears the line; a wrong check character is refused.
    m.type("S2-3");
    EXPECT_EQ(m.text_of("gunluk_kod_durum"), "");
    m.click("gunluk_kod_oyna_bt");
    EXPECT_EQ(m.text_of("gunluk_kod_durum"), pb_game::course_code::refusal_text(pb_game::course_code::refusal::check_failed));

    m.click("gunluk_kod_sil_bt");
    EXPECT_EQ(m.text_of("gunluk_kod_alani"), "_");
    m.type("8606 5N");
    m.engine().key(pb::Key::backspace, true);
    m.host->frame();
    m.engine().key(pb::Key::backspace, false);
    EXPECT_EQ(m.text_of("gunluk_kod_alani"), "8606 5_");

    // A pasted line: the code is taken out of its words.
    const std::string code = pb_game::course_code::encode(12345);
    // The field still holds 8606 5 at this point. A pasted line with a whole code in it replaces
    // that text instead of adding to it.
    m.type("Copied: " + code + "!");
    EXPECT_EQ(m.text_of("gunluk_kod_alani"), code + "_");
    m.click("gunluk_kod_oyna_bt");
    EXPECT_EQ(m.set.asked.back(), 12345u);
    EXPECT_EQ(m.text_of("gunluk_kod_durum"), pb::player_text_with("{0} hazırlanıyor… hazır olunca başlar", {code}));
    EXPECT_TRUE(m.set.played.empty());
    // The code was entered before its course was ready. Once the status turns ready the panel
    // starts it on the next frame, without a second click.
    m.set.states[12345] = {CourseReadiness::ready, 12345, "amateur", {}};
    m.host->frame();
    EXPECT_EQ(m.set.played, std::vector<std::uint64_t>{12345});
}

TEST(MadeCourse, TheDaysCourseIsAProfessionalLevelThatPaysOnceADayAndMovesNoProgress) {
    Menu m(true);
    m.game->prefs->set_int(pb_game::keys::coins, 100);
    // Taken after the 100 coins are set. Otherwise that write would put the coins key in the set
    // below even if no reward were paid.
    const std::size_t before = m.game->journal->writes().size();
    m.click("gunluk_bt");
    ASSERT_TRUE(m.obj("gunluk_oyna_bt").active_self()) << m.text_of("gunluk_durum");
    m.click("gunluk_oyna_bt");
    m.host->frame();
    ASSERT_EQ(m.engine().scene_index(), pb::made_course_scene);
    EXPECT_EQ(m.text_of("BolumKartiAd"), pb::player_text_with("Günlük parkur · {0}", {"2026-12-26"}));
    ASSERT_TRUE(m.complete());

    const daily::course_run run = daily::run_of(daily::seed_of_day(today), today);
    EXPECT_EQ(m.text_of("SonucBolumAdi"), daily::course_name(run));
    EXPECT_EQ(m.text_of("SonucPara"), pb::player_text_with("Kazanılan jeton: +{0}", {std::to_string(daily::reward)}));
    EXPECT_EQ(m.game->prefs->get_int(pb_game::keys::coins), 100 + daily::reward);
    const pb_game::level_record best = pb_game::records::read(*m.game->prefs, "daily_20261226", false);
    ASSERT_TRUE(best.any);
    EXPECT_EQ(best.stars, 3) << "the solution earns the stars the countdown's rule gives";
    EXPECT_EQ(m.text_of("SonucRekor"),
              pb::player_text_with("Yeni rekor! {0} sn · {1}", {pb_game::seconds_text(best.seconds), "★★★"}));
    // Compares the whole set, so any extra key, such as one for league progress, fails the test
    // just as a missing one does.
    EXPECT_EQ(m.keys_written(before),
              (std::set<std::string>{pb_game::keys::coins, daily::paid_key, "best_time_daily_20261226",
                                     "best_stars_daily_20261226", "best_health_daily_20261226"}));
    EXPECT_FALSE(sezon2::level4) << "no level unlocked";

    // The replay: the same course again, which pays nothing more that day.
    const std::size_t after_first = m.game->journal->writes().size();
    m.click("tekrar_oyna_bt");
    m.host->frame();
    ASSERT_EQ(m.engine().scene_index(), pb::made_course_scene);
    ASSERT_TRUE(m.complete());
    EXPECT_EQ(m.game->prefs->get_int(pb_game::keys::coins), 100 + daily::reward);
    EXPECT_EQ(m.text_of("SonucPara"), "Günün ödülü bugün alındı");
    EXPECT_EQ(m.text_of("SonucRekor"),
              pb::player_text_with("Günün rekoru: {0} sn · {1}", {pb_game::seconds_text(best.seconds), "★★★"}));
    // The same script gives the same time, stars and health. Records are written only when beaten,
    // so the replay leaves no write at all.
    EXPECT_TRUE(m.keys_written(after_first).empty()) << "an equal run betters nothing and pays nothing";

    // Out through the results panel's menu button: the main menu, on the daily panel, whose board
    // has the day.
    m.click("tamam_menu_bt");
    m.host->frame();
    ASSERT_EQ(m.engine().scene_index(), 0);
    EXPECT_TRUE(m.obj("gunluk_panel").active_self());
    // Only the text before the first line break is compared: the board's newest row, which is
    // today's.
    EXPECT_EQ(m.text_of("gunluk_tablo_1").substr(0, m.text_of("gunluk_tablo_1").find('\n')),
              daily::board_line({today, best}));
    // Goes through everything saved, not only the writes since before, so progress stored at any
    // point in the test would show up.
    for (const auto& [key, value] : m.game->prefs->all())
        EXPECT_TRUE(key == pb_game::keys::coins || key == daily::paid_key || key.find("daily_2026") != std::string::npos ||
                    key == "Consent")
            << key;
}

TEST(MadeCourse, ACodesCourseKeepsItsOwnRecordsAndPaysNothing) {
    Menu m(true);
    m.click("gunluk_bt");
    m.type(pb_game::course_code::encode(12345));
    m.click("gunluk_kod_oyna_bt");
    m.host->frame();
    ASSERT_EQ(m.engine().scene_index(), pb::made_course_scene);
    EXPECT_EQ(m.text_of("BolumKartiAd"), pb::player_text_with("Parkur kodu {0}", {pb_game::course_code::encode(12345)}));
    ASSERT_TRUE(m.complete());
    // No coins were set at the start, so a balance of 0 means that nothing was paid.
    EXPECT_EQ(m.game->prefs->get_int(pb_game::keys::coins), 0);
    EXPECT_EQ(m.text_of("SonucPara"), "Kodla oynanan parkur jeton vermez");
    EXPECT_TRUE(pb_game::records::read(*m.game->prefs, "course_12345", false).any);
    // A code's run must not mark the day as paid, or the player would lose the reward for the
    // daily course.
    EXPECT_FALSE(m.game->prefs->has_key(daily::paid_key));
    EXPECT_FALSE(m.game->prefs->has_key(pb_game::keys::level_done));
}

TEST(MadeCourse, EachSeedKeepsABestRunOfItsOwn) {
    // Declared before the Menu so that the folder outlives the host, which writes best runs into
    // it.
    pb_test::TempDir dir("pb-made-best");
    Menu m(true);
    m.host->keep_best_runs(dir.path());
    for (const std::uint64_t seed : {12345u, 777u}) {
        m.game->courses->request(seed);
        ASSERT_TRUE(m.game->courses->play(seed));
        // Sets time running for the next course, whatever scale the end of the round before left
        // behind.
        m.engine().set_time_scale(1);
        m.host->frame();
        ASSERT_TRUE(m.complete());
        EXPECT_TRUE(m.engine().best_runs().has(pb::made_course_scene, false));
        // Every made course plays at the same scene index, so the seed in the file name is what
        // keeps the runs for 12345 and 777 apart.
        EXPECT_TRUE(std::filesystem::exists(dir.path() / ("best_course_" + std::to_string(seed) + ".txt")));
    }
    // The last one's best run plays back on its course.
    m.click("en_iyi_izle_bt");
    EXPECT_TRUE(m.host->watching());
    EXPECT_EQ(m.engine().scene_index(), pb::made_course_scene);
}

}  // namespace
