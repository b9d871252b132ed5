// The frame contract the game relies on: order of steps, delayed calls, time scale 0, scene loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

// Shared by all the recorders in this namespace and filled in call order, so one comparison checks
// the order across several objects. It outlives a test, which is why SetUp clears it.
std::vector<std::string> journal;

// Records every lifecycle call as "<object>.<step>".
class Probe : public pb::Behaviour {
public:
    int tick = 0;
    void on_create() override { note("create"); }
    void on_start() override { note("start"); }
    void on_update() override {
        note("update");
        last_frame_time = world().frame_time();
    }
    void on_physics_step() override { note("physics"); }
    void on_collision_begin(pb::GameObject& other) override { note("collision:" + other.name()); }
    void on_trigger_enter(pb::GameObject& other) override { note("trigger:" + other.name()); }

    void a() { note("a"); }
    void b() { note("b"); }
    void c() { note("c"); }
    // Schedules with no delay while the engine is already running delayed calls, so the new call
    // is due at once. The test on nested scheduling checks that it still waits a frame.
    void again() {
        note("again");
        invoke(&Probe::a, 0);
    }
    void schedule_a(double d) { invoke(&Probe::a, d); }
    void schedule_again(double d) { invoke(&Probe::again, d); }
    void schedule_b(double d) { invoke(&Probe::b, d); }
    void schedule_c(double d) { invoke(&Probe::c, d); }
    void cancel_a() { cancel_invoke(&Probe::a); }
    // Bound to a button by name. The journal entry and the switching off of the flag come after
    // the load request on purpose: both can be seen only if the rest of the action still runs
    // against the old scene.
    void go_to_scene_1() {
        world().load_scene(1);
        note("after-load-request");
        if (auto* flag = world().find("Flag")) flag->set_active(false);
    }

    // Kept from the latest update so a test can read it once the frame is over. The start value -1
    // is no frame time, so it shows that no update has run.
    float last_frame_time = -1;
    // Lives outside the world, so neither a scene load nor a new fixture resets it. A test that
    // needs a certain value must set it first.
    static inline int statics_survive = 0;

private:
    void note(const std::string& what) { journal.push_back(object().name() + "." + what); }
};

struct FrameTest : ::testing::Test {
    pb_test::TestWorld w{false};
    void SetUp() override {
        journal.clear();
        // The fixture scenes refer to the behaviour and its action by name, so both must be
        // registered before a test calls load_now.
        w.registry.add<Probe>("Probe").action("go_to_scene_1", &Probe::go_to_scene_1);
    }
    // The object takes ownership through the unique_ptr. The cast back holds because the behaviour
    // handed over on this line is a Probe.
    Probe& probe(pb::GameObject& o) { return static_cast<Probe&>(o.add_behaviour(std::make_unique<Probe>(), "Probe")); }
    // Copies the journal and then empties it, so each expectation sees just what happened since
    // the previous take().
    std::vector<std::string> take() {
        auto j = journal;
        journal.clear();
        return j;
    }
    // The delayed calls only, without the per-frame steps.
    std::vector<std::string> take_calls() {
        // Drains the whole journal, so the filtered steps are gone too. Create, start and
        // collision entries are not filtered out, which is why the tests run a first frame and
        // call take() before the frames they examine.
        std::vector<std::string> calls;
        for (const auto& j : take())
            if (j.find(".update") == std::string::npos && j.find(".physics") == std::string::npos) calls.push_back(j);
        return calls;
    }
};

TEST_F(FrameTest, OneFrameRunsItsStepsInTheDocumentedOrder) {
    auto& ground = w.engine->create("Ground");
    ground.add<pb::Collider>().size = {10, 1, 10};
    // The box is 1 high and centred at -0.5, so its top lies at y 0, right under the ball centred
    // at 0.5.
    ground.transform().set_local_position({0, -0.5f, 0});
    auto& ball = w.engine->create("Ball");
    ball.add<pb::Collider>().shape = pb::ShapeKind::sphere;
    ball.add<pb::Rigidbody>();
    ball.transform().set_local_position({0, 0.5f, 0});  // touching from the first step
    Probe& p = probe(ball);
    auto& other = w.engine->create("Other");
    probe(other);

    // A call due in the first frame comes after the updates.
    p.schedule_a(0);
    // A frame of 0.02 s holds one physics step, so each probe notes it once. Creates come for both
    // objects before either start. Ground carries no probe, so just the ball's side of the
    // collision is written down.
    w.engine->frame(0.02f);
    EXPECT_EQ(take(), (std::vector<std::string>{"Ball.create", "Other.create", "Ball.start", "Other.start",
                                                "Ball.physics", "Other.physics", "Ball.collision:Ground",
                                                "Ball.update", "Other.update", "Ball.a"}));
    // The pair still touches, so no collision begins again, and the delayed call was used up in
    // the first frame.
    w.engine->frame(0.02f);
    EXPECT_EQ(take(), (std::vector<std::string>{"Ball.physics", "Other.physics", "Ball.update", "Other.update"}));
}

TEST_F(FrameTest, DelayedCallsRunByDueTimeThenInSchedulingOrder) {
    Probe& p = probe(w.engine->create("P"));
    w.frames(1);
    take();
    // Three calls share the due time 0.3 and are scheduled as c, b, a. That is the reverse of name
    // order, so a tie broken by anything but scheduling order would show. The a due at 0.1 stays a
    // separate call from the a due at 0.3.
    p.schedule_c(0.3);
    p.schedule_a(0.1);
    p.schedule_b(0.3);
    p.schedule_a(0.3);
    // Stops between the two due times; the next 0.2 s reaches 0.4 and passes the second.
    w.seconds(0.2);
    EXPECT_EQ(take_calls(), std::vector<std::string>{"P.a"});
    w.seconds(0.2);
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"P.c", "P.b", "P.a"}));
}

TEST_F(FrameTest, CancelDropsEveryPendingCallOfThatMethodOnly) {
    Probe& p = probe(w.engine->create("P"));
    Probe& q = probe(w.engine->create("Q"));
    w.frames(1);
    p.schedule_a(0.1);
    p.schedule_a(0.5);
    p.schedule_b(0.1);
    q.schedule_a(0.1);
    // Takes out both pending a calls of P, due at 0.1 and 0.5. P's b shares their object and Q's a
    // shares their method, so the two that remain show that object and method must both match.
    p.cancel_a();
    take();
    // Runs past 0.5 as well, so a call missing from the journal was cancelled and is not merely
    // still waiting.
    w.seconds(1);
    EXPECT_EQ(take_calls(), (std::vector<std::string>{"P.b", "Q.a"}));
}

TEST_F(FrameTest, ACallScheduledWhileCallsRunWaitsForTheNextFrame) {
    Probe& p = probe(w.engine->create("P"));
    w.frames(1);
    // Due in the very next frame. There again() asks for a() with delay 0, and a() must appear one
    // frame later. If calls added meanwhile ran in the same frame, a method that keeps invoking
    // itself with delay 0 would never let the frame end.
    p.schedule_again(0.02);
    take();
    w.frames(1);
    EXPECT_EQ(take_calls(), std::vector<std::string>{"P.again"});
    w.frames(1);
    EXPECT_EQ(take_calls(), std::vector<std::string>{"P.a"});
}

TEST_F(FrameTest, ALoadRequestedInsideAnActionHappensAfterIt) {
    w.engine->set_scene_dir(PB_TEST_FIXTURES "/engine_scenes");
    std::string error;
    ASSERT_TRUE(w.engine->load_now(0, &error)) << error;
    w.frames(1);
    take();
    pb::GameObject& button = w.obj("Button");
    // Press and release run the bound action without a frame in between, so the journal holds the
    // action's own entry and no lifecycle steps.
    ASSERT_TRUE(w.engine->press(button));
    ASSERT_TRUE(w.engine->release(button));
    // The whole action ran against the current scene, and the scene is still there.
    EXPECT_EQ(take(), (std::vector<std::string>{"Caller.after-load-request"}));
    EXPECT_FALSE(w.obj("Flag").active_self());
    EXPECT_EQ(w.engine->scene_index(), 0);
    // The pending load is carried out by this frame: the index moves from 0 to 1 and the objects
    // of the old scene are gone.
    w.frames(1);
    EXPECT_EQ(w.engine->scene_index(), 1);
    EXPECT_EQ(w.engine->find("Caller"), nullptr);
    EXPECT_NE(w.engine->find("SecondSceneObject"), nullptr);
}

TEST_F(FrameTest, TimeScaleSurvivorsAndStaticsCarryOverALoad) {
    w.engine->set_scene_dir(PB_TEST_FIXTURES "/engine_scenes");
    std::string error;
    ASSERT_TRUE(w.engine->load_now(0, &error)) << error;
    w.frames(1);
    pb::GameObject& keeper = w.obj("Flag");
    w.engine->keep_across_loads(keeper);
    Probe::statics_survive = 7;
    // Time is stopped before the load is requested, so the test also shows that a load goes
    // through at scale 0 and does not set the scale back to 1.
    w.engine->set_time_scale(0);
    w.engine->load_scene(1);
    w.frames(1);
    ASSERT_EQ(w.engine->scene_index(), 1);
    // Compares addresses, not just names: the survivor must be the same object, not a new one with
    // its name.
    EXPECT_EQ(w.engine->find("Flag"), &keeper);
    EXPECT_EQ(w.engine->find("Caller"), nullptr);
    EXPECT_EQ(w.engine->time_scale(), 0.0f);
    EXPECT_EQ(Probe::statics_survive, 7);
    // Survivors come first in the order of the world.
    EXPECT_EQ(w.engine->objects().front().get(), &keeper);
}

TEST_F(FrameTest, AtTimeScaleZeroNothingComesDueAndNoPhysicsStepsButUpdatesRun) {
    auto& ball = w.engine->create("Ball");
    ball.add<pb::Collider>().shape = pb::ShapeKind::sphere;
    ball.add<pb::Rigidbody>().use_gravity = true;
    ball.transform().set_local_position({0, 10, 0});
    Probe& p = probe(ball);
    w.frames(1);
    // Due 0.05 s of game time after the first frame, so it is still pending when time stops.
    p.schedule_a(0.05);
    w.engine->set_time_scale(0);
    take();
    // Read after the first frame, in which the ball may already have begun to fall, so the
    // comparison covers the stopped frames alone.
    const pb::Vec3 before = ball.transform().position();
    // A hundred frames of 0.02 s are 2 s of real time, far beyond the 0.05 s delay. Game time must
    // stay at the 0.02 s of the first frame, and with it the pending call and the falling ball.
    w.frames(100);
    auto calls = take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Ball.update"), 100);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Ball.physics"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Ball.a"), 0);
    EXPECT_EQ(p.last_frame_time, 0.0f);
    EXPECT_EQ(ball.transform().position(), before);
    EXPECT_NEAR(w.engine->game_time(), 0.02, 1e-6);

    w.engine->set_time_scale(1);
    // Three frames add 0.06 s of game time, which passes the 0.05 s delay: the held call runs once
    // and the ball falls again.
    w.frames(3);
    calls = take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Ball.a"), 1);
    EXPECT_LT(ball.transform().position().y, before.y);
}

TEST_F(FrameTest, AnObjectThatStartsInactiveStartsOnItsFirstActiveFrame) {
    auto& o = w.engine->create("Late");
    probe(o);
    // Switched off before any frame has run, so even on_create is still to come. Create and start
    // then both wait for the frame in which the object is active.
    o.set_active(false);
    w.frames(3);
    EXPECT_TRUE(take().empty());
    o.set_active(true);
    w.frames(1);
    EXPECT_EQ(take(), (std::vector<std::string>{"Late.create", "Late.start", "Late.physics", "Late.update"}));
}

TEST_F(FrameTest, ADestroyedObjectIsNotFoundAtOnceAndItsCallsAreDropped) {
    auto& o = w.engine->create("Doomed");
    Probe& p = probe(o);
    auto& child = w.engine->create("Child", o);
    w.frames(1);
    p.schedule_a(0.1);
    w.engine->destroy(o);
    EXPECT_EQ(w.engine->find("Doomed"), nullptr);
    EXPECT_EQ(w.engine->find("Child"), nullptr);
    // No frame has run since destroy(), so the child can still be asked. The object leaves the
    // world at the end of a frame, and such references must not be used after that.
    EXPECT_TRUE(child.destroyed());
    take();
    w.seconds(1);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(w.engine->find_any("Doomed", true), nullptr);
}

// A recording behaviour for the frame of two physics steps: where its object stands, whether it
// finds another, and whether it removes itself.
class Stepper : public pb::Behaviour {
public:
    // Adds the x position to the update and call entries, which shows on which side of the
    // animator step each of them ran.
    bool report_x = false;
    bool destroy_in_update = false;
    std::string look_for;

    void on_physics_step() override { note("physics"); }
    void on_update() override {
        // Noted before the object destroys itself, so the last update still appears in the
        // journal.
        note(report_x ? "update x=" + x() : "update");
        if (destroy_in_update) world().destroy(object());
    }
    void on_collision_begin(pb::GameObject& other) override { note("collision:" + other.name()); }
    void later() {
        std::string what = report_x ? "call x=" + x() : "call";
        // An empty name means no lookup. Otherwise the entry tells whether the world still finds
        // the object at the moment of the call.
        if (!look_for.empty()) what += world().find(look_for) ? " finds " + look_for : " misses " + look_for;
        note(what);
    }
    void schedule_later(double delay) { invoke(&Stepper::later, delay); }

private:
    std::string x() const {
        char buf[16];
        // Three decimals hide float noise in the comparison: the sine of 135 degrees is written as
        // 0.707.
        std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(object().transform().local_position().x));
        return buf;
    }
    void note(const std::string& what) { journal.push_back(object().name() + "." + what); }
};

TEST_F(FrameTest, AFrameOfTwoPhysicsStepsThenUpdatesAnimatorsCallsAndTheRemovalAtItsEnd) {
    auto stepper = [&](pb::GameObject& o) -> Stepper& {
        return static_cast<Stepper&>(o.add_behaviour(std::make_unique<Stepper>(), "Stepper"));
    };
    // Creation order sets the expected order throughout. Floor gets a lower id than Ball, so it
    // hears of their contact first, and Doomed comes last, so it has updated like the others
    // before the delayed calls look for it.
    auto& floor = w.engine->create("Floor");
    floor.add<pb::Collider>().size = {10, 1, 10};
    floor.transform().set_local_position({0, -0.5f, 0});
    stepper(floor);
    auto& ball = w.engine->create("Ball");
    ball.add<pb::Collider>().shape = pb::ShapeKind::sphere;
    ball.add<pb::Rigidbody>();
    ball.transform().set_local_position({0, 0.5f, 0});  // touches the floor from the first step
    Stepper& ball_probe = stepper(ball);
    ball_probe.look_for = "Doomed";
    auto& swayer = w.engine->create("Swayer");
    pb::Animator& sway = swayer.add<pb::Animator>();
    sway.sway_distance = 1;
    sway.sway_period = 0.16f;  // a quarter period in 0.04 s: all the way out
    Stepper& swayer_probe = stepper(swayer);
    swayer_probe.report_x = true;
    auto& doomed = w.engine->create("Doomed");
    Stepper& doomed_probe = stepper(doomed);

    w.engine->frame(0);  // creation and start; no physics step, no sway
    take();
    ball_probe.schedule_later(0);
    swayer_probe.schedule_later(0);
    // Game time stands at 0 here. The next frame reaches 0.04, so the call is still pending when
    // its object is removed, and the two frames after it pass 0.05.
    doomed_probe.schedule_later(0.05);  // due after its object has gone
    doomed_probe.destroy_in_update = true;

    // Holds two physics steps of 0.02 s but a single round of updates, animators and delayed
    // calls.
    w.engine->frame(0.04f);
    EXPECT_EQ(take(), (std::vector<std::string>{
                          // first physics step, then its contact, to both objects, lower id first
                          "Floor.physics", "Ball.physics", "Swayer.physics", "Doomed.physics",
                          "Floor.collision:Ball", "Ball.collision:Floor",
                          // second physics step: the pair still touches, so nothing begins
                          "Floor.physics", "Ball.physics", "Swayer.physics", "Doomed.physics",
                          // updates, before the animator has moved anything this frame
                          "Floor.update", "Ball.update", "Swayer.update x=0.000", "Doomed.update",
                          // delayed calls, after the animators: the destroyed object is missed
                          "Ball.call misses Doomed", "Swayer.call x=1.000"}));
    const auto& objects = w.engine->objects();
    EXPECT_TRUE(std::none_of(objects.begin(), objects.end(), [&](const auto& o) { return o.get() == &doomed; }))
        << "the destroyed object leaves the world at the end of its frame";

    // Updates read the x left by the animator in the frame before. The first sees the position at
    // 0.04 s, a quarter period, so 1.000. The second sees 0.06 s, which is 0.375 of a period or
    // 135 degrees, so 0.707.
    w.engine->frame(0.02f);
    w.engine->frame(0.02f);
    EXPECT_EQ(take(), (std::vector<std::string>{"Floor.physics", "Ball.physics", "Swayer.physics", "Floor.update",
                                                "Ball.update", "Swayer.update x=1.000", "Floor.physics", "Ball.physics",
                                                "Swayer.physics", "Floor.update", "Ball.update",
                                                "Swayer.update x=0.707"}))
        << "the removed object's call is dropped with it";
}

}  // namespace

namespace {

// A run without a window takes no sound: the engine keeps a bounded number, the latest always last.
TEST(FrameSounds, SoundsNobodyTakesAreBoundedAndTheLatestIsKept) {
    pb_test::TestWorld w(false);
    auto& o = w.engine->create("Speaker");
    auto& source = o.add<pb::AudioSource>();
    source.clip = "kick";
    for (int i = 0; i < 10000; ++i) {
        // The volume serves as a serial number: the last event kept must carry 9999. No frame runs
        // in the loop and nothing takes the events.
        source.volume = static_cast<float>(i);
        source.play();
    }
    const auto& events = w.engine->audio_events();
    ASSERT_LE(events.size(), pb_engine::Engine::max_audio_events);
    // The lower bound leaves room to drop old events in bulk instead of one by one. Both are
    // assertions because back() below needs a list that is not empty.
    ASSERT_GE(events.size(), pb_engine::Engine::max_audio_events / 2);
    EXPECT_EQ(events.back().volume, 9999.0f);
    EXPECT_EQ(events.back().clip, "kick");
}

}  // namespace
