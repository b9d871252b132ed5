// The league, season and level selects on the shipped scenes: unlocking by flag and by threshold,
// the completion ticks, the coming-soon notice, and the music and banner between menus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/goal/goal_sequence.h"
#include "game/online/games.h"
#include "game/progress/menu_support.h"
#include "game/progress/select_screens.h"

namespace {

using pb_menu_test::dt;
using pb_menu_test::MenuWorld;

// Completes a level through its real goal handler, as a run would, and waits for the completion.
void complete(MenuWorld& m, const std::string& handler, int levelnumber) {
    m.w.engine->set_time_scale(1);  // as entering a level from its select screen does
    // This replaces whatever scene was open, so a caller must open its select screen again
    // afterwards.
    m.w.load_json(pb_level_test::goal_scene(handler, levelnumber));
    m.w.frames(1, dt);
    // The trigger is called directly with the ball, so completion doesn't depend on the ball's
    // flight.
    m.w.obj("GoalTrigger").behaviour<pb_game::goal_handler>()->on_trigger_enter(m.w.obj("Ball"));
    // Completion ends by stopping time, which is what the loop waits for. Had the scale still been
    // 0 from an earlier completion, the loop would end at once and the check below would pass with
    // nothing completed. The 400-frame cap turns a goal that never completes into a failure.
    for (int i = 0; i < 400 && m.time_scale() > 0; ++i) m.w.frames(1, dt);
    ASSERT_EQ(m.time_scale(), 0) << handler << " did not complete";
}

// Installs a recording double as the global platform for as long as the object lives. The
// destructor clears the pointer before the double itself goes. Tests declare it before their
// MenuWorld, so it outlives the world that may report to it.
struct Games {
    pb_level_test::RecordingGames games;
    Games() { oyun_servisi::platform = &games; }
    ~Games() { oyun_servisi::platform = nullptr; }
};

TEST(AmateurSelectTest, LevelsCompletedInThisRunShowTheirTicksAfterARestartOnlyThresholdsRemain) {
    Games g;
    MenuWorld m;
    // The levels are finished in order within one world, so their static flags add up and the last
    // one leaves leveldone at 3.
    complete(m, "gol_ses", 1);
    complete(m, "gol_ses_lvl2", 2);
    complete(m, "gol_ses_lvl3", 3);
    m.open(2);
    const std::vector<std::string> ticks{"tik_seviye1", "tik_seviye2", "tik_seviye3", "tik_seviye4", "tik_seviye5"};
    const std::vector<std::string> buttons{"level2_bt", "level3_bt", "level4_bt", "level5_bt", "level6_bt"};
    for (std::size_t k = 0; k < 5; ++k) {
        // The two lists are offset by one: ticks[k] belongs to level k + 1 and buttons[k] to level
        // k + 2. With three levels done, k = 2 shows the tick of level 3 and opens the button of
        // level 4, while k = 3 has neither.
        EXPECT_EQ(m.shown(ticks[k]), k < 3) << ticks[k];
        EXPECT_EQ(m.pressable(buttons[k]), k < 3) << buttons[k];
    }
    ASSERT_EQ(m.w.prefs.get_int("leveldone"), 3);

    const int saved = m.w.prefs.get_int("leveldone");
    MenuWorld restarted;  // a new process: the flags are gone, the saved state stays
    // The new world has preferences of its own, so the saved progress must be carried over by
    // hand. It has to be there before the screen opens, because thresholds are compared at the
    // start.
    restarted.w.prefs.set_int("leveldone", saved);
    restarted.open(2);
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_FALSE(restarted.shown(ticks[k])) << ticks[k];
        EXPECT_EQ(restarted.pressable(buttons[k]), k < 3) << buttons[k] << " by its threshold alone";
    }
}

TEST(AmateurSelectTest, TheLeagueOneButtonIsNeverUnlockedByAFlag) {
    MenuWorld m;
    // The flags are set directly and nothing is saved, so a button that listened to one of them
    // would open here.
    for (bool* f : {&amatör_lig_level::level2, &amatör_lig_level::level6, &LEVELS::lig1}) *f = true;
    m.open(2);
    m.w.frames(2, dt);
    EXPECT_FALSE(m.pressable("lig1_btn"));
    m.w.prefs.set_int("leveldone", 6);
    // The screen is opened again because a threshold is compared once, when its screen starts;
    // saving 6 alone would not change the one already shown.
    m.open(2);
    EXPECT_TRUE(m.pressable("lig1_btn"));
}

TEST(SeasonSelectTest, SeasonTwoOpensOnTheFirstFrameAfterSeasonOneLevelSix) {
    Games g;
    MenuWorld m;
    m.open(20);
    EXPECT_FALSE(m.pressable("sezon2_btn"));
    complete(m, "gol_szn1_lvl6", 18);
    // With the saved level back at 0 the threshold can't open the button, so whatever opens it
    // comes from the flag that the completion set.
    m.w.prefs.set_int("leveldone", 0);  // only the flag may unlock it here
    std::string error;
    // load_now brings the scene in without running a frame, which lets the test see the button
    // still locked as the scene stores it. The flag is applied in the first frame after that.
    ASSERT_TRUE(m.w.engine->load_now(20, &error)) << error;
    EXPECT_FALSE(m.pressable("sezon2_btn"));
    m.w.frames(1, dt);
    EXPECT_TRUE(m.pressable("sezon2_btn"));
    EXPECT_FALSE(m.pressable("sezon3_btn"));
}

// Flags are looked at again while the screen runs, unlike the thresholds, so this test needs no
// second open.
TEST(SeasonSelectTest, AFlagSetWhileTheScreenIsShownTakesEffectOnTheNextFrame) {
    MenuWorld m;
    m.open(20);
    ASSERT_FALSE(m.pressable("champions_btn"));
    pro_lig::champions = true;
    m.w.frames(1, dt);
    EXPECT_TRUE(m.pressable("champions_btn"));
}

TEST(ChampionsTest, TheNoticeShowsForTwoSecondsFromTheFirstPressAndNothingLoads) {
    MenuWorld m;
    pro_lig::champions = true;
    m.open(20);
    ASSERT_FALSE(m.shown("yakinda"));
    // The flag takes a frame to make the button pressable; without it the press below would be
    // refused.
    m.w.frames(1, dt);
    // Both limits count from the first press. If the second press, one second later, restarted the
    // two seconds, the notice would still be up at 2.05 s and the last check on it would fail.
    // Measuring at 1.95 and 2.05 s leaves room for the length of a frame.
    const double t0 = m.w.engine->game_time();
    ASSERT_TRUE(m.click("champions_btn"));
    m.w.seconds(1);
    ASSERT_TRUE(m.click("champions_btn"));
    while (m.w.engine->game_time() - t0 < 1.95) m.w.frames(1, dt);
    EXPECT_TRUE(m.shown("yakinda"));
    while (m.w.engine->game_time() - t0 < 2.05) m.w.frames(1, dt);
    EXPECT_FALSE(m.shown("yakinda"));
    EXPECT_EQ(m.scene(), 20);
}

// The same design on its three scenes: a flag unlocks its button and shows the tick of the level
// before; the first level button asks for that season's first level, which is refused while its
// scene does not exist.
TEST(SeasonLevelsTest, EachSeasonUnlocksByItsOwnFlagsAndEntersItsOwnLevels) {
    struct Row {
        int scene;
        bool* flag_level3;
        int first_level;
    };
    for (const Row& r : {Row{21, &sezon1::level3, 22}, Row{28, &sezon2::level3, 29}, Row{35, &sezon3::level3, 36}}) {
        SCOPED_TRACE(r.scene);
        // The world is built before the flag is set, since a new world starts with the flags
        // cleared.
        MenuWorld m;
        *r.flag_level3 = true;
        m.open(r.scene);
        EXPECT_TRUE(m.pressable("level3_bt"));
        EXPECT_TRUE(m.shown("tik_seviye2"));
        // Only the third level's flag is set, so the second level's button stays locked and the
        // first level's tick hidden: a flag doesn't imply the ones before it.
        EXPECT_FALSE(m.pressable("level2_bt"));
        EXPECT_FALSE(m.shown("tik_seviye1"));
        // Opening one season's screen must leave the second-level flags of all three seasons
        // untouched.
        for (bool* other : {&sezon1::level2, &sezon2::level2, &sezon3::level2}) EXPECT_FALSE(*other);

        // Time is stopped first so that its return to 1 after the press can be seen.
        m.w.engine->set_time_scale(0);
        pb_test::LogCapture log;
        ASSERT_TRUE(m.click_and_frame("level1_bt"));
        // The expected outcome follows the catalogue. If it has no scene 36, for instance,
        // pressing on scene 35 must stay there and log exactly one line, the refusal naming 36.
        if (m.w.engine->catalogue().count(r.first_level)) {
            EXPECT_EQ(m.scene(), r.first_level);
        } else {
            EXPECT_EQ(m.scene(), r.scene);
            EXPECT_EQ(log.count("Scene " + std::to_string(r.first_level) + " not loaded: no scene with build index " +
                                std::to_string(r.first_level)),
                      1);
            EXPECT_EQ(log.lines().size(), 1u);
        }
        // These two hold in both cases: the press sets time running and turns the music off even
        // when the load is refused.
        EXPECT_EQ(m.time_scale(), 1);
        EXPECT_FALSE(m.music()->enabled());
    }
}

TEST(LevelButtonsTest, TheSavedLevelUnlocksAtOrAboveTheThreshold) {
    struct Row {
        int needlevels;
        int leveldone;  // -1: never saved
        bool pressable;
    };
    // A value never saved counts as 0. It therefore passes a threshold of 0 or -3 and fails one of
    // 1. The first three rows test equal, one below and one above.
    const Row rows[] = {{5, 5, true}, {5, 4, false}, {5, 6, true}, {0, -1, true}, {-3, -1, true}, {1, -1, false},
                        {0, 0, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE("needlevels " + std::to_string(r.needlevels) + ", leveldone " + std::to_string(r.leveldone));
        MenuWorld m;
        if (r.leveldone >= 0) m.w.prefs.set_int("leveldone", r.leveldone);
        // The scene holds just the button and its threshold component, and the button starts
        // locked, so nothing else can unlock it.
        m.w.load_json(R"({"objects": [{"name": "bt", "ui": {}, "button": {"interactable": false},
            "components": [{"type": "level_buttons", "fields": {"needlevels": )" +
                      std::to_string(r.needlevels) + R"(}}]}]})");
        EXPECT_FALSE(m.pressable("bt"));
        m.w.frames(1, dt);
        EXPECT_EQ(m.pressable("bt"), r.pressable);
        // 100 is above every threshold in the rows, so a comparison repeated each frame would open
        // the locked ones here.
        m.w.prefs.set_int("leveldone", 100);
        m.w.frames(1, dt);
        EXPECT_EQ(m.pressable("bt"), r.pressable) << "compared once, when the screen starts";
    }
}

// Each threshold is the number of the level that must be completed before it, read from that
// level's own goal handler; thresholds whose level is not built yet are skipped.
TEST(LevelButtonsTest, EveryThresholdIsTheNumberOfTheLevelBeforeIt) {
    struct Row {
        int select;
        std::string button;
        int level_before;  // its scene
    };
    // These buttons open a league, a season or a cup, so their preceding level is the last one of
    // the stage before; the level buttons follow a pattern and are added by the loop below.
    std::vector<Row> rows{{1, "lig1_btn", 8}, {1, "pro_lig_btn", 16}, {2, "lig1_btn", 8}, {10, "tore_bt", 16},
                          {20, "sezon2_btn", 27}, {20, "sezon3_btn", 34}, {20, "champions_btn", 41}};
    // Button k needs level k - 1, whose scene is first_level + k - 2. On scene 21 level3_bt gives
    // 22 + 3 - 2 = 23, the second level of that season. The first level has no row because nothing
    // comes before it.
    for (const auto& [select, first_level] : {std::pair{2, 3}, {10, 11}, {21, 22}, {28, 29}, {35, 36}})
        for (int k = 2; k <= 6; ++k) rows.push_back({select, "level" + std::to_string(k) + "_bt", first_level + k - 2});
    int checked = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE("scene " + std::to_string(r.select) + " " + r.button);
        MenuWorld m;
        if (!m.w.engine->catalogue().count(r.level_before)) continue;
        m.open(r.level_before);
        // -1 marks that no goal handler was found, which the check after the search turns into a
        // failure instead of comparing it with a threshold.
        int levelnumber = -1;
        for (const auto& o : m.w.engine->objects())
            if (auto* g = o->behaviour<pb_game::goal_handler>()) levelnumber = g->levelnumber;
        ASSERT_GT(levelnumber, 0) << "no goal handler in scene " << r.level_before;
        // The number has been copied out by now, because opening the select screen replaces the
        // level and its handler.
        m.open(r.select);
        auto* threshold = m.w.obj(r.button).behaviour<level_buttons>();
        ASSERT_NE(threshold, nullptr);
        EXPECT_EQ(threshold->needlevels, levelnumber);
        ++checked;
    }
    std::printf("%d thresholds checked\n", checked);
    // Rows may be skipped, so this keeps the test from passing when none was compared.
    EXPECT_GE(checked, 1);
}

TEST(LeagueSelectTest, MovingOnTurnsTheMusicOnAndRemovesTheBannerAndReklamend1) {
    for (const bool ad_free : {false, true}) {
        SCOPED_TRACE(ad_free ? "ad-free player" : "player with adverts");
        MenuWorld m(ad_free);
        m.open(1);
        m.w.frames(1, dt);
        // For an ad-free player the helper gives -1 before and after the press; otherwise the
        // count goes from 0 to 1 when the player moves on.
        EXPECT_EQ(m.game_banner_destroys(), ad_free ? -1 : 0);
        // The music is switched off by hand, otherwise finding it on after the press would prove
        // nothing.
        pb_game::switch_music(m.music(), false);
        // The reference is taken before the press and read before the next frame, while the old
        // scene is still there. The change to scene 2 comes with the frame run further down.
        pb::GameObject& reklamend1 = m.w.obj("reklamend1");
        ASSERT_TRUE(m.click("amator_btn"));
        EXPECT_TRUE(reklamend1.destroyed());
        EXPECT_EQ(m.game_banner_destroys(), ad_free ? -1 : 1);
        EXPECT_TRUE(m.music()->enabled());
        m.w.frames(1, dt);
        EXPECT_EQ(m.scene(), 2);
    }
}

TEST(LeagueSelectTest, ReturningToTheMainMenuLeavesMusicAndBannerAlone) {
    MenuWorld m;
    m.open(1);
    m.w.frames(1, dt);
    // Off is the state that moving on to a league would change, so finding it still off shows that
    // the way back doesn't touch it.
    pb_game::switch_music(m.music(), false);
    ASSERT_TRUE(m.click_and_frame("geri_bt"));
    EXPECT_EQ(m.scene(), 0);
    EXPECT_EQ(m.game_banner_destroys(), 0);
    EXPECT_FALSE(m.music()->enabled());
}

}  // namespace
