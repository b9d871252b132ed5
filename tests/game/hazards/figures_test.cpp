// Walking and animated figures.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/game.h"
#include "support/test_support.h"

namespace {

// Drives the figure components with keys, collisions and plain frames, and reads back position,
// animator integers and trigger counts. Most tests build a one-object scene from figure_scene and
// run it a physics step per frame, so that distances and delays can be counted in frames. The
// delayed reactions go through the engine's scheduler, which one test watches to find the exact
// frame of a call. The last test loads a shipped course instead.
constexpr float dt = 0.02f;  // one physics step per frame

// The key is down for exactly one frame, and that frame is part of any count of elapsed frames.
void tap(pb_test::TestWorld& w, pb::Key key) {
    w.engine->key(key, true);
    w.frames(1, dt);
    w.engine->key(key, false);
}

// ---- figures ---------------------------------------------------------------------------------------

std::string figure_scene(const std::string& type, bool with_animator) {
    // The object has an animator in both variants; only the component's reference to it becomes
    // null. The tests can therefore read the animator even where the component must leave it
    // alone.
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
        w.frames(1, dt);
        w.engine->key(pb::Key::d, true);
        w.frames(5, dt);
        // Its own z axis, turned a quarter about y, is world +x; a missing animator skips only the animator.
        EXPECT_NEAR(figure.transform().position().x, 5 * 0.2f, 1e-4) << with_animator;
        EXPECT_NEAR(figure.transform().position().z, 0, 1e-4);
        EXPECT_EQ(anim.integer("hareket"), with_animator ? 1 : 0);
        w.engine->key(pb::Key::d, false);
        w.frames(5, dt);
        // No coasting: the position stays at 1.0 once the key is up.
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
        ASSERT_EQ(w.engine->scheduler().pending(), 1u);
        // The limit of 50 frames keeps a call that never runs from hanging the test.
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
        // Stops one frame short, so that the tap or plain frame that follows is the very frame in
        // which zaman runs.
        w.frames(zaman_frame - 1, dt);
        if (c.again) tap(w, pb::Key::space);
        else w.frames(1, dt);
        // The lift is 1 up and 0.1 forward, which is world +x for this turned figure. Without a
        // second press at that moment the jump is an animation only.
        EXPECT_NEAR(figure.transform().position().y, c.lift, 1e-4) << c.again;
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
    // The expected position runs on through the cases: -0.4, -0.4, -0.8, -0.8. Crouching neither
    // moves the figure nor keeps it from walking.
    float x = 0;
    for (const Case k : {Case{true, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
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
    for (const Case c : {Case{"hareket2", "engel", 1, 2}, Case{"engel1", "engel", 1, 1}, Case{"hareket2", "Ground", 0, 0},
                         Case{"engel1", "Player", 0, 0}}) {
        pb_test::TestWorld w;
        nlohmann::json scene = nlohmann::json::parse(figure_scene(c.type, true));
        // The hitter starts ten units off, clear of the figure, so that the collision begins only
        // when the test moves it.
        scene["objects"].push_back({{"name", "Hitter"}, {"tag", c.tag}, {"position", {0, 0, 10}},
                                    {"collider", {{"size", {1, 1, 1}}}}, {"body", {{"kind", "kinematic"}}}});
        w.load_json(scene.dump());
        pb::Animator& anim = *w.obj("Figure").animator();
        w.frames(1, dt);
        // Both colliders are unit cubes, so a distance of 0.5 makes them overlap.
        w.obj("Hitter").transform().set_position({0, 0, 0.5f});
        w.frames(1, dt);
        EXPECT_EQ(anim.trigger_count("carpma"), c.at_once) << c.type << " " << c.tag;
        // Brackets the three seconds: about 2.9 s after the hit the count is unchanged, and 0.2 s
        // later the second trigger of hareket2 has come. For engel1 the count must stay at 1.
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
    // With no fields adam_kosma finds the animator on its own object, while büyükfinal is told
    // which one to use.
    for (const Case c : {Case{"adam_kosma", "{}", true}, Case{"büyükfinal", R"({"anim": "Dancer"})", false}}) {
        pb_test::TestWorld w;
        w.load_json(R"({"objects": [{"name": "Dancer", "animator": {"enabled": false},
            "components": [{"type": ")" + std::string(c.type) + R"(", "fields": )" + c.fields + "}]}]}");
        pb::Animator& anim = *w.obj("Dancer").animator();
        ASSERT_FALSE(anim.enabled());
        w.frames(1, dt);
        EXPECT_TRUE(anim.enabled()) << c.type;
        // The first frame switches the animator on for both types, so turning it off by hand is
        // what separates the one that does so every frame from the one that does it once.
        anim.set_enabled(false);
        w.frames(1, dt);
        EXPECT_EQ(anim.enabled(), c.every_frame) << c.type;
    }
}

}  // namespace

namespace {

// A shipped course's sliding wall: its right-hand stop flinches each time the bar runs into it.
TEST(FigureTest, TheStopOfAShippedSlidingWallFiresCarpmaWhenItsBarArrives) {
    pb_test::TestWorld w;
    std::string error;
    ASSERT_TRUE(w.engine->load_now(5, &error)) << error;
    pb::GameObject* stop = w.engine->find_any("SlidingWall5StopRight", true);
    ASSERT_NE(stop, nullptr);
    ASSERT_NE(stop->animator(), nullptr);
    // Eight seconds are 400 frames; the bar has to reach this stop at least once in them.
    w.seconds(8, dt);
    EXPECT_GE(stop->animator()->trigger_count("carpma"), 1);
}

}  // namespace
