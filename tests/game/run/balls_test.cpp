// The shot ball, the crossing ball and the launcher balls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/run/balls.h"
#include "support/test_support.h"

namespace {

constexpr float dt = 0.02f;  // one physics step per frame

void expect_near(pb::Vec3 actual, pb::Vec3 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// ---- gol_vurusu ------------------------------------------------------------------------------------

// The shot ball, turned as given, with its sound and a shot button bound to goal().
pb::GameObject& load_shot_ball(pb_test::TestWorld& w, pb::Vec3 rotation) {
    std::string r = "[";  // built step by step: GCC 12 warns wrongly on "[" + std::string
    r += std::to_string(rotation.x);
    r += ", ";
    r += std::to_string(rotation.y);
    r += ", ";
    r += std::to_string(rotation.z);
    r += "]";
    w.load_json(R"({"objects": [
        {"name": "Ball", "tag": "Player", "position": [0, 5, 0], "rotation": )" + r + R"(,
         "collider": {"shape": "sphere", "size": 0.7}, "body": {"mass": 0.5, "gravity": false},
         "audio": {"clip": "kick"},
         "components": [{"type": "gol_vurusu"}]},
        {"name": "ShotButton", "ui": {}, "button": {"on_click": ["Ball.gol_vurusu.goal"]}}]})");
    w.frames(1, dt);  // started
    return w.obj("Ball");
}

void click(pb_test::TestWorld& w, const std::string& button) {
    ASSERT_TRUE(w.engine->press(w.obj(button)));
    ASSERT_TRUE(w.engine->release(w.obj(button)));
}

TEST(ShotBallTest, EachPressKicksOnceAlongWorldZWhateverTheOrientation) {
    for (const pb::Vec3 rotation : {pb::Vec3{0, 0, 0}, pb::Vec3{0, 90, 0}, pb::Vec3{35, -60, 20}}) {
        pb_test::TestWorld w;
        pb::GameObject& ball = load_shot_ball(w, rotation);
        for (int presses = 1; presses <= 2; ++presses) {
            click(w, "ShotButton");
            expect_near(ball.rigidbody()->pending_force(), {0, 0, 650.0f * presses}, 1e-3f, "pending after presses");
            EXPECT_EQ(ball.audio()->play_count(), presses);
        }
        w.frames(1, dt);  // the step integrates both kicks with the mass
        expect_near(ball.rigidbody()->velocity(), {0, 0, 1300 * dt / 0.5f}, 0.01f, "after the step");
    }
}

TEST(ShotBallTest, HoldingBKicksAndRestartsTheSoundInEveryFrame) {
    pb_test::TestWorld w;
    pb::GameObject& ball = load_shot_ball(w, {0, 0, 0});
    EXPECT_EQ(ball.audio()->play_count(), 0);
    w.engine->key(pb::Key::b, true);
    for (int frame = 1; frame <= 3; ++frame) {
        w.frames(1, dt);
        // The frame's update adds the kick after the frame's physics step, so it is still pending.
        expect_near(ball.rigidbody()->pending_force(), {0, 0, 500}, 1e-3f, "held frame");
        EXPECT_EQ(ball.audio()->play_count(), frame);
    }
    w.engine->key(pb::Key::b, false);
    w.frames(1, dt);
    expect_near(ball.rigidbody()->pending_force(), {0, 0, 0}, 1e-6f, "released");
    EXPECT_EQ(ball.audio()->play_count(), 3);
}

// ---- top -------------------------------------------------------------------------------------------

struct CrossingBallTest : ::testing::Test {
    pb_test::TestWorld w;
    pb::GameObject* ball = nullptr;

    void load(const std::string& volume_tag) { load(w, volume_tag); }
    void load(pb_test::TestWorld& world, const std::string& volume_tag) {
        world.load_json(R"({"objects": [
            {"name": "Ball", "position": [0, 0, 0],
             "collider": {"shape": "sphere", "size": 0.5}, "body": {"mass": 2, "gravity": false},
             "components": [{"type": "top", "fields": {"atıs_hiz": 40}}]},
            {"name": "Volume", "tag": ")" + volume_tag + R"(", "position": [0, 0, 3],
             "collider": {"size": [4, 4, 0.5], "trigger": true}}]})");
        ball = &world.obj("Ball");
    }
};

TEST_F(CrossingBallTest, PushIsSpeedTimesFrameTimeAlongWorldXAndZeroWhileTimeStands) {
    load("Untagged");
    w.frames(1, dt);  // the start's push went into this frame's step; the update's waits
    expect_near(ball->rigidbody()->velocity(), {40 * dt * dt / 2, 0, 0}, 1e-6f, "the start's push");
    expect_near(ball->rigidbody()->pending_force(), {40 * dt, 0, 0}, 1e-5f, "first frame");
    w.frames(1, dt);
    expect_near(ball->rigidbody()->pending_force(), {40 * dt, 0, 0}, 1e-5f, "later frame");

    w.engine->set_time_scale(0);
    const pb::Vec3 velocity = ball->rigidbody()->velocity();
    w.frames(5, dt);
    expect_near(ball->rigidbody()->pending_force(), {40 * dt, 0, 0}, 1e-5f, "nothing added while frozen");
    expect_near(ball->rigidbody()->velocity(), velocity, 1e-6f, "frozen");
}

TEST_F(CrossingBallTest, AnEngelVolumePutsItBackAtItsWorldPointKeepingItsVelocity) {
    const pb::Vec3 reset{6.79f, -8.7907f, 30.48f};
    struct Case {
        const char* tag;
        bool resets;
    };
    for (const Case c : {Case{"engel", true}, Case{"Zemin", false}, Case{"Player", false}}) {
        pb_test::TestWorld fresh;
        load(fresh, c.tag);
        ball->rigidbody()->set_velocity({0, 0, 6});
        bool reset_seen = false;
        float z_speed_at_reset = 0;
        for (int i = 0; i < 60 && !reset_seen; ++i) {
            fresh.frames(1, dt);
            const pb::Vec3 p = ball->transform().position();
            if (p.y < -5) {
                reset_seen = true;
                // Put back after the step in which it entered; no step has moved it since.
                expect_near(p, reset, 1e-4f, c.tag);
                z_speed_at_reset = ball->rigidbody()->velocity().z;
            }
        }
        EXPECT_EQ(reset_seen, c.resets) << c.tag;
        if (c.resets) {
            EXPECT_NEAR(z_speed_at_reset, 6, 1e-4) << "the reset leaves the velocity alone";
            // Pushed once more at the reset, on top of the frame's own push.
            EXPECT_GT(ball->rigidbody()->pending_force().x, 40 * dt * 1.5f);
        } else {
            EXPECT_GT(ball->transform().position().z, 3) << c.tag << ": it crossed the volume";
        }
    }
}

// ---- launchers -------------------------------------------------------------------------------------

struct LauncherCase {
    const char* type;
    pb::Vec3 reset;  // local
};

// The eight launchers and their reset points, written out independently of the code.
const LauncherCase launcher_cases[] = {
    {"top_fırlatma", {4.09218f, -7.535168f, 23.24f}},
    {"top_firlatma_2", {4.09218f, -7.535168f, 33}},
    {"topatis_4", {4.093418f, -7.535168f, 34.35467f}},
    {"top_firlatma3", {4.093418f, -7.535168f, 46.29466f}},
    {"top_firlatma_4", {4.99f, -7.23f, 52.66f}},
    {"top_firlatma_5", {4.99f, -8.35f, 72.6f}},
    {"top_firlatma6", {4.99f, -8.35f, 104.73f}},
    {"top_firlatma_lvl3", {0.789f, 0.712f, -0.076f}},
};

// A ball under a turned parent, rolling along world z at 2 and dropping onto ground of the tag.
std::string launcher_scene(const std::string& type, const std::string& ground_tag) {
    return R"({"objects": [
        {"name": "Ground", "tag": ")" + ground_tag + R"(", "position": [0, -0.5, 0],
         "collider": {"size": [6, 1, 6], "friction": 0}},
        {"name": "Rig", "position": [10, 20, -5], "rotation": [0, 90, 0], "children": [
            {"name": "Ball", "position": [-5, -19.4, -10],
             "collider": {"shape": "sphere", "size": 1, "friction": 0},
             "body": {"mass": 1, "velocity": [0, 0, 2]},
             "components": [{"type": ")" + type + R"("}]}]}]})";
}

TEST(LauncherTest, ZeminGroundPutsEachLauncherBackAtItsPointRelativeToItsParent) {
    for (const LauncherCase& c : launcher_cases) {
        pb_test::TestWorld w;
        w.load_json(launcher_scene(c.type, "Zemin"));
        pb::GameObject& ball = w.obj("Ball");
        pb::GameObject& rig = w.obj("Rig");
        expect_near(ball.transform().position(), {0, 0.6f, 0}, 1e-4f, "start above the ground");
        bool reset_seen = false;
        float z_speed_before = 0;
        for (int i = 0; i < 100 && !reset_seen; ++i) {
            z_speed_before = ball.rigidbody()->velocity().z;
            w.frames(1, dt);
            reset_seen = ball.transform().local_position() == c.reset;
        }
        ASSERT_TRUE(reset_seen) << c.type;
        const pb::Vec3 world_expected = rig.transform().position() + rig.transform().rotation().rotate(c.reset);
        expect_near(ball.transform().position(), world_expected, 1e-3f, c.type);
        // The point is local: under this parent it is far from the same numbers in world axes.
        EXPECT_GT((ball.transform().position() - c.reset).length(), 5) << c.type;
        EXPECT_NEAR(ball.rigidbody()->velocity().z, z_speed_before, 0.05) << c.type << ": velocity kept";
    }
}

TEST(LauncherTest, GroundOfAnyOtherTagChangesNothing) {
    for (const char* tag : {"Ground", "engel", "Untagged"}) {
        pb_test::TestWorld w;
        w.load_json(launcher_scene("top_fırlatma", tag));
        pb::GameObject& ball = w.obj("Ball");
        w.frames(60, dt);
        // Landed and rolled on along world z at its own speed.
        EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f) << tag;
        EXPECT_GT(ball.transform().position().z, 1.5f) << tag;
        EXPECT_LT(ball.transform().position().z, 3.0f) << tag;
    }
}

}  // namespace
