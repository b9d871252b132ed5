// The steady spin and the effect showcase.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

// Checks two decorations in small worlds built from JSON, stepped by frames of 0.02 s. The spin
// test compares the final rotation with one worked out from rate and time, then stops time and
// expects no change at all. The showcase tests share a fixture with three effects and one
// EffectManager; they press arrow keys for a frame and compare which effects are visible, how
// often each was played and which still play.
constexpr float dt = 0.02f;

TEST(ConstantRotationTest, SpinsAboutItsOwnUpAxisAtItsRateAndStandsStillWhileTimeStands) {
    struct Case {
        const char* fields;
        float rate;
    };
    // Empty fields test the default rate of 10 degrees a second; the negative rate tests the other
    // direction.
    for (const Case c : {Case{"{}", 10}, Case{R"({"rotationSpeed": 45})", 45}, Case{R"({"rotationSpeed": -30})", -30}}) {
        pb_test::TestWorld w;
        // Tilted about x first: its own up axis is not the world's.
        w.load_json(R"({"objects": [{"name": "Cup", "rotation": [30, 0, 0],
            "components": [{"type": "ConstantRotation", "fields": )" + std::string(c.fields) + "}]}]}");
        pb::GameObject& cup = w.obj("Cup");
        const pb::Quat start = cup.transform().local_rotation();
        w.frames(50, dt);
        // Multiplying on the right turns about the object's own axis; on the left it would be the
        // world's. Fifty frames of 0.02 s are one second, so a rate of 45 gives 45 degrees.
        const pb::Quat expected = start * pb::Quat::axis_angle({0, 1, 0}, c.rate * 50 * dt);
        const pb::Quat got = cup.transform().local_rotation();
        // The same rotation, up to the sign of the quaternion.
        EXPECT_NEAR(std::abs(got.x * expected.x + got.y * expected.y + got.z * expected.z + got.w * expected.w), 1, 1e-5)
            << c.fields;
        // The dot product of two unit quaternions is the cosine of half the angle between them,
        // which is why the degrees are divided by 360 and not 180. For 45 degrees the value is cos
        // 22.5, about 0.924.
        EXPECT_NEAR(std::abs(got.x * start.x + got.y * start.y + got.z * start.z + got.w * start.w),
                    std::cos(c.rate * 50 * dt * 3.14159265f / 360), 1e-5)
            << c.fields << ": turned by rate x time";

        w.engine->set_time_scale(0);
        w.frames(20, dt);
        const pb::Quat frozen = cup.transform().local_rotation();
        // Exact comparison is meant: with time stopped not even a rounding step may creep in.
        EXPECT_EQ(frozen.x, got.x);
        EXPECT_EQ(frozen.y, got.y);
        EXPECT_EQ(frozen.z, got.z);
        EXPECT_EQ(frozen.w, got.w);
    }
}

struct EffectsTest : ::testing::Test {
    pb_test::TestWorld w;
    std::vector<pb::GameObject*> fx;

    void SetUp() override {
        // None of the effects plays by itself, so every play counted later was started by the
        // manager. The one frame after loading lets the manager start before a test looks.
        w.load_json(R"({"objects": [
            {"name": "Fx0", "effect": {"play_on_start": false}},
            {"name": "Fx1", "effect": {"play_on_start": false}},
            {"name": "Fx2", "effect": {"play_on_start": false}},
            {"name": "Showcase", "components": [{"type": "EffectManager", "fields": {"effects": ["Fx0", "Fx1", "Fx2"]}}]}]})");
        fx = {&w.obj("Fx0"), &w.obj("Fx1"), &w.obj("Fx2")};
        w.frames(1, dt);
    }
    // Presses the keys together, in one frame.
    void keys(std::vector<pb::Key> down) {
        for (pb::Key k : down) w.engine->key(k, true);
        w.frames(1, dt);
        // The keys go up after the frame, so the next call is a new press even for the same key,
        // with no idle frame between.
        for (pb::Key k : down) w.engine->key(k, false);
    }
    std::vector<bool> shown() const {
        std::vector<bool> v;
        for (auto* o : fx) v.push_back(o->active_self());
        return v;
    }
    std::vector<int> plays() const {
        std::vector<int> v;
        for (auto* o : fx) v.push_back(o->effect()->play_count());
        return v;
    }
    std::vector<bool> playing() const {
        std::vector<bool> v;
        for (auto* o : fx) v.push_back(o->effect()->playing());
        return v;
    }
};

// The first effect is made visible but its play count stays 0; it is first played when the player
// steps back to it.
TEST_F(EffectsTest, StartShowsTheFirstEffectWithoutStartingIt) {
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(plays(), (std::vector<int>{0, 0, 0}));
}

TEST_F(EffectsTest, TheArrowKeysStepThroughTheListWithoutWrapping) {
    struct Step {
        std::vector<pb::Key> keys;
        std::vector<bool> shown;
        std::vector<int> plays;
    };
    const pb::Key L = pb::Key::left, R = pb::Key::right;
    // Each step builds on the one before and the play counts add up. A key at either end changes
    // nothing, not even a replay of the effect on show.
    const Step steps[] = {
        {{L}, {true, false, false}, {0, 0, 0}},  // at the first entry: nothing
        {{R}, {false, true, false}, {0, 1, 0}},
        {{R}, {false, false, true}, {0, 1, 1}},
        {{R}, {false, false, true}, {0, 1, 1}},  // at the last entry: nothing, no wrap to the first
        {{L}, {false, true, false}, {0, 2, 1}},
        {{L}, {true, false, false}, {1, 2, 1}},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        keys(steps[i].keys);
        EXPECT_EQ(shown(), steps[i].shown) << "step " << i;
        EXPECT_EQ(plays(), steps[i].plays) << "step " << i;
    }
    EXPECT_EQ(playing(), (std::vector<bool>{true, false, false})) << "the ones stepped away from were stopped";
}

TEST_F(EffectsTest, LeftAndRightTogetherStepBackThenForwardAndReplayTheSameEffect) {
    // Starts from the middle entry, so that both directions have somewhere to go.
    keys({pb::Key::right});
    ASSERT_EQ(plays(), (std::vector<int>{0, 1, 0}));
    keys({pb::Key::left, pb::Key::right});
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    // Left is handled first: it goes back to Fx0, which plays for the first time, then right
    // returns to Fx1, which plays for the second. Fx0 ends up hidden and stopped within the same
    // frame.
    EXPECT_EQ(plays(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(playing(), (std::vector<bool>{false, true, false}));
}

}  // namespace
