// The amateur-level-2 progress report reaches the games service whether or not an oyun_servisi
// activated the client before it, and the client is still activated only once per process.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/level_test_doubles.h"
#include "game/game.h"
#include "game/online/game_service_ids.h"
#include "game/online/games.h"
#include "services/local_services.h"
#include "support/test_support.h"

namespace {

// Plays an amateur-level-2 goal against the local games service and checks what the service
// records when the client was started earlier, was never started, or gets its service component
// afterwards. Both tests drive the same loop: pump the service at the engine's real time, then run
// one frame, so that service results and game code take turns. The client hangs on a static
// pointer that outlives a world, so the game's statics are reset before and after the tests.
constexpr float dt = 0.02f;

TEST(GamesClientOnDemand, YoungStarProgressGoesOutWithOrWithoutAnEarlierServiceStart) {
    struct Row {
        bool service_started_first;
        bool sign_in_works;
        int reports;            // score (signed in only) and the progress of 40
        bool progress_accepted;
    };
    const Row rows[] = {
        {false, true, 1, false},  // no sign-in ever asked for: the report is made and refused
        {true, true, 2, true},
        {true, false, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("service first: ") + (row.service_started_first ? "yes" : "no") +
                     ", sign-in works: " + (row.sign_in_works ? "yes" : "no"));
        pb_game::reset_statics_for_tests();
        pb_services::LocalServices svc{""};
        svc.games().set_sign_in_fails(!row.sign_in_works);
        // Declared after svc, so it is destroyed first and the engine does not outlive the
        // services it was given.
        pb_test::TestWorld w;
        w.engine->set_services(svc.services());
        // Since 0.02f is slightly below 0.02, ten steps stop just short of 0.2 and run(0.2) makes
        // eleven frames.
        auto run = [&](double seconds) {
            for (double t = 0; t < seconds; t += dt) {
                svc.pump(w.engine->real_time());
                w.frames(1, dt);
            }
        };
        if (row.service_started_first) {
            w.load_json(R"({"objects": [{"name": "Service", "components": [{"type": "oyun_servisi"}]}]})");
            run(0.2);
        }
        // Loading replaces the scene that held the service component, so in the second and third
        // rows the goal has to find the client that was activated earlier.
        w.load_json(pb_level_test::goal_scene("gol_ses_lvl2", 2));
        run(0.1);
        w.obj("GoalTrigger").behaviour<pb::Behaviour>()->on_trigger_enter(w.obj("Ball"));
        run(3.2);

        EXPECT_EQ(svc.games().activate_calls(), 1);
        EXPECT_EQ(svc.games().initialize_calls(), 1);
        // Fatal on a mismatch, because back() below needs a non-empty list.
        ASSERT_EQ(svc.games().reports().size(), static_cast<std::size_t>(row.reports));
        const auto& last = svc.games().reports().back();
        EXPECT_EQ(last.kind, pb_services::ReportKind::progress);
        EXPECT_EQ(last.id, GameServiceIds::achievement_young_star);
        EXPECT_DOUBLE_EQ(last.value, 40.0);
        // A refused report is still recorded, so a player who is not signed in shows up as one
        // entry with accepted false.
        EXPECT_EQ(last.accepted, row.progress_accepted);
        // The score goes out before the progress, which is why back() above is the progress report
        // in every row.
        if (row.reports == 2) {
            EXPECT_EQ(svc.games().reports()[0].kind, pb_services::ReportKind::score);
            EXPECT_DOUBLE_EQ(svc.games().reports()[0].value, 10.0);
        }
    }
    pb_game::reset_statics_for_tests();
}

TEST(GamesClientOnDemand, AServiceStartAfterTheGoalSignsInWithoutASecondActivation) {
    pb_game::reset_statics_for_tests();
    pb_services::LocalServices svc{""};
    pb_test::TestWorld w;
    w.engine->set_services(svc.services());
    w.load_json(pb_level_test::goal_scene("gol_ses_lvl2", 2));
    w.frames(2, dt);
    w.obj("GoalTrigger").behaviour<pb::Behaviour>()->on_trigger_enter(w.obj("Ball"));
    // 200 frames of 0.02 make about four seconds, time for the goal to make its report.
    for (int i = 0; i < 200; ++i) {
        svc.pump(w.engine->real_time());
        w.frames(1, dt);
    }
    ASSERT_NE(oyun_servisi::platform, nullptr);
    // The goal activates the client without asking for sign-in; that request comes from the
    // component loaded next.
    EXPECT_EQ(svc.games().sign_in_requests(), 0);
    w.load_json(R"({"objects": [{"name": "Service", "components": [{"type": "oyun_servisi"}]}]})");
    w.frames(1, dt);
    // Pumping one second ahead lets the sign-in requested in the previous frame complete without
    // running more frames.
    svc.pump(w.engine->real_time() + 1);
    EXPECT_EQ(svc.games().activate_calls(), 1);
    EXPECT_EQ(svc.games().sign_in_requests(), 1);
    EXPECT_TRUE(svc.games().is_signed_in());
    pb_game::reset_statics_for_tests();
}

}  // namespace
