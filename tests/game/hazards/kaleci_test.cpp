// The goalkeepers' shared speed and their animators.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/hazards/kaleci.h"
#include "game/hazards/motion_track.h"
#include "support/test_support.h"

namespace {

using pb_test::Track;

// Tests goalkeepers that all move by one static speed, kaleci_hiz, whose sign is their direction.
// Because it is shared, a marker touched by one keeper turns the others, and a zero stops them
// all. It also outlives a scene and a world, so each test sets it before building its own. The
// last test covers the animator, which a keeper keeps switched on.
constexpr float dt = 0.02f;  // one physics step per frame

// ---- goalkeepers -----------------------------------------------------------------------------------

std::string keeper(const std::string& name, float z, bool animator_on) {
    // The component's two references name the keeper's own object, so each keeper moves and
    // animates itself.
    return R"({"name": ")" + name + R"(", "position": [0, 0, )" + std::to_string(z) + R"(],
        "collider": {"size": [1, 1, 1]}, "body": {"kind": "kinematic"},
        "animator": {"enabled": )" + (animator_on ? "true" : "false") + R"(},
        "components": [{"type": "kaleci_2", "fields": {"kaleci": ")" + name + R"(", "anim": ")" + name + R"("}}]})";
}

TEST(KeeperTest, TwoKeepersShareOneSpeedSoOneMarkerTurnsBoth) {
    kaleci_2::kaleci_hiz = 2;
    pb_test::TestWorld w;
    // Only Near can reach the post. Its face is at 1.4 and the keeper is half a unit wide to each
    // side, so they meet near x = 0.9, after about 23 frames of 0.04.
    w.load_json(R"({"objects": [
        {"name": "Post", "tag": "kaleci", "position": [1.5, 0, 0], "collider": {"size": [0.2, 1, 1]}},
        )" + keeper("Near", 0, true) + "," + keeper("Far", 20, true) + "]}");
    pb::GameObject& near_keeper = w.obj("Near");
    pb::GameObject& far_keeper = w.obj("Far");
    Track near_track, far_track;
    std::vector<std::uint64_t> near_frames, far_frames;
    for (int i = 0; i < 80; ++i) {
        // The counts from before the frame are kept, so that a reversal can be assigned to the
        // frame that brought it.
        const std::size_t n = near_track.reversals.size(), f = far_track.reversals.size();
        w.frames(1, dt);
        near_track.sample(near_keeper.transform().position().x);
        far_track.sample(far_keeper.transform().position().x);
        if (near_track.reversals.size() > n) near_frames.push_back(w.engine->frame_count());
        if (far_track.reversals.size() > f) far_frames.push_back(w.engine->frame_count());
    }
    // One reversal in 80 frames: the speed must not flip again while the keeper is still leaving
    // the marker.
    ASSERT_EQ(near_frames.size(), 1u);
    EXPECT_EQ(far_frames, near_frames) << "the far keeper touched nothing and turned in the same frame";
    EXPECT_EQ(kaleci_2::kaleci_hiz, -2);
    EXPECT_NEAR(far_track.last_step, -2 * dt, 1e-5f);
}

TEST(KeeperTest, AStoppedSpeedStopsEveryKeeperAndStaysZeroInLaterScenes) {
    kaleci_2::kaleci_hiz = 2;
    pb_test::TestWorld w;
    w.load_json(R"({"objects": [)" + keeper("A", 0, true) + "," + keeper("B", 5, true) + "]}");
    w.frames(5, dt);
    kaleci_2::kaleci_hiz = 0;  // as a goal does
    const float a = w.obj("A").transform().position().x, b = w.obj("B").transform().position().x;
    // Shows that the keepers were moving at first; otherwise standing still afterwards would prove
    // nothing.
    EXPECT_GT(a, 0);
    w.frames(20, dt);
    EXPECT_EQ(w.obj("A").transform().position().x, a);
    EXPECT_EQ(w.obj("B").transform().position().x, b);

    // Loading a scene does not bring the speed back, so a new keeper stands still until something
    // else sets it.
    w.load_json(R"({"objects": [)" + keeper("C", 0, true) + "]}");
    w.frames(20, dt);
    EXPECT_EQ(kaleci_2::kaleci_hiz, 0);
    EXPECT_EQ(w.obj("C").transform().position().x, 0);
}

TEST(KeeperTest, EnablesItsAnimatorAtStartAndAgainInEveryFrame) {
    kaleci_2::kaleci_hiz = 1;
    pb_test::TestWorld w;
    w.load_json(R"({"objects": [)" + keeper("K", 0, false) + "]}");
    pb::Animator& anim = *w.obj("K").animator();
    ASSERT_FALSE(anim.enabled());
    w.frames(1, dt);
    EXPECT_TRUE(anim.enabled());
    // Switched off by hand after the start, so only a per-frame enable can bring it back.
    anim.set_enabled(false);
    w.frames(1, dt);
    EXPECT_TRUE(anim.enabled());
}

}  // namespace
