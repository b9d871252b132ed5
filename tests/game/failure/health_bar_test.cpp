// The health bar: the 0.3 s hit rule, the empty bar and its panel, the paid continue, and the
// simpler bar that shows an advert.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixtures/level_test_doubles.h"
#include "game/failure/health_bar.h"
#include "game/settings.h"
#include "support/test_support.h"

namespace {

constexpr float dt = 0.02f;  // one physics step per frame

// Builds the level around one bar class. type goes in twice, as the component and in the button's
// handler. extra_fields follows the last field directly, so it has to start with a comma, as in ,
// "can": 120.
std::string health_scene(const std::string& type, const std::string& extra_fields = "") {
    return R"({"objects": [
      {"name": "Runner", "tag": "Player", "components": [{"type": ")" + type + R"(", "fields": {
         "devam_et": "devam_et", "skor_text": "para_text", "can_bari": "can_bari", "yanma": "yanma",
         "pause": "pause", "play": "play", "düdük": "Düdük", "temas": "hit")" + extra_fields + R"(}}]},
      {"name": "Engel", "tag": "engel"},
      {"name": "Zemin", "tag": "Ground"},
      {"name": "can_bari", "ui": {}, "image": {}},
      {"name": "para_text", "ui": {}, "text": {}},
      {"name": "yanma", "active": false, "ui": {}, "children": [
        {"name": "devam_et", "ui": {}, "button": {"on_click": ["Runner.)" + type + R"(.devam"]}}]},
      {"name": "pause", "ui": {}, "button": {}},
      {"name": "play", "ui": {}, "button": {}},
      {"name": "Düdük", "audio": {"clip": "whistle"}}
    ]})";
}

// One level's runner with its bar, started, with times counted from its first frame.
struct Bar {
    pb_test::TestWorld w;
    pb_game::can_sistemi* bar = nullptr;
    double t0 = 0;

    // Coins are stored before the scene loads because the bar copies the balance at its start. The
    // single frame lets it start, and t0 is read after that, so contact times count from a running
    // bar.
    explicit Bar(const std::string& type, int coins = 0, const std::string& extra_fields = "") {
        if (coins) w.prefs.set_int("Para", coins);
        w.load_json(health_scene(type, extra_fields));
        w.frames(1, dt);
        // Both bar classes are reached through their shared base, which lets one set of tests
        // drive either.
        bar = w.obj("Runner").behaviour<pb_game::can_sistemi>();
        t0 = w.engine->game_time();
    }
    // Game time, so it stands still while the run is stopped. advance_to compares it with a margin
    // of 1e-6, so that rounding in the summed 0.02 s steps does not cost an extra frame.
    [[nodiscard]] double now() const { return w.engine->game_time() - t0; }
    // Stops early once time stands still: frozen game time never gets there.
    void advance_to(double t) {
        while (now() < t - 1e-6 && w.engine->time_scale() > 0) w.frames(1, dt);
    }
    // Calls the handler directly, with no bodies or physics involved, so a test decides exactly
    // when a contact happens.
    void touch(const std::string& name = "Engel") { bar->on_collision_begin(w.obj(name)); }
    // Counts only one-shots of the hit clip on Düdük. The whistle on the same object is a normal
    // play and is checked through play_count instead.
    [[nodiscard]] int hit_sounds() {
        int n = 0;
        for (const auto& e : w.engine->audio_events())
            if (e.kind == pb::AudioEvent::Kind::one_shot && e.clip == "hit" && e.source == &w.obj("Düdük")) ++n;
        return n;
    }
    [[nodiscard]] bool panel_up() { return w.obj("yanma").active_self(); }
    void press_continue() {
        w.engine->press(w.obj("devam_et"));
        w.engine->release(w.obj("devam_et"));
    }
};

// The numbers in which the two bars differ: health lost per hit, health after a continue, and the
// hits that empty 100, which are 100 / 20 = 5 and 100 / 12.5 = 8.
struct HealthClass {
    const char* type;
    float hit;
    float restored;
    int hits_to_empty;
};
const HealthClass classes[] = {{"can_düsme", 20, 60, 5}, {"can_düsme2", 12.5f, 37.5f, 8}};

TEST(HealthTest, HitRuleGivesTheHitsOfEachContactPattern) {
    struct Row {
        const char* what;
        std::vector<double> contacts;  // seconds; equal times are contacts of one physics step
        int hits;
    };
    // A contact costs a hit only if the one before it is more than 0.3 s back, and free contacts
    // count as the one before. In 0, 0.2, 0.6 the last comes 0.4 s after a free contact and costs.
    // In the chain each gap is 0.24 s, so only the first does.
    const Row rows[] = {
        {"one contact", {0}, 1},
        {"each within 0.3 s of the one before", {0, 0.2, 0.4}, 1},
        {"a chain of close contacts", {0, 0.24, 0.48, 0.72, 0.96}, 1},
        {"0.5 s apart", {0, 0.5}, 2},
        {"0.4 s after a contact that cost nothing", {0, 0.2, 0.6}, 2},
        {"0.36 s apart", {0, 0.36}, 2},
        {"two contacts in one physics step", {0, 0}, 1},
        {"three spread out", {0, 0.5, 1.0}, 3},
    };
    for (const HealthClass& c : classes) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(c.type) + ": " + row.what);
            Bar b(c.type);
            for (double t : row.contacts) {
                // For equal times this runs no frame, so both contacts fall in the same physics
                // step.
                b.advance_to(t);
                b.touch();
            }
            // Hits land 0.3 s after their contact, so 0.6 s leaves time for the last one. Two hits
            // of 12.5 then leave 75 and a fill of 0.75.
            b.advance_to(row.contacts.back() + 0.6);
            EXPECT_FLOAT_EQ(b.bar->suanki_can, 100 - row.hits * c.hit);
            EXPECT_FLOAT_EQ(b.w.obj("can_bari").image()->fill_amount, (100 - row.hits * c.hit) / 100);
            EXPECT_EQ(b.hit_sounds(), row.hits);
        }
    }
}

TEST(HealthTest, AHitLandsThreeTenthsOfASecondAfterItsContact) {
    for (const HealthClass& c : classes) {
        SCOPED_TRACE(c.type);
        Bar b(c.type);
        b.advance_to(0.5);
        b.touch();
        // The hit is due at 0.5 + 0.3 = 0.8, so the checks at 0.78 and 0.82 stand one frame on
        // either side of it.
        b.advance_to(0.78);
        EXPECT_FLOAT_EQ(b.bar->suanki_can, 100);
        EXPECT_EQ(b.hit_sounds(), 0);
        b.advance_to(0.82);
        EXPECT_FLOAT_EQ(b.bar->suanki_can, 100 - c.hit);
        EXPECT_EQ(b.hit_sounds(), 1);
    }
}

TEST(HealthTest, ContactsWithOtherTagsCostNothing) {
    Bar b("can_düsme");
    b.touch("Zemin");
    b.advance_to(1);
    EXPECT_FLOAT_EQ(b.bar->suanki_can, 100);
    // The Ground contact schedules nothing at all; health alone would not show a hit still on its
    // way.
    EXPECT_EQ(b.w.engine->scheduler().pending(), 0u);
}

TEST(HealthTest, TheHitThatEmptiesTheBarStopsTheRunSevenTenthsLater) {
    for (const HealthClass& c : classes) {
        SCOPED_TRACE(c.type);
        Bar b(c.type);
        for (int k = 0; k < c.hits_to_empty; ++k) {
            // Half a second between contacts is beyond the 0.3 s rule, so each one costs a hit.
            b.advance_to(0.5 * k);
            b.touch();
        }
        // The last contact plus the hit's delay: 0.5 × 4 + 0.3 = 2.3 s for the five-hit bar and
        // 0.5 × 7 + 0.3 = 3.8 s for the eight-hit one.
        const double last_hit = 0.5 * (c.hits_to_empty - 1) + 0.3;
        b.advance_to(last_hit - 0.04);
        EXPECT_GT(b.bar->suanki_can, 0) << "one hit short of empty";
        b.advance_to(last_hit + 0.02);
        EXPECT_LE(b.bar->suanki_can, 0);
        EXPECT_FLOAT_EQ(b.w.obj("can_bari").image()->fill_amount, 0);

        // Just short of the 0.7 s delay: the bar is empty, but the run goes on and neither panel
        // nor whistle has come.
        b.advance_to(last_hit + 0.66);
        EXPECT_EQ(b.w.engine->time_scale(), 1);
        EXPECT_FALSE(b.panel_up());
        EXPECT_EQ(b.w.obj("Düdük").audio()->play_count(), 0);

        // Four frames add 0.08 s and carry the time from 0.66 past 0.7.
        b.w.frames(4, dt);
        EXPECT_EQ(b.w.engine->time_scale(), 0);
        EXPECT_TRUE(b.panel_up());
        EXPECT_FALSE(b.w.obj("play").active_self());
        EXPECT_FALSE(b.w.obj("pause").active_self());
        EXPECT_EQ(b.w.obj("Düdük").audio()->play_count(), 1);
    }
}

TEST(HealthTest, ContinueNeedsMoreThanFourteenCoinsAndRestoresPartOfTheBar) {
    struct Row {
        int coins;
        float full;  // 0: the default 100
        bool continues;
    };
    // 14 and 15 coins stand on either side of the price. The last row starts from a bar of 120 to
    // show what a continue gives when full is not 100.
    const Row rows[] = {{14, 0, false}, {15, 0, true}, {40, 0, true}, {15, 120, true}};
    for (const HealthClass& c : classes) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(c.type) + " with " + std::to_string(row.coins) + " coins, full " +
                         std::to_string(row.full));
            const std::string extra =
                row.full ? ", \"can\": " + std::to_string(row.full) + ", \"suanki_can\": " + std::to_string(row.full) : "";
            Bar b(c.type, row.coins, extra);
            const float full = row.full ? row.full : 100;
            EXPECT_EQ(b.w.obj("para_text").text()->text, std::to_string(row.coins));
            EXPECT_FALSE(b.w.obj("devam_et").button()->interactable) << "health is full";

            // Rounded up, because a part of a hit still needs a whole one: 120 / 12.5 = 9.6 takes
            // 10 hits, and 120 / 20 takes 6.
            const int hits = static_cast<int>(std::ceil(full / c.hit));
            for (int k = 0; k < hits; ++k) {
                b.advance_to(0.5 * k);
                b.touch();
            }
            b.advance_to(0.5 * (hits - 1) + 0.3 + 0.02);
            // Checked one frame after the emptying hit and before the panel opens: the button
            // already follows health and balance.
            EXPECT_EQ(b.w.obj("devam_et").button()->interactable, row.continues) << "while dying";
            // The stop comes 0.3 + 0.7 = 1.0 s after the last contact, so 1.1 is just past it.
            b.advance_to(0.5 * (hits - 1) + 1.1);
            ASSERT_TRUE(b.panel_up());

            b.press_continue();
            b.w.frames(1, dt);
            if (!row.continues) {
                EXPECT_TRUE(b.panel_up());
                EXPECT_EQ(b.w.engine->time_scale(), 0);
                EXPECT_EQ(b.w.prefs.get_int("Para"), row.coins);
                EXPECT_LE(b.bar->suanki_can, 0);
                continue;
            }
            EXPECT_FALSE(b.panel_up());
            EXPECT_EQ(b.w.engine->time_scale(), 1);
            EXPECT_FLOAT_EQ(b.bar->suanki_can, c.restored);
            // The restored health is a fixed amount, not a share of the full bar: 60 fills 0.6 of
            // 100 but only 0.5 of 120.
            EXPECT_FLOAT_EQ(b.w.obj("can_bari").image()->fill_amount, c.restored / full);
            EXPECT_EQ(b.w.prefs.get_int("Para"), row.coins - 15);
            EXPECT_EQ(b.bar->para_miktar, row.coins - 15);
            EXPECT_EQ(b.w.obj("para_text").text()->text, std::to_string(row.coins - 15));
            EXPECT_TRUE(b.w.obj("play").active_self());
            EXPECT_TRUE(b.w.obj("pause").active_self());
            EXPECT_FALSE(b.w.obj("devam_et").button()->interactable) << "health is back above 0";
        }
    }
}

TEST(HealthTest, ContinueTakesItsCoinsFromTheStoredBalanceNotFromTheCopy) {
    Bar b("can_düsme", 20);
    // The bar copied 20 at its start. Paying from that copy would store 5, whereas the stored 50
    // less 15 gives 35.
    b.w.prefs.set_int("Para", 50);  // another component paid in after the start
    for (int k = 0; k < 5; ++k) {
        b.advance_to(0.5 * k);
        b.touch();
    }
    // The fifth hit lands at 2.3 s and the run stops at 3.0 s, where advance_to ends early because
    // time no longer moves.
    b.advance_to(3.5);
    b.press_continue();
    EXPECT_EQ(b.w.prefs.get_int("Para"), 35);
    EXPECT_EQ(b.w.obj("para_text").text()->text, "35");
}

TEST(HealthTest, EveryHitAtOrBelowZeroSchedulesItsOwnStopUntilAContinueCancelsThem) {
    for (const HealthClass& c : classes) {
        SCOPED_TRACE(c.type);
        // Enough for two continues: one is bought here, and the 15 coins left keep the button on
        // at the second stop.
        Bar b(c.type, 15 + 15);
        // One hit more than empties the bar, inside the last one's 0.7 s: two stops pending.
        for (int k = 0; k <= c.hits_to_empty; ++k) {
            b.advance_to(0.5 * k);
            b.touch();
        }
        // For the five-hit bar this is 3.0 s. The sixth contact at 2.5 s lands at 2.8 s and
        // schedules its own stop for 3.5 s, which is still pending when the first one freezes the
        // run.
        const double first_stop = 0.5 * (c.hits_to_empty - 1) + 0.3 + 0.7;
        b.advance_to(first_stop + 0.02);
        ASSERT_EQ(b.w.engine->time_scale(), 0);
        // Health is not held at 0: six hits of 20 leave -20, and nine of 12.5 leave -12.5.
        EXPECT_FLOAT_EQ(b.bar->suanki_can, 100 - c.hit * static_cast<float>(c.hits_to_empty + 1));

        b.press_continue();
        ASSERT_EQ(b.w.engine->time_scale(), 1);
        // The second stop was due 0.5 s after the first: the continue bought must outlive it.
        b.w.seconds(2, dt);
        EXPECT_EQ(b.w.engine->time_scale(), 1);
        EXPECT_FALSE(b.panel_up());
        EXPECT_FLOAT_EQ(b.bar->suanki_can, c.restored);
        EXPECT_EQ(b.w.prefs.get_int("Para"), 15);

        // Hits after the continue still empty the bar and stop the run again, once.
        const double t = b.now();
        // Three hits for either bar, since 60 / 20 and 37.5 / 12.5 are both 3.
        const int more = static_cast<int>(std::ceil(c.restored / c.hit));
        for (int k = 0; k < more; ++k) {
            b.advance_to(t + 0.5 * k);
            b.touch();
        }
        b.advance_to(t + 0.5 * (more - 1) + 0.3 + 0.7 + 0.02);
        EXPECT_EQ(b.w.engine->time_scale(), 0);
        EXPECT_TRUE(b.panel_up());
        EXPECT_TRUE(b.w.obj("devam_et").button()->interactable) << "15 coins left buy one more";
    }
}

TEST(HealthTest, HitsAndTheirStopsStandStillWhileTimeIsStopped) {
    Bar b("can_düsme");
    b.touch();
    b.w.engine->set_time_scale(0);
    // Two seconds of frames at scale 0 do not bring the pending hit any closer. Once time runs
    // again it needs its full 0.3 s, which the 0.32 s below covers.
    b.w.seconds(2, dt);
    EXPECT_FLOAT_EQ(b.bar->suanki_can, 100);
    b.w.engine->set_time_scale(1);
    b.w.seconds(0.32, dt);
    EXPECT_FLOAT_EQ(b.bar->suanki_can, 80);
}

// ---- reklam_can ------------------------------------------------------------------------------------

TEST(HealthTest, AdvertBarLosesHealthAtOnceAndShowsTheTestAdvertFromEmptyOn) {
    // The expectations are the same on both passes: the saved ads value of 0 does not keep this
    // bar from loading or showing its advert.
    for (bool ad_free : {false, true}) {
        SCOPED_TRACE(ad_free ? "ad-free" : "adverts on");
        pb_test::TestWorld w;
        pb_level_test::RecordingAds ads;
        // Makes the recorder stamp each show with game time, so it can be compared with the moment
        // of the contact.
        ads.shared->clock = [&] { return w.engine->game_time(); };
        w.engine->set_services({&ads, nullptr, nullptr, nullptr});
        if (ad_free) w.prefs.set_int("ads", 0);
        w.load_json(R"({"objects": [
          {"name": "Runner", "tag": "Player", "components": [{"type": "reklam_can", "fields": {"can_bari": "can_bari"}}]},
          {"name": "Engel", "tag": "engel"}, {"name": "Zemin", "tag": "Ground"},
          {"name": "can_bari", "ui": {}, "image": {}}]})");
        w.frames(1, dt);
        auto& bar = *w.obj("Runner").behaviour<reklam_can>();
        ASSERT_EQ(ads.interstitials.size(), 1u);
        EXPECT_EQ(ads.interstitials[0]->unit, pb_settings::test_interstitial_unit);
        // A list with one element of 0, not an empty list: the advert was loaded once, with no
        // extras on the request.
        EXPECT_EQ(ads.interstitials[0]->load_extras, std::vector<std::size_t>{0});

        bar.on_collision_begin(w.obj("Zemin"));
        EXPECT_FLOAT_EQ(bar.suanki_can, 100);
        for (int k = 1; k <= 4; ++k) {
            bar.on_collision_begin(w.obj("Engel"));
            // Contacts here follow each other with no frame between them, and each costs 20 on the
            // spot: this bar has neither the delay nor the 0.3 s rule.
            EXPECT_FLOAT_EQ(bar.suanki_can, 100 - 20 * k);
            EXPECT_FLOAT_EQ(w.obj("can_bari").image()->fill_amount, (100 - 20 * k) / 100.0f);
        }
        // With 20 health left, a whole second passes without an advert, so lost health alone does
        // not bring one.
        w.seconds(1, dt);
        EXPECT_EQ(ads.shows(), 0u);

        const double fifth = w.engine->game_time();
        bar.on_collision_begin(w.obj("Engel"));
        EXPECT_FLOAT_EQ(bar.suanki_can, 0);
        // 0.46 s is still too early and 0.06 s more is enough, which puts the show about half a
        // second after the emptying contact.
        w.seconds(0.46, dt);
        EXPECT_EQ(ads.shows(), 0u);
        w.seconds(0.06, dt);
        ASSERT_EQ(ads.shows(), 1u);
        EXPECT_NEAR(ads.interstitials[0]->shown_at[0] - fifth, 0.49, dt);
        EXPECT_EQ(w.engine->time_scale(), 1) << "the advert bar never stops the run";

        // A contact on an empty bar takes health below 0 and brings a second show of the advert,
        // while the image's fill stays at 0.
        bar.on_collision_begin(w.obj("Engel"));
        EXPECT_FLOAT_EQ(bar.suanki_can, -20);
        EXPECT_FLOAT_EQ(w.obj("can_bari").image()->fill_amount, 0);
        w.seconds(0.52, dt);
        EXPECT_EQ(ads.shows(), 2u);
    }
}

}  // namespace
