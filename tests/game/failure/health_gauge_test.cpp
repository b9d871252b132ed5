// The health bar reads at a glance: its colour follows its fill from green to red, and its label
// gives what is left out of a hundred; in a shipped level a hit shows on both.
#include <gtest/gtest.h>

#include <string>

#include "engine/shown_text.h"
#include "game/failure/health_bar.h"
#include "game/failure/health_gauge.h"
#include "support/test_support.h"

namespace {

constexpr float dt = 0.02f;

TEST(HealthGauge, TheFillSetsTheColourAndTheNumber) {
    pb_test::TestWorld w;
    w.load_json(R"({"objects": [
      {"name": "Gauge", "components": [{"type": "can_gostergesi", "fields": {"bar": "Bar", "yazi": "Label"}}]},
      {"name": "Bar", "ui": {}, "image": {"color": "#000000"}},
      {"name": "Label", "ui": {}, "text": {"text": "Can"}}
    ]})");
    struct Case {
        float fill;
        const char* label;
        pb::Color colour;
    };
    const pb::Color green = pb_game::health_colour(1), amber = pb_game::health_colour(0.5f), red = pb_game::health_colour(0);
    EXPECT_GT(green.g, green.r + 0.2f);
    EXPECT_GT(red.r, red.g + 0.4f);
    EXPECT_GT(amber.r, amber.b + 0.5f);
    EXPECT_GT(amber.r, green.r);
    const Case cases[] = {
        {1.0f, "Can 100", green},
        {0.875f, "Can 88", pb_game::health_colour(0.875f)},  // the 12.5 hits of can_düsme2
        {0.8f, "Can 80", pb_game::health_colour(0.8f)},
        {0.5f, "Can 50", amber},
        {0.004f, "Can 1", pb_game::health_colour(0.004f)},  // a sliver left is not shown as none
        {0.0f, "Can 0", red},
        {-0.2f, "Can 0", red},
    };
    pb::Color before = green;
    for (const Case& c : cases) {
        w.obj("Bar").image()->fill_amount = c.fill;
        w.frames(1, dt);
        const pb::Color got = w.obj("Bar").image()->color;
        EXPECT_NEAR(got.r, c.colour.r, 1e-4f) << c.fill;
        EXPECT_NEAR(got.g, c.colour.g, 1e-4f) << c.fill;
        EXPECT_LE(got.g, before.g + 1e-4f) << c.fill << ": greener as the bar empties";
        before = got;
        EXPECT_EQ(pb_engine::shown_text(nullptr, w.obj("Label").text()->text), c.label);
    }
}

TEST(HealthGauge, AHitInAShippedLevelTurnsTheBarAndItsNumber) {
    pb_test::TestWorld w;
    std::string error;
    ASSERT_TRUE(w.engine->load_now(3, &error)) << error;
    w.frames(2, dt);
    pb::GameObject& bar = w.obj("can_bari");
    EXPECT_EQ(pb_engine::shown_text(nullptr, w.obj("CanEtiket").text()->text), "Can 100");
    const pb::Color full = bar.image()->color;
    pb_game::can_sistemi* health = w.obj("Runner").behaviour<pb_game::can_sistemi>();
    ASSERT_NE(health, nullptr);
    pb::GameObject* hazard = nullptr;
    for (const auto& o : w.engine->objects())
        if (o->tag() == "engel" && !hazard) hazard = o.get();
    ASSERT_NE(hazard, nullptr);
    for (int hit = 0; hit < 3; ++hit) {  // three hits of 20, each more than 0.3 s after the last
        health->on_collision_begin(*hazard);
        w.seconds(0.4, dt);
    }
    EXPECT_EQ(pb_engine::shown_text(nullptr, w.obj("CanEtiket").text()->text), "Can 40");
    EXPECT_GT(bar.image()->color.r, full.r + 0.3f);
}

}  // namespace
