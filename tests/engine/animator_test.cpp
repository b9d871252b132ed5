// The animator's sway clip: the keeper of an amateur level moves by its animation alone.
#include <gtest/gtest.h>

#include <cmath>

#include "support/test_support.h"

namespace {

// The offset is distance * sin(2π t / period) along the local axis. After 1 s of 4 the sine is 1,
// so the offset is 2; turned 90 degrees about y, local x points along world -z, and 70 becomes 68.
TEST(AnimatorSway, MovesAlongItsLocalAxisWhileEnabledAndStopsWhereItIsWhenDisabled) {
    pb_test::TestWorld w{false};
    w.load_json(R"({"objects": [{"name": "Keeper", "position": [0, 1, 70], "rotation": [0, 90, 0],
        "animator": {"sway": {"axis": [1, 0, 0], "distance": 2, "period": 4}}}]})");
    pb::GameObject& keeper = w.obj("Keeper");
    w.seconds(1.0);  // a quarter period: out at the full distance along local x (world -z here)
    EXPECT_NEAR(keeper.transform().position().z, 68, 0.05);
    EXPECT_NEAR(keeper.transform().position().x, 0, 1e-4);

    // The clip follows game time: at scale 0 a second of frames moves nothing, and the stopped
    // second does not count later.
    w.engine->set_time_scale(0);
    w.seconds(1.0);
    EXPECT_NEAR(keeper.transform().position().z, 68, 0.05);

    w.engine->set_time_scale(1);
    w.seconds(0.5);
    const pb::Vec3 stopped_at = keeper.transform().position();
    // Game time is now 1.5 s: the sine of 135 degrees is about 0.707, so z is about 68.59.
    EXPECT_NEAR(stopped_at.z, 70 - 2 * std::sin(2 * 3.14159 * 1.5 / 4), 0.05);
    keeper.animator()->set_enabled(false);
    w.seconds(1.0);
    // Compared exactly, because a disabled animator must not write the position at all, not even
    // to return it to the start.
    EXPECT_EQ(keeper.transform().position(), stopped_at);
}

}  // namespace

namespace {

TEST(AnimatorShowsChildren, ChildrenShowExactlyWhileTheAnimatorIsEnabled) {
    pb_test::TestWorld w{false};
    w.load_json(R"({"objects": [
        {"name": "Celebration", "animator": {"enabled": false, "shows_children": true},
         "children": [{"name": "Banner"}, {"name": "Burst", "effect": {}}]},
        {"name": "Plain", "animator": {"enabled": false}, "children": [{"name": "Kept"}]}]})");
    // The clip sets the children's state as frames run, so each change of the animator is followed
    // by one frame before it is checked.
    w.frames(1);
    EXPECT_FALSE(w.obj("Banner").active_self());
    EXPECT_FALSE(w.obj("Burst").active_self());
    EXPECT_TRUE(w.obj("Kept").active_self()) << "an animator without the clip leaves its children alone";

    w.obj("Celebration").animator()->set_enabled(true);
    w.engine->set_time_scale(0);  // the clip does not wait for game time
    // One frame at time scale 0 is enough to show the children. The scale stays 0 to the end, so
    // hiding them does not need game time either.
    w.frames(1);
    EXPECT_TRUE(w.obj("Banner").active_self());
    EXPECT_TRUE(w.obj("Burst").active_self());
    EXPECT_TRUE(w.obj("Burst").effect()->playing()) << "a burst shown for the first time starts playing";

    w.obj("Celebration").animator()->set_enabled(false);
    w.frames(1);
    EXPECT_FALSE(w.obj("Banner").active_self());
    EXPECT_FALSE(w.obj("Burst").active_self());
}

}  // namespace
