// The follow camera and the shot zone.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "game/run/cameras.h"
#include "game/run/hareket_kure.h"
#include "support/test_support.h"

namespace {

// Checks a follow camera and a shot zone on one small scene that the fixture loads anew for each
// test. The camera test moves the runner and steps frames, since the camera only reacts during
// physics steps. The zone test runs one frame and then calls the trigger handler directly, as the
// scene has no colliders that could fire it.
constexpr float dt = 0.02f;  // one physics step per frame

struct CameraTest : ::testing::Test {
    pb_test::TestWorld w;
    void SetUp() override {
        w.load_json(R"({"objects": [
            {"name": "Runner", "tag": "Player", "position": [0, 0.5, 0]},
            {"name": "Follow", "position": [0, 3, -10], "rotation": [15, 0, 0], "camera": {},
             "components": [{"type": "kamera_hareket", "fields": {"player": "Runner"}}]},
            {"name": "ShotCam", "camera": {"depth": 1}},
            {"name": "Play", "active": false}, {"name": "Pause"},
            {"name": "Zone", "tag": "sut", "components": [{"type": "sut", "fields": {
                "cam": "ShotCam", "play_bt": "Play", "pause_bt": "Pause"}}]},
            {"name": "Hazard", "tag": "engel"}]})");
    }
};

TEST_F(CameraTest, TheFollowCameraKeepsItsWorldOffsetAndMovesOnlyInPhysicsSteps) {
    w.frames(1, dt);
    pb::GameObject& runner = w.obj("Runner");
    pb::GameObject& cam = w.obj("Follow");
    runner.transform().set_position({2, 1, 30});
    runner.transform().set_local_euler({0, 90, 0});  // turning the runner does not turn the camera
    w.frames(1, 0.01f);                            // half a step: no physics step, no move
    EXPECT_EQ(cam.transform().position(), (pb::Vec3{0, 3, -10}));
    w.frames(1, 0.01f);
    // The offset comes from the loaded positions: (0, 3, -10) minus (0, 0.5, 0) is (0, 2.5, -10).
    // Added to the runner's new (2, 1, 30), it gives (2, 3.5, 20).
    EXPECT_EQ(cam.transform().position(), (pb::Vec3{2, 3.5f, 20}));
    EXPECT_NEAR(cam.transform().local_euler().x, 15, 1e-3);
    EXPECT_NEAR(cam.transform().local_euler().y, 0, 1e-3);
}

TEST_F(CameraTest, TheShotZoneSwitchesTheCameraAndTheButtons) {
    w.frames(1, dt);
    sut& zone = *w.obj("Zone").behaviour<sut>();
    pb::Camera& shot = *w.obj("ShotCam").camera();
    EXPECT_FALSE(shot.enabled());
    // Play is loaded inactive, so finding it active here shows that the first frame switched it
    // on.
    EXPECT_TRUE(w.obj("Play").active_self());  // shown at start
    EXPECT_TRUE(w.obj("Pause").active_self());

    zone.on_trigger_enter(w.obj("Runner"));
    EXPECT_TRUE(shot.enabled());
    EXPECT_FALSE(w.obj("Play").active_self());
    EXPECT_FALSE(w.obj("Pause").active_self());

    zone.on_trigger_enter(w.obj("Hazard"));  // anything else shows them again; the camera stays
    EXPECT_TRUE(shot.enabled());
    EXPECT_TRUE(w.obj("Play").active_self());
    EXPECT_TRUE(w.obj("Pause").active_self());

    // A second entry must hide the buttons again, so showing them for the hazard has not used up
    // the zone.
    zone.on_trigger_enter(w.obj("Runner"));
    EXPECT_TRUE(shot.enabled());
    EXPECT_FALSE(w.obj("Pause").active_self());
}

}  // namespace
