// The goal sequence on its representative handler: start-up, the goal steps, the advert 0.1 s before
// the completion, and what a goal leaves behind when the scene goes first.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures/level_test_doubles.h"
#include "game/game.h"
#include "game/goal/goal_handlers.h"
#include "game/hazards/kaleci.h"
#include "game/online/games.h"
#include "game/progress/select_screens.h"
#include "game/settings.h"
#include "support/test_support.h"

namespace {

using pb_level_test::goal_scene;

constexpr float dt = 0.02f;


// Runs one goal scene with recorded adverts and game services. Members are destroyed in reverse
// order, so the engine in w, which holds a pointer to ads, goes last.
struct Level {
    pb_test::TestWorld w;
    pb_level_test::RecordingAds ads;
    pb_level_test::RecordingGames games;
    double t0 = 0;

    explicit Level(const std::string& type = "gol_szn1_lvl1", int levelnumber = 13, bool ad_free = false) {
        // Statics such as the keeper's speed and the season flags outlive a scene, so they are
        // cleared before this one loads, whatever ran earlier.
        pb_game::reset_statics_for_tests();
        ads.shared->clock = [this] { return w.engine->game_time(); };
        w.engine->set_services({&ads, nullptr, nullptr, nullptr});
        // The static keeps a plain pointer to a member of this object. Services, platform and the
        // ad-free flag are all set before the scene loads, because the handler already asks for
        // its advert when it starts.
        oyun_servisi::platform = &games;
        games.signed_in = true;
        if (ad_free) w.prefs.set_int("ads", 0);
        w.load_json(goal_scene(type, levelnumber));
        w.frames(1, dt);
    }
    // The body runs before the members are destroyed, so the statics are reset while games still
    // exists.
    ~Level() { pb_game::reset_statics_for_tests(); }
    // Asks for the base type, so the same helper serves whichever handler type the scene was built
    // with.
    pb_game::goal_handler& handler() { return *w.obj("GoalTrigger").behaviour<pb_game::goal_handler>(); }
    // Passes the object straight to the trigger, with no physics. The mark is set even if the
    // handler ignores the object, so until() still has a start to count from.
    void score(const std::string& with = "Ball") {
        handler().on_trigger_enter(w.obj(with));
        t0 = w.engine->game_time();
    }
    [[nodiscard]] double since() const { return w.engine->game_time() - t0; }
    // The small tolerance keeps rounding in the summed frame times from adding a frame. The check
    // on the scale ends the loop once the completion has frozen time; since() would never reach t
    // after that.
    void until(double t) {
        while (since() < t - 1e-6 && w.engine->time_scale() > 0) w.frames(1, dt);
    }
};

TEST(GoalTest, StartUpShowsTheBalanceHidesTheReplaySetsTheKeeperAndLoadsTheAdvert) {
    struct Row {
        const char* type;
        bool ad_free;
        float keeper_after_start;  // the shared speed starts at 1.25 in every row
    };
    // The first handler type raises the shared speed from 1.25 to 2 as it starts; gol_ses_lvl3
    // leaves it as it was.
    const Row rows[] = {{"gol_szn1_lvl1", false, 2}, {"gol_szn1_lvl1", true, 2}, {"gol_ses_lvl3", false, 1.25f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.type) + (row.ad_free ? " ad-free" : ""));
        pb_test::TestWorld w;
        pb_level_test::RecordingAds ads;
        w.engine->set_services({&ads, nullptr, nullptr, nullptr});
        w.prefs.set_int("Para", 42);
        if (row.ad_free) w.prefs.set_int("ads", 0);
        // Set by hand before the load, which is why this test builds its own world: the
        // constructor of Level would have run the handler's start already.
        kaleci_2::kaleci_hiz = 1.25f;
        w.load_json(goal_scene(row.type, 3));
        w.frames(1, dt);
        EXPECT_EQ(w.obj("para_text").text()->text, "42");
        EXPECT_EQ(w.obj("GoalTrigger").behaviour<pb_game::goal_handler>()->para_miktar, 42);
        EXPECT_FALSE(w.obj("tekrar_oyna_bt").active_self());
        EXPECT_FALSE(w.obj("GolKutlama").animator()->enabled());
        EXPECT_FLOAT_EQ(kaleci_2::kaleci_hiz, row.keeper_after_start);
        ASSERT_EQ(ads.interstitials.size(), 1u) << "loaded whatever the ad-free flag";
        EXPECT_EQ(ads.interstitials[0]->unit, pb_settings::interstitial_unit_a);
        EXPECT_EQ(ads.interstitials[0]->load_extras, std::vector<std::size_t>{0});
        EXPECT_EQ(ads.shows(), 0u);
        EXPECT_EQ(w.prefs.get_int("Para"), 42);
        // There is no Level here to do this on leaving, and the keeper's speed would carry into
        // the next row.
        pb_game::reset_statics_for_tests();
    }
}

TEST(GoalTest, GoalRecordsTheLevelAtOnceAndStopsThePlayAroundTheGoal) {
    Level l;
    l.score();
    EXPECT_EQ(l.w.prefs.get_int("leveldone"), 13);
    EXPECT_FALSE(l.w.obj("zaman").active_self());
    EXPECT_FALSE(l.w.obj("sut_bt").button()->interactable);
    EXPECT_FLOAT_EQ(kaleci_2::kaleci_hiz, 0);
    EXPECT_TRUE(l.w.obj("GolKutlama").animator()->enabled());
    EXPECT_EQ(l.w.obj("GoalTrigger").audio()->play_count(), 1);
    EXPECT_FALSE(l.w.prefs.has_key("Para")) << "the reward waits for the completion";
    EXPECT_FALSE(sezon1::level2);
}

TEST(GoalTest, AdvertComesAtTwoPointNineAndTheCompletionAtThree) {
    Level l;
    l.score();
    l.until(2.88);
    EXPECT_EQ(l.ads.shows(), 0u);
    l.until(2.92);
    ASSERT_EQ(l.ads.shows(), 1u);
    // The advert can only come on a frame, so its recorded time may be up to one step of 0.02 away
    // from 2.9.
    EXPECT_NEAR(l.ads.interstitials[0]->shown_at[0] - l.t0, 2.9, dt);
    EXPECT_EQ(l.w.engine->time_scale(), 1);
    EXPECT_FALSE(l.w.prefs.has_key("Para"));
    l.until(2.98);
    EXPECT_FALSE(l.w.prefs.has_key("Para"));
    EXPECT_FALSE(l.w.obj("tekrar_oyna_bt").active_self());
    l.until(3.02);
    // No balance was stored, so it counts as 0 and the reward of 15 is all there is.
    EXPECT_EQ(l.w.prefs.get_int("Para"), 15);
    EXPECT_EQ(l.w.obj("para_text").text()->text, "15");
    EXPECT_EQ(l.w.engine->time_scale(), 0);
    EXPECT_FALSE(l.w.obj("GolKutlama").animator()->enabled());
    EXPECT_TRUE(l.w.obj("tekrar_oyna_bt").active_self());
    EXPECT_TRUE(sezon1::level2);
    ASSERT_EQ(l.games.reports.size(), 1u);
    EXPECT_EQ(l.games.reports[0].value, 65);
}

TEST(GoalTest, AdFreeGoalSchedulesOnlyTheCompletion) {
    Level l("gol_szn1_lvl1", 13, true);
    l.score();
    // The ad-free flag is looked at when the goal is scored: the advert is never scheduled, rather
    // than scheduled and then held back.
    EXPECT_EQ(l.w.engine->scheduler().pending(), 1u);
    l.until(3.02);
    EXPECT_EQ(l.ads.shows(), 0u);
    EXPECT_EQ(l.w.prefs.get_int("Para"), 15);
    EXPECT_EQ(l.w.engine->time_scale(), 0);
    EXPECT_TRUE(l.w.obj("tekrar_oyna_bt").active_self());
    EXPECT_TRUE(sezon1::level2);
    EXPECT_EQ(l.games.reports.size(), 1u);
}

TEST(GoalTest, OnlyThePlayerScores) {
    Level l;
    l.score("Hazard");
    EXPECT_EQ(l.w.engine->scheduler().pending(), 0u);
    l.until(4);
    EXPECT_FALSE(l.w.prefs.has_key("leveldone"));
    EXPECT_TRUE(l.w.obj("zaman").active_self());
    EXPECT_TRUE(l.w.obj("sut_bt").button()->interactable);
    EXPECT_FLOAT_EQ(kaleci_2::kaleci_hiz, 2);
    EXPECT_EQ(l.w.engine->time_scale(), 1);
}

TEST(GoalTest, HighestCompletedLevelNeverGoesDownAndTheRewardIsPaidAnyway) {
    struct Row {
        int before;  // -1: no key
        int after;
    };
    // The stored level becomes the higher of the old one and 13, so 12 rises to 13 and 20 stays.
    // The reward does not depend on it: 4 + 15 = 19 in every row.
    for (const Row row : {Row{-1, 13}, Row{12, 13}, Row{13, 13}, Row{20, 20}}) {
        SCOPED_TRACE(row.before);
        Level l;
        if (row.before >= 0) l.w.prefs.set_int("leveldone", row.before);
        l.w.prefs.set_int("Para", 4);
        l.score();
        EXPECT_EQ(l.w.prefs.get_int("leveldone"), row.after);
        l.until(3.1);
        EXPECT_EQ(l.w.prefs.get_int("Para"), 19);
        EXPECT_TRUE(sezon1::level2);
    }
}

TEST(GoalTest, LeavingTheSceneBeforeTheCompletionDropsTheRewardAndTheFlag) {
    Level l;
    l.score();
    l.until(1.5);
    std::string error;
    ASSERT_TRUE(l.w.engine->load_now(9, &error)) << error;
    // The completion had 1.5 s left, so 4 s would be ample for it to arrive if it had outlived its
    // scene. The level number survives because it was stored at the goal itself.
    l.w.seconds(4, dt);
    EXPECT_EQ(l.w.prefs.get_int("leveldone"), 13);
    EXPECT_FALSE(l.w.prefs.has_key("Para"));
    EXPECT_FALSE(sezon1::level2);
    EXPECT_EQ(l.ads.shows(), 0u);
    EXPECT_TRUE(l.games.reports.empty());
    EXPECT_EQ(l.w.engine->time_scale(), 1);
}

TEST(GoalTest, ABallBackInTheNetCompletesTheLevelOnce) {
    struct Row {
        const char* what;
        double second_entry;  // seconds after the first goal; past 3 the level is already complete
    };
    const Row rows[] = {{"bounced back in at once", 0.1}, {"rolled back in later", 1.0}, {"after the completion", 3.5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Level l;
        l.score();
        // The wait is capped at 3 s, where the completion falls. The 3.5 of the last row only
        // marks it as the one that sets time going again before the second entry.
        l.until(std::min(row.second_entry, 3.0));
        if (row.second_entry > 3.0) l.w.engine->set_time_scale(1);  // a menu action could set it back
        l.score();
        l.w.engine->set_time_scale(1);
        l.w.seconds(4, dt);
        // One sound shows that the second entry was ignored from its first step; the single
        // reward, advert and report below follow from the same rule.
        EXPECT_EQ(l.w.obj("GoalTrigger").audio()->play_count(), 1);
        EXPECT_EQ(l.w.prefs.get_int("Para"), 15);
        EXPECT_EQ(l.handler().para_miktar, 15);
        EXPECT_EQ(l.ads.shows(), 1u);
        EXPECT_EQ(l.games.reports.size(), 1u);
        EXPECT_EQ(l.w.prefs.get_int("leveldone"), 13);
    }
}

TEST(GoalTest, ContinuingThenScoringKeepsBothChangesOfTheBalance) {
    Level l;
    l.w.prefs.set_int("Para", 20);
    l.score();
    // 20 - 15 leaves 5, and the reward brings it back to 20. A handler that added the reward to
    // the balance it saw at the goal would store 35 and undo the payment, so the completion has to
    // read the stored value afresh.
    l.w.prefs.set_int("Para", l.w.prefs.get_int("Para") - 15);  // a continue paid meanwhile
    l.until(3.1);
    EXPECT_EQ(l.w.prefs.get_int("Para"), 20);
    EXPECT_EQ(l.handler().para_miktar, 20);
}

}  // namespace
