// Rotators and swings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/game.h"
#include "support/test_support.h"

namespace {

// Runs the turning hazards in small worlds built from inline JSON and compares the angles they
// reach with speed times elapsed time. A test loads a scene, steps it with frames of dt, so that
// frame counts convert directly into seconds, and reads the result through angle_about. The world
// keeps running between checks, so changing one frame count shifts the later figures that build on
// it.
constexpr float dt = 0.02f;  // one physics step per frame

// ---- rotators --------------------------------------------------------------------------------------

// The angle about one of the object's own axes, for an object turned about that axis only.
float angle_about(const pb::GameObject& o, int axis) {
    const pb::Vec3 e = o.transform().local_euler();
    return axis == 0 ? e.x : axis == 1 ? e.y : e.z;
}

TEST(RotatorTest, DonmeEngelTurnsAboutItsOwnZAlsoOnceWhenItStarts) {
    pb_test::TestWorld w;
    w.load_json(R"({"objects": [{"name": "Bar", "components": [{"type": "dönme_engel", "fields": {"dönme_hiz": 10}}]}]})");
    pb::GameObject& bar = w.obj("Bar");
    w.frames(1, dt);
    EXPECT_NEAR(angle_about(bar, 2), 2 * 10 * dt, 1e-4);  // the start's turn and the first frame's
    w.frames(9, dt);
    EXPECT_NEAR(angle_about(bar, 2), 11 * 10 * dt, 1e-4);
    EXPECT_NEAR(angle_about(bar, 0), 0, 1e-4);
    EXPECT_NEAR(angle_about(bar, 1), 0, 1e-4);
    w.engine->set_time_scale(0);
    // Read after time has stopped and compared exactly, so not even a rounding-sized turn may be
    // added.
    const float frozen = angle_about(bar, 2);
    w.frames(10, dt);
    EXPECT_EQ(angle_about(bar, 2), frozen);
}

// One component type with the field that names its first part and the local axis its parts turn
// about, numbered as in angle_about.
struct ThreePartCase {
    const char* type;
    const char* first_field;
    int axis;
};

TEST(RotatorTest, TheMiddlePartTurnsAgainstTheOtherTwoAndAnEngelVolumeReversesAllThree) {
    for (const ThreePartCase c : {ThreePartCase{"ip_hareket", "ip", 1}, ThreePartCase{"salincak", "salincak_1", 0}}) {
        pb_test::TestWorld w;
        w.load_json(R"({"objects": [
            {"name": "P0", "position": [0, 5, 0]}, {"name": "P1", "position": [1, 5, 0]}, {"name": "P2", "position": [2, 5, 0]},
            {"name": "Rig", "collider": {"size": [1, 1, 1]},
             "components": [{"type": ")" + std::string(c.type) + R"(", "fields": {")" + c.first_field +
                    R"(": "P0", "ip1": "P1", "ip2": "P2", "platform_hiz": 20}}]},
            {"name": "Decoy", "tag": "Ground", "position": [0, -50, 0], "collider": {"size": [2, 2, 2], "trigger": true},
             "body": {"kind": "kinematic"}},
            {"name": "Stop", "tag": "engel", "position": [0, -60, 0], "collider": {"size": [2, 2, 2], "trigger": true},
             "body": {"kind": "kinematic"}}]})");
        pb::GameObject* parts[] = {&w.obj("P0"), &w.obj("P1"), &w.obj("P2")};
        // After 10 frames at 20 degrees per second the parts stand at 4, -4 and 4 degrees.
        const float sign[] = {1, -1, 1};
        auto expect_turned = [&](float angle, const std::string& when) {
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(angle_about(*parts[i], c.axis), sign[i] * angle, 1e-3) << c.type << " " << when << " part " << i;
        };
        w.frames(10, dt);
        expect_turned(10 * 20 * dt, "after 10 frames");

        w.obj("Decoy").transform().set_position({0, 0, 0});  // another tag: no reversal
        w.frames(10, dt);
        expect_turned(20 * 20 * dt, "past the decoy");

        w.obj("Stop").transform().set_position({0, 0, 0});
        w.frames(1, dt);  // the step's trigger entry reverses before the frame's turn
        // Twenty turns of 0.4 degrees gave 8, and one turn back leaves 7.6, which is 19 turns.
        expect_turned(19 * 20 * dt, "reversed");
        w.frames(9, dt);
        expect_turned(10 * 20 * dt, "turning back");
    }
}

TEST(RotatorTest, KureIsStillForFiveSecondsThenTurnsOneDegreePerPhysicsStep) {
    pb_test::TestWorld w;
    w.load_json(R"({"objects": [{"name": "Sphere", "components": [{"type": "küre"}]}]})");
    pb::GameObject& sphere = w.obj("Sphere");
    w.frames(245, dt);  // 4.9 s
    EXPECT_EQ(sphere.transform().local_rotation().w, 1) << "not turned at all";
    w.frames(55, dt);  // 6 s: every step from then on brings one turn due
    // About 50 turns of one degree are due between the fifth and the sixth second. The bound of
    // -45 leaves room for the exact step of the first turn, and the next check measures from the
    // angle actually reached.
    const float at_six = angle_about(sphere, 2);
    EXPECT_LT(at_six, -45);
    w.frames(10, dt);
    EXPECT_NEAR(angle_about(sphere, 2), at_six - 10, 1e-3);
    EXPECT_NEAR(angle_about(sphere, 0), 0, 1e-3);
    EXPECT_NEAR(angle_about(sphere, 1), 0, 1e-3);
}

}  // namespace
