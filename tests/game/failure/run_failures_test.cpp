// Falls onto the failure surface, the countdown and the keeper's save: each ends on the
// training-failed panel with time stopped.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fixtures/level_test_doubles.h"
#include "game/ads/banners.h"
#include "game/failure/run_failures.h"
#include "game/game.h"
#include "game/settings.h"
#include "support/test_support.h"

namespace {

// Fifty frames make a second. The checks below stand about one frame either side of a due time, so
// a change of this step means choosing their times again.
constexpr float dt = 0.02f;

// A world whose advert service records every call, with times on the game clock.
struct World {
    pb_test::TestWorld w;
    pb_level_test::RecordingAds ads;
    // Game time of the last mark, which since() and until() count from.
    double t0 = 0;

    explicit World(bool ad_free = false) {
        // The clock captures this, so a World has to stay where it was built; a copy or a move
        // would leave the recorder reading the old object.
        ads.shared->clock = [this] { return w.engine->game_time(); };
        w.engine->set_services({&ads, nullptr, nullptr, nullptr});
        // A stored 0 under "ads" is what makes a player ad-free. It is written before start()
        // loads the scene, so the components find it from their first frame.
        if (ad_free) w.prefs.set_int("ads", 0);
    }
    // One frame runs before the mark so that the components have started; times in a test that
    // uses start() therefore leave that frame out.
    void start(const std::string& json) {
        w.load_json(json);
        w.frames(1, dt);
        t0 = w.engine->game_time();
    }
    void mark() { t0 = w.engine->game_time(); }
    // Game time does not advance at time scale 0, so this value stands still after a run has
    // ended. That is why until() has to watch the scale too: waiting on the time alone would never
    // finish.
    [[nodiscard]] double since() const { return w.engine->game_time() - t0; }
    // Frames until `t` seconds after the mark; stops early once time stands still.
    void until(double t) {
        while (since() < t - 1e-6 && w.engine->time_scale() > 0) w.frames(1, dt);
    }
    [[nodiscard]] float scale() const { return w.engine->time_scale(); }
    [[nodiscard]] bool active(const std::string& name) { return w.obj(name).active_self(); }
};

// ---- bitme ----------------------------------------------------------------------------------------

const char* surface_scene = R"({"objects": [
  {"name": "Surface", "components": [{"type": "bitme", "fields": {
     "düdük": "Düdük", "antrenman_basarisiz": "antrenman_basarisiz", "pause": "pause", "play": "play"}}]},
  {"name": "Runner", "tag": "Player"},
  {"name": "Hazard", "tag": "engel"},
  {"name": "antrenman_basarisiz", "ui": {}},
  {"name": "pause", "ui": {}, "button": {}},
  {"name": "play", "ui": {}, "button": {}},
  {"name": "Düdük", "audio": {"clip": "whistle"}}
]})";

TEST(FailureTest, FallShowsTheAdvertAtOnePointFourUnlessAdFreeAndThePanelAtOnePointFive) {
    for (bool ad_free : {false, true}) {
        SCOPED_TRACE(ad_free ? "ad-free" : "adverts on");
        World s(ad_free);
        s.start(surface_scene);
        // The scene declares the panel without "active": false, so it is the surface's own start
        // that hides it.
        EXPECT_FALSE(s.active("antrenman_basarisiz")) << "hidden when the surface starts";
        ASSERT_EQ(s.ads.interstitials.size(), 1u) << "created whatever the ad-free flag";
        EXPECT_EQ(s.ads.interstitials[0]->unit, pb_settings::interstitial_unit_c);
        // The braces make a list with the single element 0, not an empty vector, so exactly one
        // recorded entry is expected.
        EXPECT_EQ(s.ads.interstitials[0]->load_extras, std::vector<std::size_t>{0});

        // The handler is called directly, since this scene has no colliders; the contact itself is
        // tested further down.
        s.w.obj("Surface").behaviour<bitme>()->on_collision_begin(s.w.obj("Runner"));
        EXPECT_FALSE(s.active("play"));
        EXPECT_FALSE(s.active("pause"));

        // The advert is due 1.4 s after the touch: 1.38 is one frame early and 1.42 one frame
        // late. The ending at 1.5 is bracketed the same way by 1.48 and 1.52.
        s.until(1.38);
        EXPECT_EQ(s.ads.shows(), 0u);
        s.until(1.42);
        EXPECT_EQ(s.ads.shows(), ad_free ? 0u : 1u);
        EXPECT_FALSE(s.active("antrenman_basarisiz"));
        s.until(1.48);
        EXPECT_EQ(s.scale(), 1);
        s.until(1.52);
        EXPECT_EQ(s.scale(), 0);
        EXPECT_TRUE(s.active("antrenman_basarisiz"));
        EXPECT_EQ(s.w.obj("Düdük").audio()->play_count(), 1);
        EXPECT_EQ(s.ads.shows(), ad_free ? 0u : 1u);
    }
}

TEST(FailureTest, FallIgnoresObjectsNotTaggedPlayer) {
    World s;
    s.start(surface_scene);
    s.w.obj("Surface").behaviour<bitme>()->on_collision_begin(s.w.obj("Hazard"));
    // Two seconds go past both the advert at 1.4 and the ending at 1.5, so anything the touch had
    // scheduled would have happened by now.
    s.until(2);
    EXPECT_EQ(s.scale(), 1);
    EXPECT_TRUE(s.active("play"));
    EXPECT_FALSE(s.active("antrenman_basarisiz"));
    EXPECT_EQ(s.ads.shows(), 0u);
}

TEST(FailureTest, TouchingTheSurfaceTwiceLeavesTheSecondEndingPendingWhileFrozen) {
    World s;
    s.start(surface_scene);
    auto& surface = *s.w.obj("Surface").behaviour<bitme>();
    surface.on_collision_begin(s.w.obj("Runner"));
    s.until(0.5);
    // Each touch schedules its own pair of events. The first pair is due at 1.4 and 1.5, this one
    // at 1.9 and 2.0, counted from the first touch.
    surface.on_collision_begin(s.w.obj("Runner"));
    // The wait stops at about 1.5, when the first ending freezes time, and not at 1.6.
    s.until(1.6);
    ASSERT_EQ(s.scale(), 0);
    EXPECT_EQ(s.ads.shows(), 1u);
    // These 100 frames would be 2 s of running time, well past the second pair, but the delays
    // count game time and so nothing may come due.
    s.w.frames(100, dt);
    EXPECT_EQ(s.ads.shows(), 1u);
    EXPECT_EQ(s.w.obj("Düdük").audio()->play_count(), 1);

    // Resumed, the second touch's advert and ending come 0.5 s after the first ones were due.
    s.w.engine->set_time_scale(1);
    // The freeze came at 1.5, so of the second pair the advert has 1.9 - 1.5 = 0.4 s left and the
    // ending 2.0 - 1.5 = 0.5 s. The mark is moved here so that the checks can use those
    // remainders.
    s.mark();
    s.until(0.42);
    EXPECT_EQ(s.ads.shows(), 2u);
    EXPECT_EQ(s.scale(), 1);
    s.until(0.52);
    EXPECT_EQ(s.scale(), 0);
    EXPECT_EQ(s.w.obj("Düdük").audio()->play_count(), 2);
}

TEST(FailureTest, ARunnerFallingOntoTheSurfaceEndsTheRun) {
    World s;
    // Here the physics has to report the contact. The surface is 1 high around y = -0.5, which
    // puts its top at 0, and the runner starts above it at y = 3.
    s.start(R"({"objects": [
      {"name": "Surface", "position": [0, -0.5, 0], "collider": {"size": [10, 1, 10]},
       "components": [{"type": "bitme", "fields": {
         "düdük": "Düdük", "antrenman_basarisiz": "antrenman_basarisiz", "pause": "pause", "play": "play"}}]},
      {"name": "Runner", "tag": "Player", "position": [0, 3, 0],
       "collider": {"shape": "sphere", "size": 1}, "body": {"mass": 0.05}},
      {"name": "antrenman_basarisiz", "ui": {}},
      {"name": "pause", "ui": {}, "button": {}},
      {"name": "play", "ui": {}, "button": {}},
      {"name": "Düdük", "audio": {"clip": "whistle"}}]})");
    // The play button vanishing is the sign that the surface was touched. The limit of 200 frames
    // gives the fall 4 s.
    int frames = 0;
    while (s.active("play") && frames++ < 200) s.w.frames(1, dt);
    ASSERT_FALSE(s.active("play")) << "the runner never touched the surface";
    // The contact happened somewhere within the last frame, so this mark can be slightly late. The
    // checks around 1.5 are therefore 0.04 s away from it, not 0.02.
    s.mark();
    s.until(1.46);
    EXPECT_EQ(s.scale(), 1);
    s.until(1.54);
    EXPECT_EQ(s.scale(), 0);
    EXPECT_TRUE(s.active("antrenman_basarisiz"));
}

// ---- zamanlayici ----------------------------------------------------------------------------------

std::string timer_scene(float given) {
    // Both sounds play when enabled. "Bitis" is enabled in the scene and so sounds on creation,
    // before the countdown switches it off; "Azaldi" begins disabled and stays silent until the
    // warning.
    return R"({"objects": [
      {"name": "zaman", "ui": {}, "text": {}, "components": [{"type": "zamanlayici", "fields": {
         "verilen": )" + std::to_string(given) + R"(, "timer": "zaman", "zaman_bitis": "Bitis", "zaman_azaldi": "Azaldi",
         "antrenman_basarisiz": "panel"}}]},
      {"name": "Bitis", "audio": {"clip": "timeup", "play_on_enable": true}},
      {"name": "Azaldi", "audio": {"clip": "warning", "play_on_enable": true, "enabled": false}},
      {"name": "panel", "active": false, "ui": {}}
    ]})";
}

TEST(FailureTest, CountdownWarnsFromTenSecondsAndStopsTheRunAtZero) {
    struct Row {
        float given;
        const char* first_label;
        double warning_from;  // seconds after the start
    };
    // The warning is due when ten seconds are left: 60 - 10 = 50 s in, or at once when the time
    // given is ten or less. The first label already has one frame taken off, so 7.5 has become
    // 7.48 and reads "7".
    const Row rows[] = {{60, "60", 50}, {10, "10", 0}, {7.5f, "7", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.given);
        World s;
        s.w.load_json(timer_scene(row.given));
        // The scene is loaded without start(), so the mark stays at 0 and since() includes this
        // frame, just as the countdown does.
        s.w.frames(1, dt);  // the countdown starts, and counts its first frame
        auto* warning = s.w.obj("Azaldi").audio();
        auto* time_up = s.w.obj("Bitis").audio();
        EXPECT_EQ(s.w.obj("zaman").text()->text, row.first_label);
        EXPECT_FALSE(time_up->enabled()) << "switched off when the countdown starts";
        EXPECT_FALSE(time_up->playing());
        // Later checks compare with this count, because the sound made on creation must not pass
        // for the one at the end.
        const int time_up_plays = time_up->play_count();  // the scene's source sounded as it was created
        if (row.warning_from == 0) {
            EXPECT_TRUE(warning->enabled());
            EXPECT_EQ(warning->play_count(), 1);
        } else {
            s.until(row.warning_from - 0.06);
            EXPECT_FALSE(warning->enabled());
            s.until(row.warning_from + 0.02);
            EXPECT_TRUE(warning->enabled());
            EXPECT_EQ(warning->play_count(), 1);
        }
        // With 0.06 s left the label has already rounded to "0" while the run still goes on: the
        // end follows the exact time, not the label.
        s.until(row.given - 0.06);
        EXPECT_EQ(s.scale(), 1);
        EXPECT_FALSE(s.active("panel"));
        EXPECT_EQ(s.w.obj("zaman").text()->text, "0");
        s.until(row.given + 0.02);
        EXPECT_EQ(s.scale(), 0);
        EXPECT_TRUE(s.active("panel"));
        EXPECT_TRUE(time_up->enabled());
        EXPECT_EQ(time_up->play_count(), time_up_plays + 1);

        // Frozen, the count stands at the time given again and nothing plays anew.
        s.w.frames(30, dt);
        // The count has gone back to the full time. For 7.5 the label is now "8", where the first
        // frame gave "7", because no frame has been taken off it.
        EXPECT_EQ(s.w.obj("zaman").text()->text, pb_game::whole_seconds(row.given));
        EXPECT_FLOAT_EQ(s.w.obj("zaman").behaviour<zamanlayici>()->zaman, row.given);
        EXPECT_EQ(warning->play_count(), 1);
        EXPECT_TRUE(warning->enabled()) << "the warning is never switched off";
        EXPECT_EQ(time_up->play_count(), time_up_plays + 1);
    }
}

TEST(FailureTest, CountdownLabelIsTheNearestWholeSecond) {
    struct Row {
        float seconds;
        const char* label;
    };
    // Halves go up, as 10.5 gives "11". Just below zero the label is "0" without a minus sign, but
    // it is not held at zero: -0.6 gives "-1".
    for (const Row& r : {Row{59.98f, "60"}, Row{29.6f, "30"}, Row{29.4f, "29"}, Row{10.5f, "11"}, Row{0.4f, "0"},
                         Row{-0.3f, "0"}, Row{-0.6f, "-1"}}) {
        EXPECT_EQ(pb_game::whole_seconds(r.seconds), r.label) << r.seconds;
    }
}

// ---- kalec ----------------------------------------------------------------------------------------

const char* keeper_scene = R"({"objects": [
  {"name": "Keeper", "audio": {"clip": "miss"}, "components": [{"type": "kalec", "fields": {
     "carpı": "carpı", "düdük": "Düdük", "antrenman_basarisiz": "panel", "sut": "sut_bt"}}]},
  {"name": "Ball", "tag": "Player"},
  {"name": "Post", "tag": "Untagged"},
  {"name": "carpı", "ui": {}, "image": {}},
  {"name": "Düdük", "audio": {"clip": "whistle"}},
  {"name": "panel", "active": false, "ui": {}},
  {"name": "sut_bt", "ui": {}, "button": {}}
]})";

TEST(FailureTest, SaveStopsTheShotAtOnceAndEndsTheRunOneSecondLaterWithAnAdvertEvenWhenAdFree) {
    for (bool ad_free : {false, true}) {
        SCOPED_TRACE(ad_free ? "ad-free" : "adverts on");
        World s(ad_free);
        auto banner = std::make_shared<pb_level_test::RecordingBanner>(s.ads.shared);
        // Only the row with adverts puts a banner on screen. In the ad-free row the recorder is
        // never handed over, which is why its count of destroys stays 0.
        if (!ad_free) reklam_oyoun::banner_oyun = banner;
        s.start(keeper_scene);
        // The scene leaves this image enabled, so the keeper's start is what hides it.
        EXPECT_FALSE(s.w.obj("carpı").image()->enabled());
        ASSERT_EQ(s.ads.interstitials.size(), 1u);
        EXPECT_EQ(s.ads.interstitials[0]->unit, pb_settings::interstitial_unit_b);
        EXPECT_EQ(s.ads.interstitials[0]->load_extras, std::vector<std::size_t>{0});

        s.w.obj("Keeper").behaviour<kalec>()->on_collision_begin(s.w.obj("Ball"));
        EXPECT_FALSE(s.w.obj("sut_bt").button()->interactable);
        EXPECT_TRUE(s.w.obj("carpı").image()->enabled());
        EXPECT_EQ(s.w.obj("Keeper").audio()->play_count(), 1);

        s.until(0.98);
        EXPECT_EQ(s.scale(), 1);
        EXPECT_FALSE(s.active("panel"));
        EXPECT_EQ(s.ads.shows(), 0u);
        s.until(1.02);
        EXPECT_EQ(s.scale(), 0);
        EXPECT_FALSE(s.w.obj("carpı").image()->enabled());
        EXPECT_TRUE(s.active("panel"));
        EXPECT_FALSE(s.active("Düdük"));
        // Both rows expect one advert: unlike the fall, the save does not look at the ad-free
        // flag.
        EXPECT_EQ(s.ads.shows(), 1u);
        EXPECT_EQ(banner->destroys, ad_free ? 0 : 1);
        // The static banner would otherwise outlive this World and be found by the next row or
        // test.
        pb_game::reset_statics_for_tests();
    }
}

TEST(FailureTest, SaveStopsTimeAgainOneTenthOfRunningTimeAfterAResume) {
    World s;
    s.start(keeper_scene);
    s.w.obj("Keeper").behaviour<kalec>()->on_collision_begin(s.w.obj("Ball"));
    // Time stops at about 1.0, so the wait ends there and not at 1.1.
    s.until(1.1);
    ASSERT_EQ(s.scale(), 0);
    // A second's worth of frames at scale 0 must not use up the 0.1 s before the next stop, which
    // counts game time only.
    s.w.frames(50, dt);
    s.w.engine->set_time_scale(1);
    s.mark();
    s.until(0.06);
    EXPECT_EQ(s.scale(), 1);
    s.until(0.12);
    EXPECT_EQ(s.scale(), 0);
    EXPECT_EQ(s.ads.shows(), 1u) << "only the first stop shows the advert";
}

TEST(FailureTest, KeeperIgnoresObjectsNotTaggedPlayer) {
    World s;
    s.start(keeper_scene);
    s.w.obj("Keeper").behaviour<kalec>()->on_collision_begin(s.w.obj("Post"));
    // Twice the one second that a save takes to end the run.
    s.until(2);
    EXPECT_TRUE(s.w.obj("sut_bt").button()->interactable);
    EXPECT_FALSE(s.w.obj("carpı").image()->enabled());
    EXPECT_EQ(s.scale(), 1);
    EXPECT_EQ(s.ads.shows(), 0u);
}

}  // namespace
