// Contacts and forces as the game relies on them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

// Keeps solid contacts and trigger entries in separate lists, so a test can show that one kind
// came without the other. Names are added once per call, so a repeated name means a repeated
// beginning.
struct Contacts : pb::Behaviour {
    std::vector<std::string> collisions, triggers;
    void on_collision_begin(pb::GameObject& o) override { collisions.push_back(o.name()); }
    void on_trigger_enter(pb::GameObject& o) override { triggers.push_back(o.name()); }
};

struct PhysicsTest : ::testing::Test {
    pb_test::TestWorld w{false};

    pb::GameObject& box(const std::string& name, pb::Vec3 pos, pb::Vec3 size) {
        auto& o = w.engine->create(name);
        o.add<pb::Collider>().size = size;
        o.transform().set_local_position(pos);
        return o;
    }
    // Leaves the collider's size at its default. Such a ball rests with its centre at y 0.5 on a
    // floor whose top is at 0, the height several tests below expect.
    pb::GameObject& ball(const std::string& name, pb::Vec3 pos, float mass = 1) {
        auto& o = w.engine->create(name);
        auto& c = o.add<pb::Collider>();
        c.shape = pb::ShapeKind::sphere;
        o.add<pb::Rigidbody>().mass = mass;
        o.transform().set_local_position(pos);
        return o;
    }
    // Attach it before the frame in which the contact should begin, since it records beginnings
    // and not contacts already under way.
    Contacts& watch(pb::GameObject& o) {
        return static_cast<Contacts&>(o.add_behaviour(std::make_unique<Contacts>(), "Contacts"));
    }
};

TEST_F(PhysicsTest, AContactBeginsOncePerTouchAndAgainAfterASeparation) {
    auto& ground = box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    auto& b = ball("Ball", {0, 2, 0});
    Contacts& on_ball = watch(b);
    Contacts& on_ground = watch(ground);
    w.seconds(3);  // falls, settles and rests: one touch
    EXPECT_EQ(on_ball.collisions, std::vector<std::string>{"Ground"});
    EXPECT_EQ(on_ground.collisions, std::vector<std::string>{"Ball"});

    b.transform().set_position({0, 3, 0});  // lifted: the touch ends, then begins again on landing
    w.seconds(3);
    EXPECT_EQ(on_ball.collisions, (std::vector<std::string>{"Ground", "Ground"}));
}

TEST_F(PhysicsTest, AKinematicObjectMovedByItsTransformMeetsAStaticMarker) {
    auto& marker = box("Marker", {3, 0, 0}, {0.2f, 1, 1});
    // The platform reaches 0.5 ahead of its centre and the marker's near face is at 2.9, so they
    // touch with the platform at about 2.4. The limit of 2.5 below allows two more moves of 0.05.
    auto& platform = box("Platform", {0, 0, 0}, {1, 0.5f, 1});
    platform.add<pb::Rigidbody>().kind = pb::BodyKind::kinematic;
    Contacts& on_platform = watch(platform);
    Contacts& on_marker = watch(marker);
    // A hundred moves would carry the platform 5 units, right past the marker. A missed contact
    // therefore ends the loop and fails the test instead of hanging it.
    for (int i = 0; i < 100 && on_platform.collisions.empty(); ++i) {
        platform.transform().translate({0.05f, 0, 0});
        w.frames(1);
    }
    EXPECT_EQ(on_platform.collisions, std::vector<std::string>{"Marker"});
    EXPECT_EQ(on_marker.collisions, std::vector<std::string>{"Platform"});
    EXPECT_LT(platform.transform().position().x, 2.5f);  // met on touching, not after passing through
}

TEST_F(PhysicsTest, TwoStaticCollidersNeverMeet) {
    auto& a = box("A", {0, 0, 0}, {1, 1, 1});
    // Overlaps A by half its width, from x 0 to 0.5, so the empty list comes from both being
    // static and not from a gap.
    box("B", {0.5f, 0, 0}, {1, 1, 1});
    Contacts& c = watch(a);
    w.seconds(0.2);
    EXPECT_TRUE(c.collisions.empty());
}

TEST_F(PhysicsTest, ATriggerEntryReachesBothObjectsAndDoesNotStopTheBody) {
    auto& zone = box("Zone", {0, 0, 3}, {4, 4, 1});
    zone.collider()->trigger = true;
    auto& b = ball("Ball", {0, 0, 0});
    b.rigidbody()->use_gravity = false;
    Contacts& on_zone = watch(zone);
    Contacts& on_ball = watch(b);
    w.frames(1);
    b.rigidbody()->set_velocity({0, 0, 5});
    // At speed 5 the ball covers 7.5 units. The zone spans z 2.5 to 3.5, so a ball beyond 5 has
    // gone through it without being stopped.
    w.seconds(1.5);
    EXPECT_EQ(on_zone.triggers, std::vector<std::string>{"Ball"});
    EXPECT_EQ(on_ball.triggers, std::vector<std::string>{"Zone"});
    EXPECT_TRUE(on_ball.collisions.empty());
    EXPECT_GT(b.transform().position().z, 5.0f);
}

TEST_F(PhysicsTest, AForceOverOneStepChangesTheVelocityByForceOverMassTimesTheStep) {
    struct Case { float mass, force; };
    for (Case c : {Case{1, 10}, Case{0.05f, 14}, Case{4, 650}}) {
        // A world for each case, so that no body from an earlier one is in the way.
        pb_test::TestWorld fresh{false};
        auto& o = fresh.engine->create("Body");
        o.add<pb::Collider>().shape = pb::ShapeKind::sphere;
        auto& rb = o.add<pb::Rigidbody>();
        rb.mass = c.mass;
        rb.use_gravity = false;
        fresh.frames(1);
        // Two pushes before one step sum.
        rb.add_force({0, 0, c.force / 2});
        rb.add_force({0, 0, c.force / 2});
        fresh.frames(1);
        // For mass 0.05 and force 14 the step gives 14 / 0.05 * 0.02 = 5.6. The tolerance grows
        // with force over mass, so it stays equally strict for all three cases.
        EXPECT_NEAR(rb.velocity().z, c.force / c.mass * 0.02f, 1e-4f * c.force / c.mass) << "mass " << c.mass;
        fresh.frames(1);  // forces are cleared after the step
        EXPECT_NEAR(rb.velocity().z, c.force / c.mass * 0.02f, 1e-4f * c.force / c.mass);
    }
}

TEST_F(PhysicsTest, ABodyPlacedByPositionKeepsItsVelocity) {
    auto& b = ball("Ball", {0, 0, 0});
    b.rigidbody()->use_gravity = false;
    w.frames(1);
    b.rigidbody()->set_velocity({2, 0, 0});
    EXPECT_EQ(b.rigidbody()->velocity(), (pb::Vec3{2, 0, 0}));  // at once
    w.frames(5);
    b.transform().set_position({0, 0, 10});
    // Placing the body sets x back to 0, and one step at speed 2 then moves it 0.04. A lost
    // velocity would leave x at 0.
    w.frames(1);
    EXPECT_NEAR(b.rigidbody()->velocity().x, 2, 1e-4);
    EXPECT_NEAR(b.transform().position().z, 10, 1e-4);
    EXPECT_NEAR(b.transform().position().x, 0.04, 1e-3);
}

TEST_F(PhysicsTest, AnInactiveObjectLeavesThePhysicsWorld) {
    box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    auto& b = ball("Ball", {0, 0.5f, 0});
    w.seconds(0.5);
    b.set_active(false);
    w.seconds(0.5);
    const float y = b.transform().position().y;
    EXPECT_NEAR(y, 0.5f, 0.05f);  // frozen where it was
    b.set_active(true);
    // Added after the ball has been switched back on but before the next frame, so the first
    // landing is not in its list. The ball never moved away from the ground, yet the touch must
    // count as new.
    Contacts& c = watch(b);
    w.seconds(0.5);
    EXPECT_EQ(c.collisions, std::vector<std::string>{"Ground"});  // a fresh touch after coming back
}

}  // namespace

namespace {

TEST_F(PhysicsTest, MoreTouchingPairsThanThePhysicsPoolsHoldStillCollide) {
    // 24 x 24 balls on one floor: 576 resting contacts, beyond the pools sized for a course.
    box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    std::vector<pb::GameObject*> balls;
    for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 24; ++j) {
            std::string name = "B";
            name += std::to_string(i * 24 + j);
            // Rows run from -17.25 to 17.25 in steps of 1.5, inside the floor's 20 on each side.
            // Balls 1 across never meet at that spacing, so each contact is one ball with the
            // floor.
            balls.push_back(&ball(name, {-17.25f + 1.5f * static_cast<float>(i), 1.0f, -17.25f + 1.5f * static_cast<float>(j)}));
        }
    w.seconds(2);
    // A ball whose contact was dropped for lack of room would have fallen through the floor by
    // now.
    for (const pb::GameObject* b : balls) EXPECT_NEAR(b->transform().position().y, 0.5f, 0.05f) << b->name();
}

TEST_F(PhysicsTest, AStaticColliderMovedByItsTransformBlocksWhereItNowStands) {
    // Static bounds are not recomputed every step: a moved wall must still stop a ball at its new place.
    auto& wall = box("Wall", {0, -0.5f, 50}, {10, 1, 10});
    box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    // Lets the physics world take in the wall at its first place, so the move afterwards really is
    // a move.
    w.seconds(0.5f);
    wall.transform().set_position({0, -0.5f, 20});
    // The wall now covers z 15 to 25 and Ground ends at 5, so nothing but the moved wall can hold
    // the ball at 0.5.
    auto& b = ball("Ball", {0, 2, 20});
    w.seconds(2);
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.05f);
}

TEST(DrawnPosition, LiesBetweenTheLastTwoStepsByTheTimeRunIntoTheNextOne) {
    pb_test::TestWorld w{false};
    // Switched on before the first frame, so that the poses of both steps the drawing lies between
    // are recorded.
    w.engine->set_records_drawn_poses(true);
    auto& ball = w.engine->create("Ball");
    ball.add<pb::Collider>().shape = pb::ShapeKind::sphere;
    ball.add<pb::Renderer>();
    auto& rb = ball.add<pb::Rigidbody>();
    rb.use_gravity = false;
    w.frames(1);
    rb.set_velocity({0, 0, 10});
    w.engine->frame(0.02f);  // one step: 0.2 forward
    const float after_step = ball.transform().position().z;
    w.engine->frame(0.01f);  // half a step: no physics, drawn half way through the last step
    EXPECT_EQ(ball.transform().position().z, after_step);
    // The last step went 0.2 forward and the extra 0.01 s is half of the next one, so the ball is
    // drawn half of 0.2 behind its stepped position.
    EXPECT_NEAR(w.engine->drawn_position(ball).z, after_step - 0.1f, 1e-4);

    // Placed far away by game code since the step: drawn where it is.
    ball.transform().set_position({0, 0, 50});
    // Blending here would draw the ball about half way to 50, a place where it never was.
    EXPECT_EQ(w.engine->drawn_position(ball).z, 50.0f);
}

}  // namespace

TEST(PhysicsFinite, ABodyDrivenToANonFinitePoseStopsWhereItWasInEveryBuild) {
    for (const pb::Vec3 push : {pb::Vec3{std::numeric_limits<float>::infinity(), 0, 0},
                                pb::Vec3{0, std::numeric_limits<float>::quiet_NaN(), 0}}) {
        pb_test::TestWorld w{false};
        pb_test::LogCapture log;
        auto make = [&](const std::string& name, pb::Vec3 at) -> pb::GameObject& {
            auto& o = w.engine->create(name);
            o.add<pb::Collider>().shape = pb::ShapeKind::sphere;
            o.add<pb::Rigidbody>();
            o.transform().set_local_position(at);
            return o;
        };
        auto& wild = make("Wild", {1, 2, 3});
        // Stands 9 units from Wild, so the two do not touch and stopping one must not affect the
        // other.
        auto& calm = make("Calm", {10, 2, 3});
        w.frames(1);
        const pb::Vec3 before = wild.transform().position();
        wild.rigidbody()->add_force(push);
        w.frames(3);
        const pb::Vec3 after = wild.transform().position();
        EXPECT_TRUE(std::isfinite(after.x) && std::isfinite(after.y) && std::isfinite(after.z));
        EXPECT_NEAR(after.x, before.x, 1e-3f);
        EXPECT_NEAR(after.z, before.z, 1e-3f);
        // Exactly one line over three frames: the body is reported when it is stopped, not again
        // at each step.
        EXPECT_EQ(log.count("physics: Wild reached a position that is not a number; stopped it where it was"), 1);
        EXPECT_LT(calm.transform().position().y, 2.0f);  // the other body goes on falling
    }
}

namespace {

// Bodies piled inside one another make a pair of nearly every two. Past the cap no pair is made and
// the bodies of the pairs left out are held still, with one line; the pile then comes apart a body
// a step, and a step never costs more than the cap's pairs. A course, far under it, is untouched.
TEST_F(PhysicsTest, APileOfBodiesPastThePairCapIsHeldStillAndComesApartWithOneLine) {
    pb_test::LogCapture log;
    box("Ground", {0, -0.5f, 0}, {60, 1, 60});
    // 300 * 299 / 2 = 44 850. The offsets below repeat after 7, 11 and 5 bodies, together after
    // 385, so no two bodies share a place. The farthest two are about 0.62 apart, less than a
    // ball's width of 1, so all pairs overlap.
    constexpr int bodies = 300;  // 44 850 pairs, eleven times the cap
    std::vector<pb::GameObject*> pile;
    for (int i = 0; i < bodies; ++i)
        pile.push_back(&ball("Body" + std::to_string(i), {(i % 7) * 0.05f, 2 + (i % 11) * 0.05f, (i % 5) * 0.05f}));
    w.frames(1);
    const int held = w.engine->physics().held_count();
    EXPECT_GT(held, 0);
    int still = 0;
    for (auto* b : pile)
        if (b->transform().position().y >= 2) ++still;
    EXPECT_GE(still, held) << "a held body stays where it was";
    w.seconds(20);
    // The number is compared with that of the first frame and need not reach 0.
    EXPECT_LT(w.engine->physics().held_count(), held) << "held bodies come back as the pile comes apart";
    int lines = 0;
    for (const std::string& l : log.lines())
        if (l.rfind("physics: more than 4096 pairs of colliders overlap; ", 0) == 0) ++lines;
    EXPECT_EQ(lines, 1);
    for (auto* b : pile) {
        const pb::Vec3 p = b->transform().position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

TEST_F(PhysicsTest, ACourseFarUnderThePairCapHoldsNothingAndSaysNothing) {
    pb_test::LogCapture log;
    box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    // Even if all 40 balls overlapped one another and the ground, that would be 780 + 40 = 820
    // pairs, well below 4096.
    for (int i = 0; i < 40; ++i) ball("Ball" + std::to_string(i), {(i % 8) * 1.0f - 4, 1 + (i / 8) * 1.0f, 0});
    w.seconds(3);
    EXPECT_EQ(w.engine->physics().held_count(), 0);
    EXPECT_FALSE(log.contains("physics: more than"));
}

}  // namespace
