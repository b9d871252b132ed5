// The drawn motion of footballers: they run and turn as the world moves them, a keeper dives to the
// side a shot comes, and nothing of it reaches the world.
#include <gtest/gtest.h>

#include <cmath>

#include "frontend/figures.h"
#include "support/test_support.h"

namespace {

using pb_frontend::FigureMotion;
using pb_frontend::Mat4;

constexpr const char* scene = R"({"objects": [
  {"name": "Walker", "position": [0, 1, 0], "children": [{"name": "Figure", "figure": {}, "children": [
    {"name": "LegL", "position": [-0.13, -0.5, 0], "render": {"limb": "leg_left", "size": [0.18, 0.8, 0.2]}},
    {"name": "LegR", "position": [0.13, -0.5, 0], "render": {"limb": "leg_right", "size": [0.18, 0.8, 0.2]}},
    {"name": "Shirt", "position": [0, 0.3, 0], "render": {"size": [0.5, 0.55, 0.3]},
     "children": [{"name": "Collar", "position": [0, 0.27, 0], "render": {"size": [0.3, 0.04, 0.2]}}]}]}]},
  {"name": "Keeper", "position": [0, 0.92, 20], "children": [{"name": "KeeperFigure", "figure": {"role": "keeper"}, "children": [
    {"name": "KeeperShirt", "position": [0, 0.3, 0], "render": {"size": [0.5, 0.55, 0.3]}}]}]},
  {"name": "Ball", "tag": "Player", "position": [0, 0.35, 8], "collider": {"shape": "sphere", "size": 0.7}, "body": {"gravity": false}}
]})";

struct Figures : ::testing::Test {
    pb_test::TestWorld w{false};
    FigureMotion motion;
    void SetUp() override { w.load_json(scene); }
    // Where a part's centre is drawn.
    pb::Vec3 drawn(const char* part) {
        pb::GameObject& o = w.obj(part);
        const pb::Vec3 at = o.transform().position();
        const auto m = motion.adjust(*w.engine, o);
        return m ? m->transform_point(at) : at;
    }
    void move_walker(pb::Vec3 step, int frames) {
        for (int i = 0; i < frames; ++i) {
            w.obj("Walker").transform().set_local_position(w.obj("Walker").transform().local_position() + step);
            motion.update(*w.engine, 1.0f / 60);
        }
    }
};

TEST_F(Figures, AWalkerRunsWithItsLegsInTurnAndTurnsToWhereItGoesButStandsStillWhenItStops) {
    motion.update(*w.engine, 1.0f / 60);
    const pb::Vec3 leg_rest = w.obj("LegL").transform().position();
    EXPECT_LT((drawn("LegL") - leg_rest).length(), 1e-4f) << "a figure that has not moved stands as placed";
    // Along +x at 3 units a second: it turns to face +x, and its legs swing opposite ways.
    // Facing +x, the legs stand side by side across it: any gap along x is their swing.
    move_walker({0.05f, 0, 0}, 20);
    float most_apart = 0;
    for (int i = 0; i < 40; ++i) {
        move_walker({0.05f, 0, 0}, 1);
        most_apart = std::max(most_apart, std::fabs(drawn("LegL").x - drawn("LegR").x));
    }
    EXPECT_TRUE(motion.faces(w.obj("Figure"), {1, 0, 0}));
    EXPECT_FALSE(motion.faces(w.obj("Figure"), {0, 0, 1}));
    EXPECT_GT(most_apart, 0.08f) << "the legs swing along the way it runs, out of step with each other";
    // A child of a part moves with it: the collar stays on the shirt.
    const pb::Vec3 collar_gap = drawn("Collar") - drawn("Shirt");
    const pb::Vec3 placed_gap = w.obj("Collar").transform().position() - w.obj("Shirt").transform().position();
    EXPECT_NEAR(collar_gap.length(), placed_gap.length(), 1e-3f);
    // Stopped, the swing dies away; the figure keeps facing where it went.
    move_walker({0, 0, 0}, 60);
    EXPECT_LT(std::fabs(drawn("LegL").x - drawn("LegR").x), 0.01f);
    EXPECT_TRUE(motion.faces(w.obj("Figure"), {1, 0, 0}));
}

TEST_F(Figures, AKeeperDivesToTheSideTheShotComesAndNoTransformOfTheWorldChanges) {
    struct Case {
        float towards_x;  // where the shot crosses the keeper's line
        float side;       // which way he goes: -1, 0 (it comes at him: he stands), 1
    };
    for (const Case c : {Case{2.2f, 1}, Case{-2.2f, -1}, Case{0.1f, 0}}) {
        FigureMotion fresh;
        motion = fresh;
        pb::GameObject& ball = w.obj("Ball");
        ball.transform().set_local_position({0, 0.35f, 8});
        ball.rigidbody()->set_velocity({});
        motion.update(*w.engine, 1.0f / 60);
        const pb::Vec3 standing = drawn("KeeperShirt");
        EXPECT_EQ(*motion.dive_of(w.obj("KeeperFigure")), 0.0f);
        // A shot: 12 units in about 0.55 s.
        const pb::Vec3 v{c.towards_x / 0.55f, 0, 12 / 0.55f};
        ball.rigidbody()->set_velocity(v);
        const pb::Vec3 keeper_at = w.obj("Keeper").transform().position();
        for (int i = 0; i < 30; ++i) {
            ball.transform().set_local_position(ball.transform().local_position() + v * (1.0f / 60));
            motion.update(*w.engine, 1.0f / 60);
        }
        const float dive = *motion.dive_of(w.obj("KeeperFigure"));
        const pb::Vec3 moved = drawn("KeeperShirt") - standing;
        if (c.side == 0) {
            EXPECT_EQ(dive, 0.0f) << c.towards_x;
        } else {
            EXPECT_EQ(dive, 1.0f) << c.towards_x;
            EXPECT_GT(moved.x * c.side, 0.5f) << "he goes to the ball's side: " << c.towards_x;
        }
        EXPECT_EQ(w.obj("Keeper").transform().position(), keeper_at) << "drawn only";
        EXPECT_EQ(w.obj("KeeperShirt").transform().local_position(), (pb::Vec3{0, 0.3f, 0}));
    }
}

}  // namespace
