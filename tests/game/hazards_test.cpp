// Sliding platforms, walking figures, the goalkeepers' shared speed, rotators and animated figures.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/hazards/kaleci.h"
#include "support/test_support.h"

namespace {

// Plays small hazard scenes frame by frame and checks the movement, animator state and delayed
// calls that result. Scenes come from a fixture or from JSON assembled by helpers, so one test
// body can run over several component types. Sliders and keepers are observed through Track,
// rotators through angle_about, and figures through their position and animator after key presses
// sent to the engine. The keeper speed is a static that outlives a world, so tests that use
// keepers set it before they load a scene. Expected values are mostly frame counts times dt, which
// ties them to the exact number of frames run before them.
constexpr float dt = 0.02f;  // one physics step per frame

// Returns the whole file as text. If the file cannot be opened the text is empty, and parsing it
// as JSON throws.
std::string fixture_text(const std::string& file) {
    std::ifstream in(std::string(PB_TEST_FIXTURES) + "/" + file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Holds the key down for exactly one frame. The release is sent after that frame, so the frame
// sees the press and a later tap counts as a new one.
void tap(pb_test::TestWorld& w, pb::Key key) {
    w.engine->key(key, true);
    w.frames(1, dt);
    w.engine->key(key, false);
}

// Follows one object along one world axis and notes where its motion changes direction.
struct Track {
    // Positions at which the motion turned, in the order they were met.
    std::vector<float> reversals;
    // The latest step that was not zero; 0 means that no movement has been seen yet.
    float last_step = 0;
    float previous = 0;
    // The first sample has no predecessor, so it only sets the starting position.
    bool first = true;

    // Call once per frame with the current coordinate. Samples 0, 0.04, 0.08, 0.04 give steps of
    // 0.04, 0.04 and -0.04, and the last one records 0.08 as the turning point.
    void sample(float x) {
        if (!first) {
            const float step = x - previous;
            // Records the position before the new step, since that is the far end of the old
            // direction. The tests against zero keep the first movement and a standstill from
            // counting as a turn.
            if (last_step != 0 && step != 0 && (step > 0) != (last_step > 0)) reversals.push_back(previous);
            // Standing still keeps the old direction, so a pause between two opposite steps still
            // counts as one reversal.
            if (step != 0) last_step = step;
        }
        previous = x;
        first = false;
    }
};

// ---- sliders ---------------------------------------------------------------------------------------

TEST(PlatformTest, ReversesAtEachPlatformMarkerAndNotAtOtherTags) {
    // Only the type name differs between the runs, so all three platform types are held to the
    // same path and timing.
    for (const char* type : {"platform1", "platform_2", "dönmeplatform"}) {
        nlohmann::json scene = nlohmann::json::parse(fixture_text("hazards_platform.json"));
        for (auto& o : scene["objects"])
            if (o["name"] == "Platform") o["components"][0]["type"] = type;
        pb_test::TestWorld w;
        w.load_json(scene.dump());
        pb::GameObject& platform = w.obj("Platform");
        Track track;
        std::vector<float> steps_after_reversal;
        // At 2 units per second, 250 frames last 5 s. The way back from the left marker to the
        // right one takes another 2.4 s and would end at 6 s, so exactly two reversals fit.
        for (int i = 0; i < 250; ++i) {  // right marker at 1.2 s, left at 3.6 s, not yet right again
            // Sampling may lengthen the list by one; comparing the sizes picks out the frame of
            // the turn, whose step is then in last_step.
            const std::size_t before = track.reversals.size();
            w.frames(1, dt);
            track.sample(platform.transform().position().x);
            if (track.reversals.size() > before) steps_after_reversal.push_back(track.last_step);
        }
        // An assertion that ends the test, because the next checks read both entries.
        ASSERT_EQ(track.reversals.size(), 2u) << type << ": the crate tagged \"Ground\" turned nothing";
        EXPECT_NEAR(track.reversals[0], 2.4f, 0.1f) << type;   // touching the right marker
        EXPECT_NEAR(track.reversals[1], -2.4f, 0.1f) << type;  // touching the left marker
        // From the reversal on it moves at the opposite speed: -2, then +2 again.
        EXPECT_NEAR(track.last_step, 2 * dt, 1e-5f) << type;
        ASSERT_EQ(steps_after_reversal.size(), 2u);
        // One step after the turn must already have full size, 2 * 0.02 = 0.04, so the platform
        // neither slows down nor loses a frame.
        EXPECT_NEAR(steps_after_reversal[0], -2 * dt, 1e-5f) << type;
        EXPECT_NEAR(steps_after_reversal[1], 2 * dt, 1e-5f) << type;
    }
}

// What distinguishes one sliding component from another: the field names it reads and the contact
// that turns it.
struct SliderCase {
    const char* type;
    const char* moved_field;  // null: the component moves its own object
    const char* speed_field;  // null: the shared keeper speed
    const char* end_tag;
    bool trigger;             // the end contact is a trigger entry, not a collision
};

const SliderCase slider_cases[] = {
    {"platform1", "platform", "platform_hiz", "platform", false},
    {"platform_2", "platform", "platform_hiz", "platform", false},
    {"dönmeplatform", "platform", "platform_hiz", "platform", false},
    {"oyuncu_1", "oyuncu_adam", "oyuncu_hiz", "Ground", true},
    {"oyuncu_hareket_engel", nullptr, "oyuncu_hiz", "Ground", true},
    {"kaleci_2", "kaleci", nullptr, "kaleci", false},
};

// Builds the component's "fields" object. Keys with a null name are left out, so for kaleci_2 the
// speed argument goes unused and its speed has to come from set_shared_speed.
std::string slider_fields(const SliderCase& c, const std::string& moved, float speed) {
    nlohmann::json fields = nlohmann::json::object();
    if (c.moved_field) fields[c.moved_field] = moved;
    if (c.speed_field) fields[c.speed_field] = speed;
    return fields.dump();
}

// Call before the world is loaded. Resetting first clears what an earlier case left behind; in the
// other order the reset could wipe out the new speed.
void set_shared_speed(const SliderCase& c, float speed) {
    pb_game::reset_statics_for_tests();
    if (!c.speed_field) kaleci_2::kaleci_hiz = speed;
}

// The component on "Carrier" moving "Moved", or on "Moved" itself when it has no reference field.
std::string component_json(const SliderCase& c, const std::string& moved) {
    // The leading comma joins the text to an object that already has members. The speed is fixed
    // at 2, the same value the tests give to set_shared_speed.
    return R"(, "components": [{"type": ")" + std::string(c.type) + R"(", "fields": )" + slider_fields(c, moved, 2) +
           "}]";
}

TEST(SliderTest, MovesItsObjectAlongThatObjectsOwnXAndStandsStillWhileTimeStands) {
    for (const SliderCase& c : slider_cases) {
        set_shared_speed(c, 2);
        pb_test::TestWorld w;
        // The quarter turn tells the object's own x axis from the world's. "Carrier" exists in
        // every case, but it has a component only when the type names the object it moves.
        w.load_json(R"({"objects": [
            {"name": "Moved", "position": [1, 2, 3], "rotation": [0, 90, 0])" +
                    (c.moved_field ? "" : component_json(c, "")) + R"(},
            {"name": "Carrier")" + (c.moved_field ? component_json(c, "Moved") : "") + "}]}");
        pb::GameObject& moved = w.obj("Moved");
        w.frames(10, dt);
        // Its own x axis, turned a quarter about y, points along world -z.
        const pb::Vec3 p = moved.transform().position();
        EXPECT_NEAR(p.x, 1, 1e-4) << c.type;
        EXPECT_NEAR(p.y, 2, 1e-4) << c.type;
        // Ten frames of 2 * 0.02 add up to 0.4, so z ends at 2.6.
        EXPECT_NEAR(p.z, 3 - 10 * 2 * dt, 1e-4) << c.type;
        // The object that carries the component must stay where it is while it moves another.
        EXPECT_EQ(w.obj("Carrier").transform().position(), (pb::Vec3{0, 0, 0})) << c.type;

        w.engine->set_time_scale(0);
        w.frames(10, dt);
        // Compared exactly, since a stopped clock must add no movement at all.
        EXPECT_EQ(moved.transform().position(), p) << c.type;
    }
}

TEST(SliderTest, ReversesOnlyAtItsOwnEndContactWithTheEndTag) {
    for (const SliderCase& c : slider_cases) {
        set_shared_speed(c, 2);
        pb_test::TestWorld w;
        // Both obstacles get the contact kind that the type reacts to, so the decoy is passed
        // because of its tag and not because of its collider.
        const std::string trigger = c.trigger ? "true" : "false";
        // A decoy of another tag stands in the way before the marker.
        w.load_json(R"({"objects": [
            {"name": "Decoy", "tag": "Untagged", "position": [1.2, 0, 0],
             "collider": {"size": [0.2, 1, 1], "trigger": )" + trigger + R"(}},
            {"name": "Marker", "tag": ")" + std::string(c.end_tag) + R"(", "position": [2.5, 0, 0],
             "collider": {"size": [0.2, 1, 1], "trigger": )" + trigger + R"(}},
            {"name": "Slider", "collider": {"size": [1, 1, 1]}, "body": {"kind": "kinematic"},
             "components": [{"type": ")" + std::string(c.type) + R"(", "fields": )" +
                    slider_fields(c, "Slider", 2) + "}]}]}");
        pb::GameObject& slider = w.obj("Slider");
        Track track;
        // 100 frames at 0.04 each are 4 units of travel, enough to reach the marker and to come
        // back past the decoy.
        for (int i = 0; i < 100; ++i) {
            w.frames(1, dt);
            track.sample(slider.transform().position().x);
        }
        ASSERT_EQ(track.reversals.size(), 1u) << c.type;
        // Contact begins when the slider's front face, 0.5 ahead of its centre, meets the marker's
        // near face at 2.4, so the centre is then at 1.9. The tolerance covers a few steps of
        // 0.04.
        EXPECT_NEAR(track.reversals[0], 1.9f, 0.1f) << c.type << ": turned on touching the marker";
        EXPECT_NEAR(track.last_step, -2 * dt, 1e-5f) << c.type;
        // About 1.9 out and 2.1 back leave the slider near -0.2.
        EXPECT_LT(slider.transform().position().x, 0) << c.type << ": passed back through the decoy";
    }
}

// ---- goalkeepers -----------------------------------------------------------------------------------

std::string keeper(const std::string& name, float z, bool animator_on) {
    // JSON for a keeper that names itself both as the object to move and as the animator to use. z
    // keeps several keepers apart, so that a marker can touch one without the others.
    return R"({"name": ")" + name + R"(", "position": [0, 0, )" + std::to_string(z) + R"(],
        "collider": {"size": [1, 1, 1]}, "body": {"kind": "kinematic"},
        "animator": {"enabled": )" + (animator_on ? "true" : "false") + R"(},
        "components": [{"type": "kaleci_2", "fields": {"kaleci": ")" + name + R"(", "anim": ")" + name + R"("}}]})";
}

// The post's near face is at x = 1.4, so the near keeper touches it with its centre at 0.9, after
// about 23 frames. The far keeper is 20 units away along z and can turn only through the shared
// speed.
TEST(KeeperTest, TwoKeepersShareOneSpeedSoOneMarkerTurnsBoth) {
    kaleci_2::kaleci_hiz = 2;
    pb_test::TestWorld w;
    w.load_json(R"({"objects": [
        {"name": "Post", "tag": "kaleci", "position": [1.5, 0, 0], "collider": {"size": [0.2, 1, 1]}},
        )" + keeper("Near", 0, true) + "," + keeper("Far", 20, true) + "]}");
    pb::GameObject& near_keeper = w.obj("Near");
    pb::GameObject& far_keeper = w.obj("Far");
    Track near_track, far_track;
    std::vector<std::uint64_t> near_frames, far_frames;
    for (int i = 0; i < 80; ++i) {
        // List sizes before the frame, used below to tell which keeper turned in it.
        const std::size_t n = near_track.reversals.size(), f = far_track.reversals.size();
        w.frames(1, dt);
        near_track.sample(near_keeper.transform().position().x);
        far_track.sample(far_keeper.transform().position().x);
        if (near_track.reversals.size() > n) near_frames.push_back(w.engine->frame_count());
        if (far_track.reversals.size() > f) far_frames.push_back(w.engine->frame_count());
    }
    // One turn is expected in 80 frames, because after it the keeper moves away from the only
    // post.
    ASSERT_EQ(near_frames.size(), 1u);
    EXPECT_EQ(far_frames, near_frames) << "the far keeper touched nothing and turned in the same frame";
    // The contact flips the sign once. Had both keepers flipped it, the speed would be 2 again.
    EXPECT_EQ(kaleci_2::kaleci_hiz, -2);
    EXPECT_NEAR(far_track.last_step, -2 * dt, 1e-5f);
}

TEST(KeeperTest, AStoppedSpeedStopsEveryKeeperAndStaysZeroInLaterScenes) {
    kaleci_2::kaleci_hiz = 2;
    pb_test::TestWorld w;
    w.load_json(R"({"objects": [)" + keeper("A", 0, true) + "," + keeper("B", 5, true) + "]}");
    w.frames(5, dt);
    kaleci_2::kaleci_hiz = 0;  // as a goal does
    // Read after the speed is set to 0 and before the next frame, so any later movement shows as a
    // difference.
    const float a = w.obj("A").transform().position().x, b = w.obj("B").transform().position().x;
    // Proves that the keepers were moving, without which the checks for standing still would mean
    // nothing.
    EXPECT_GT(a, 0);
    w.frames(20, dt);
    EXPECT_EQ(w.obj("A").transform().position().x, a);
    EXPECT_EQ(w.obj("B").transform().position().x, b);

    // Loads a second scene into the same world without setting the speed again, so the new keeper
    // starts with the 0 left in the static.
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
    // The animator must still be off after loading, so that the first frame is what turns it on.
    ASSERT_FALSE(anim.enabled());
    w.frames(1, dt);
    EXPECT_TRUE(anim.enabled());
    // Switching it off by hand tells a component that enables it in each frame from one that does
    // so only at the start.
    anim.set_enabled(false);
    w.frames(1, dt);
    EXPECT_TRUE(anim.enabled());
}

// ---- rotators --------------------------------------------------------------------------------------

// The angle about one of the object's own axes, for an object turned about that axis only.
float angle_about(const pb::GameObject& o, int axis) {
    // Reading one Euler component is enough here because the rotation is about a single axis; with
    // mixed rotations the three values would depend on each other.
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
    // Ten frames and the extra turn at the start make 11 turns of 0.2 degrees, 2.2 in total.
    EXPECT_NEAR(angle_about(bar, 2), 11 * 10 * dt, 1e-4);
    EXPECT_NEAR(angle_about(bar, 0), 0, 1e-4);
    EXPECT_NEAR(angle_about(bar, 1), 0, 1e-4);
    w.engine->set_time_scale(0);
    // Taken with time already stopped, and compared without tolerance after ten more frames.
    const float frozen = angle_about(bar, 2);
    w.frames(10, dt);
    EXPECT_EQ(angle_about(bar, 2), frozen);
}

// The two three-part types differ in the name of their first field and in the axis: 0 for x, 1 for
// y, 2 for z.
struct ThreePartCase {
    const char* type;
    const char* first_field;
    int axis;
};

TEST(RotatorTest, TheMiddlePartTurnsAgainstTheOtherTwoAndAnEngelVolumeReversesAllThree) {
    for (const ThreePartCase c : {ThreePartCase{"ip_hareket", "ip", 1}, ThreePartCase{"salincak", "salincak_1", 0}}) {
        pb_test::TestWorld w;
        // Both volumes start far below the rig, out of its reach. Moving one to the origin later
        // puts it over the rig's box and so produces the trigger entry at a chosen frame.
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
        // The middle part carries the opposite sign, so an angle of 4 stands for 4, -4 and 4
        // degrees.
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
        // Turns are 20 * 0.02 = 0.4 degrees. Twenty of them reached 8, and the first one back
        // gives 7.6, or 19 turns.
        expect_turned(19 * 20 * dt, "reversed");
        w.frames(9, dt);
        // Nine more turns back bring 7.6 down to 4. The volume still overlaps the rig during these
        // frames, so staying inside must not reverse it again.
        expect_turned(10 * 20 * dt, "turning back");
    }
}

TEST(RotatorTest, KureIsStillForFiveSecondsThenTurnsOneDegreePerPhysicsStep) {
    pb_test::TestWorld w;
    w.load_json(R"({"objects": [{"name": "Sphere", "components": [{"type": "küre"}]}]})");
    pb::GameObject& sphere = w.obj("Sphere");
    w.frames(245, dt);  // 4.9 s
    // A unit quaternion has w = 1 when there is no rotation, so this exact check covers all axes
    // at once.
    EXPECT_EQ(sphere.transform().local_rotation().w, 1) << "not turned at all";
    w.frames(55, dt);  // 6 s: every step from then on brings one turn due
    // By now about 50 one-degree turns have been made. Later checks are relative to this angle,
    // which keeps them independent of the exact step in which the first turn fell.
    const float at_six = angle_about(sphere, 2);
    EXPECT_LT(at_six, -45);
    w.frames(10, dt);
    EXPECT_NEAR(angle_about(sphere, 2), at_six - 10, 1e-3);
    EXPECT_NEAR(angle_about(sphere, 0), 0, 1e-3);
    EXPECT_NEAR(angle_about(sphere, 1), 0, 1e-3);
}

// ---- figures ---------------------------------------------------------------------------------------

std::string figure_scene(const std::string& type, bool with_animator) {
    // The object always has an animator; with_animator only decides whether the component's "anim"
    // field refers to it. That is why the tests can read figure.animator() in both cases.
    return R"({"objects": [{"name": "Figure", "rotation": [0, 90, 0], "animator": {},
        "collider": {"size": [1, 1, 1]},
        "components": [{"type": ")" + type + R"(", "fields": {"anim": )" + (with_animator ? "\"Figure\"" : "null") +
           "}}]}]}";
}

TEST(FigureTest, HareketWalksAFixedStepPerPhysicsStepWhileDIsHeld) {
    for (const bool with_animator : {true, false}) {
        pb_test::TestWorld w;
        w.load_json(figure_scene("hareket", with_animator));
        pb::GameObject& figure = w.obj("Figure");
        pb::Animator& anim = *figure.animator();
        // Lets the component start before a key goes down, so the following five frames are the
        // ones that count.
        w.frames(1, dt);
        w.engine->key(pb::Key::d, true);
        w.frames(5, dt);
        // Its own z axis, turned a quarter about y, is world +x; a missing animator skips only the animator.
        EXPECT_NEAR(figure.transform().position().x, 5 * 0.2f, 1e-4) << with_animator;
        EXPECT_NEAR(figure.transform().position().z, 0, 1e-4);
        // Without the reference the parameter keeps its 0 although the figure walks.
        EXPECT_EQ(anim.integer("hareket"), with_animator ? 1 : 0);
        w.engine->key(pb::Key::d, false);
        w.frames(5, dt);
        // The position must not change after the release: still five steps of 0.2, or 1 unit.
        EXPECT_NEAR(figure.transform().position().x, 5 * 0.2f, 1e-4);
        EXPECT_EQ(anim.integer("hareket"), 0);
    }
}

TEST(FigureTest, HareketJumpsOnSpaceAndLiftsOnlyIfSpaceGoesDownAgainWhenZamanRuns) {
    // Where zaman runs: the frame in which the delayed call leaves the scheduler.
    int zaman_frame = 0;
    {
        pb_test::TestWorld w;
        w.load_json(figure_scene("hareket", true));
        w.frames(1, dt);
        tap(w, pb::Key::space);
        // The tap must have queued exactly one delayed call, since the loop below takes an empty
        // scheduler as the sign that it ran.
        ASSERT_EQ(w.engine->scheduler().pending(), 1u);
        // The limit of 50 ends the loop if the call never leaves the scheduler; the assertion
        // after it then fails.
        while (w.engine->scheduler().pending() > 0 && zaman_frame < 50) {
            w.frames(1, dt);
            ++zaman_frame;
        }
        ASSERT_LT(zaman_frame, 50);
        EXPECT_GE(zaman_frame, 4);  // 0.1 s of 0.02 s frames
    }
    struct Case {
        bool again;
        float lift;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        pb_test::TestWorld w;
        w.load_json(figure_scene("hareket", true));
        pb::GameObject& figure = w.obj("Figure");
        w.frames(1, dt);
        tap(w, pb::Key::space);
        EXPECT_EQ(figure.animator()->trigger_count("jump"), 1);
        // Stops one frame before the delayed call. If it runs in the fifth frame, four pass here
        // and the fifth is the one in which Space does or does not go down again.
        w.frames(zaman_frame - 1, dt);
        if (c.again) tap(w, pb::Key::space);
        else w.frames(1, dt);
        EXPECT_NEAR(figure.transform().position().y, c.lift, 1e-4) << c.again;
        // The lift also carries the figure 0.1 along its own z axis, which is world x here.
        EXPECT_NEAR(figure.transform().position().x, c.lift * 0.1f, 1e-4) << c.again;
        w.frames(10, dt);  // the second zaman finds no Space going down
        EXPECT_NEAR(figure.transform().position().y, c.lift, 1e-4) << c.again;
    }
}

TEST(FigureTest, Hareket2WalksBackWhileAIsHeldAndCrouchesWhileCIsHeld) {
    pb_test::TestWorld w;
    w.load_json(figure_scene("hareket2", true));
    pb::GameObject& figure = w.obj("Figure");
    pb::Animator& anim = *figure.animator();
    w.frames(1, dt);
    struct Case {
        bool a, c;
    };
    // The expected position carries over from case to case, because all of them run in one world:
    // -0.4, -0.4, -0.8, -0.8.
    float x = 0;
    for (const Case k : {Case{true, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
        // Both keys are set in each case, which also releases those held in the case before.
        w.engine->key(pb::Key::a, k.a);
        w.engine->key(pb::Key::c, k.c);
        w.frames(5, dt);
        if (k.a) x -= 5 * 0.08f;
        EXPECT_NEAR(figure.transform().position().x, x, 1e-4) << k.a << k.c;
        EXPECT_EQ(anim.integer("geri"), k.a ? 1 : 0);
        EXPECT_EQ(anim.integer("crouch"), k.c ? 1 : 0);
    }
}

TEST(FigureTest, AnEngelCollisionFiresCarpmaAndHareket2FiresItAgainThreeSecondsLater) {
    struct Case {
        const char* type;
        const char* tag;
        int at_once, after_three_seconds;
    };
    // The two types share the collision but only hareket2 repeats the trigger. The rows with other
    // tags show that the contact alone fires nothing.
    for (const Case c : {Case{"hareket2", "engel", 1, 2}, Case{"engel1", "engel", 1, 1}, Case{"hareket2", "Ground", 0, 0},
                         Case{"engel1", "Player", 0, 0}}) {
        pb_test::TestWorld w;
        nlohmann::json scene = nlohmann::json::parse(figure_scene(c.type, true));
        // The hitter starts 10 units away, so the scene begins without a contact.
        scene["objects"].push_back({{"name", "Hitter"}, {"tag", c.tag}, {"position", {0, 0, 10}},
                                    {"collider", {{"size", {1, 1, 1}}}}, {"body", {{"kind", "kinematic"}}}});
        w.load_json(scene.dump());
        pb::Animator& anim = *w.obj("Figure").animator();
        w.frames(1, dt);
        // Two unit boxes with centres 0.5 apart overlap, which gives the collision in the next
        // step.
        w.obj("Hitter").transform().set_position({0, 0, 0.5f});
        w.frames(1, dt);
        EXPECT_EQ(anim.trigger_count("carpma"), c.at_once) << c.type << " " << c.tag;
        // The checks at about 2.9 s and 3.1 s enclose the three-second delay from both sides, so a
        // repeat that comes early fails as well as one that never comes.
        w.seconds(2.9, dt);
        EXPECT_EQ(anim.trigger_count("carpma"), c.at_once) << c.type << " " << c.tag;
        w.seconds(0.2, dt);
        EXPECT_EQ(anim.trigger_count("carpma"), c.after_three_seconds) << c.type << " " << c.tag;
    }
}

TEST(FigureTest, AdamKosmaKeepsItsOwnAnimatorOnWhileBuyukfinalSwitchesItsOnOnce) {
    struct Case {
        const char* type;
        const char* fields;
        bool every_frame;
    };
    // adam_kosma gets no fields and works on the animator of its own object, while büyükfinal
    // needs a reference to it.
    for (const Case c : {Case{"adam_kosma", "{}", true}, Case{"büyükfinal", R"({"anim": "Dancer"})", false}}) {
        pb_test::TestWorld w;
        w.load_json(R"({"objects": [{"name": "Dancer", "animator": {"enabled": false},
            "components": [{"type": ")" + std::string(c.type) + R"(", "fields": )" + c.fields + "}]}]}");
        pb::Animator& anim = *w.obj("Dancer").animator();
        ASSERT_FALSE(anim.enabled());
        w.frames(1, dt);
        EXPECT_TRUE(anim.enabled()) << c.type;
        // Both types have switched the animator on by now; after this only the one that acts in
        // every frame brings it back.
        anim.set_enabled(false);
        w.frames(1, dt);
        EXPECT_EQ(anim.enabled(), c.every_frame) << c.type;
    }
}

}  // namespace
