// The runner.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "game/run/cameras.h"
#include "game/run/hareket_kure.h"
#include "support/test_support.h"

namespace {

constexpr float dt = 0.02f;  // one physics step per frame

struct RunnerTest : ::testing::Test {
    pb_test::TestWorld w;
    hareket_küre* runner = nullptr;
    pb::GameObject* body = nullptr;

    void SetUp() override {
        w.load_json(R"({"objects": [
            {"name": "Ground", "tag": "Ground", "position": [0, -0.5, 0], "collider": {"size": [20, 1, 200]}},
            {"name": "Crate", "tag": "Untagged", "position": [0, -0.5, -40], "collider": {"size": [20, 1, 10]}},
            {"name": "Runner", "tag": "Player", "position": [0, 0.5, 0],
             "collider": {"shape": "sphere", "size": 1}, "body": {"mass": 0.5},
             "components": [{"type": "hareket_küre", "fields": {
                "jumpforce": 100, "harekethizi_2": 150, "hareket_hiz": 9, "top_2": "Ball"}}]},
            {"name": "Ball", "tag": "Player", "position": [0, 0.5, 50]},
            {"name": "Zone", "tag": "sut"},
            {"name": "OtherZone", "tag": "engel"}]})");
        body = &w.obj("Runner");
        runner = body->behaviour<hareket_küre>();
        w.frames(10, dt);  // settled on the ground
    }
    pb::Rigidbody& rb() { return *body->rigidbody(); }
};

TEST_F(RunnerTest, StartTakesTheBodyAndSwitchesTheShotBallOff) {
    EXPECT_EQ(runner->rb, body->rigidbody());
    EXPECT_FALSE(w.obj("Ball").active_self());
}

TEST_F(RunnerTest, NoSteeringForceBeforeAnyButton) {
    w.frames(30, dt);
    EXPECT_NEAR(rb().velocity().z, 0, 1e-3);
}

TEST_F(RunnerTest, SteeringPushesBySpeedTimesCommandTimesFrameTime) {
    for (const float sign : {1.0f, -1.0f}) {
        rb().set_velocity({0, 0, 0});
        if (sign > 0) runner->sag();
        else runner->sol();
        w.frames(1, dt);  // the update adds the force; the next step integrates it
        const float before = rb().velocity().z;
        w.frames(1, dt);
        // Rolling on the ground takes part of the push into spin, so allow for it.
        EXPECT_NEAR(rb().velocity().z - before, sign * 9 * dt / 0.5f * 0.02f, 0.3f * 9 * dt / 0.5f * 0.02f);
        runner->dur();
    }
}

TEST_F(RunnerTest, TheSpeedCapCountsEveryAxisAndIsInclusive) {
    auto& rb_ = rb();
    rb_.use_gravity = false;
    body->transform().set_position({0, 5, 0});  // in the air: nothing but the push changes speed
    w.frames(1, dt);
    runner->sag();
    struct Case {
        pb::Vec3 velocity;
        bool pushed;
    };
    for (Case c : {Case{{0, 0, 9}, true}, Case{{0, 0, 9.01f}, false}, Case{{0, -9.5f, 0}, false}}) {
        rb_.set_velocity(c.velocity);
        runner->on_update();  // this frame's push, decided on the speed now
        const float pending = rb_.pending_force().z;
        EXPECT_EQ(pending > 0, c.pushed) << c.velocity.z << " " << c.velocity.y;
        rb_.add_force({0, 0, -pending});
    }
}

TEST_F(RunnerTest, WithTheAxisAtRestTheCrossVelocityIsZeroAfterEveryFrame) {
    rb().set_velocity({4, 0, 0});
    w.frames(1, dt);
    EXPECT_EQ(rb().velocity().x, 0.0f);
    w.engine->set_axis("Vertical", 1);
    w.frames(1, dt);
    EXPECT_FLOAT_EQ(rb().velocity().x, 150.0f / 60.0f);  // the factor at a 60 Hz display's frame time
    w.engine->set_axis("Vertical", 0);
    w.frames(1, dt);
    EXPECT_EQ(rb().velocity().x, 0.0f);
}

TEST_F(RunnerTest, TwoJumpPressesBeforeLandingGiveOneJump) {
    runner->zipla();
    runner->zipla();
    EXPECT_FLOAT_EQ(rb().pending_force().y, 100);
    EXPECT_TRUE(runner->isjump);
}

TEST_F(RunnerTest, HoldingSpaceJumpsAgainRightAfterTouchingGround) {
    w.engine->key(pb::Key::space, true);
    w.frames(1, dt);
    ASSERT_TRUE(runner->isjump);
    // The landing clears the jump in the physics step and the same frame's update jumps again, so
    // the runner is never seen grounded while Space is held.
    int jumps = 1;
    bool falling = false;
    for (int i = 0; i < 200; ++i) {
        w.frames(1, dt);
        EXPECT_TRUE(runner->isjump) << "frame " << i;
        const float vy = rb().velocity().y;
        if (vy < -1) falling = true;
        if (falling && vy > 1) {
            ++jumps;
            falling = false;
        }
    }
    EXPECT_GE(jumps, 3);
    w.engine->key(pb::Key::space, false);
    w.frames(100, dt);
    EXPECT_FALSE(runner->isjump);
}

TEST_F(RunnerTest, LandingOnSomethingNotTaggedGroundKeepsTheJump) {
    runner->isjump = true;
    runner->on_collision_begin(w.obj("Crate"));
    EXPECT_TRUE(runner->isjump);
    runner->zipla();
    EXPECT_EQ(rb().pending_force().y, 0.0f);
    runner->on_collision_begin(w.obj("Ground"));
    EXPECT_FALSE(runner->isjump);
}

TEST_F(RunnerTest, ShootPushesForwardInTheAirAndWhileSteeringBack) {
    runner->isjump = true;
    runner->sol();
    runner->shoot();
    EXPECT_FLOAT_EQ(rb().pending_force().z, 200);
}

TEST_F(RunnerTest, OnlyTheShotZoneEndsTheRunPart) {
    runner->on_trigger_enter(w.obj("OtherZone"));
    EXPECT_TRUE(body->active_self());
    EXPECT_FALSE(w.obj("Ball").active_self());
    runner->on_trigger_enter(w.obj("Zone"));
    EXPECT_FALSE(body->active_self());
    EXPECT_TRUE(w.obj("Ball").active_self());
    const pb::Vec3 where = body->transform().position();
    w.frames(20, dt);
    EXPECT_EQ(body->transform().position(), where);  // none of its steps run any more
}

TEST_F(RunnerTest, AtTimeScaleZeroNothingSteersAndTheCrossVelocityIsCleared) {
    runner->sag();
    w.engine->set_axis("Vertical", 1);
    w.engine->set_time_scale(0);
    w.frames(1, dt);
    EXPECT_EQ(rb().pending_force().z, 0.0f);
    EXPECT_EQ(rb().velocity().x, 0.0f);
}

// The cross-course speed a player sees does not depend on the display: the runner crosses the course
// at its 60 Hz speed whatever the frame time, and stands still across while the run is frozen.
TEST(RunnerRefreshRate, CrossesTheCourseAtTheSameSpeedAtEveryFrameRate) {
    const char* scene = R"({"objects": [
        {"name": "Ground", "tag": "Ground", "position": [0, -0.5, 0], "collider": {"size": [200, 1, 200]}},
        {"name": "Runner", "tag": "Player", "position": [0, 0.5, 0],
         "collider": {"shape": "sphere", "size": 1}, "body": {"mass": 0.5},
         "components": [{"type": "hareket_küre", "fields": {"harekethizi_2": 150, "hareket_hiz": 9}}]}]})";
    const double at_60 = 150.0 / 60.0;  // units per second
    for (const int hz : {30, 50, 60, 120, 144, 240}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        const float frame = 1.0f / static_cast<float>(hz);
        pb_test::TestWorld w;
        w.load_json(scene);
        w.seconds(0.5, frame);  // settled on the ground
        pb::GameObject& body = w.obj("Runner");
        w.engine->set_axis("Vertical", -1);
        const float x0 = body.transform().position().x;
        const double t0 = w.engine->game_time();
        w.seconds(2, frame);
        const double speed = (x0 - body.transform().position().x) / (w.engine->game_time() - t0);
        EXPECT_NEAR(speed, at_60, 0.03 * at_60);
    }
}

}  // namespace
