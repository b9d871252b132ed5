// The games service component and its identifiers.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "game/online/game_service_ids.h"
#include "game/online/games.h"
#include "services/local_services.h"
#include "game/online/online_world.h"
#include "support/test_support.h"

namespace {

using pb_test::Online;

// Runs oyun_servisi in scenes built from short JSON and compares its calls with what the local
// games service recorded, then checks the form of the identifiers. The component's start activates
// the client once and requests sign-in, and its button actions depend on the result of that
// request. The activated client is kept in the static oyun_servisi::platform, which outlives a
// world. Tests that build a fresh world per case therefore clear it first.
constexpr float dt = 0.02f;

// Returns a single object without the surrounding list, so callers can append more objects after a
// comma; Online::scene adds the wrapper.
std::string service_object(int score = 0) {
    return R"({"name": "Service", "components": [{"type": "oyun_servisi", "fields": {"playerScore": )" +
           std::to_string(score) + "}}]}";
}

// ---- oyun_servisi ----------------------------------------------------------------------------------

TEST(GamesServiceTest, TwoStartsActivateTheClientOnceAndAskForSignInTwice) {
    pb_test::LogCapture log;
    Online o;
    // The counter doubles as the expected total: one sign-in request after the first start, two
    // after the second, while the activation count below stays at one.
    for (int start = 1; start <= 2; ++start) {
        o.scene(service_object());
        o.run(3);
        EXPECT_EQ(o.svc.games().sign_in_requests(), start);
    }
    EXPECT_EQ(o.svc.games().initialize_calls(), 1);
    EXPECT_EQ(o.svc.games().activate_calls(), 1);
    EXPECT_TRUE(o.svc.games().debug_logging());
    // Compares addresses: the static must point at this service's own client, not at a copy.
    EXPECT_EQ(oyun_servisi::platform, &o.svc.games().client());
    EXPECT_EQ(log.count("Logged in successfully"), 2);
}

TEST(GamesServiceTest, TheSignInResultIsOneLogLine) {
    struct Case {
        bool fails;
        const char* line;
        const char* not_line;
    };
    for (const Case c : {Case{false, "Logged in successfully", "Login Failed"}, Case{true, "Login Failed", "Logged in successfully"}}) {
        // The Online of the previous case is destroyed with its client, so the pointer is cleared
        // to make this case activate its own.
        oyun_servisi::platform = nullptr;
        pb_test::LogCapture log;
        Online o;
        o.svc.games().set_sign_in_fails(c.fails);
        o.scene(service_object());
        o.run(3);
        EXPECT_EQ(log.count(c.line), 1) << c.line;
        EXPECT_EQ(log.count(c.not_line), 0) << c.line;
        EXPECT_EQ(o.svc.games().is_signed_in(), !c.fails);
    }
}

TEST(GamesServiceTest, TheButtonsReportAndOpenScreensOnlyWhileSignedIn) {
    using Screen = pb_services::LocalGamesService::Screen;
    struct Case {
        const char* action;
        // The rows that open a screen leave this empty; it is compared just for actions that
        // report.
        pb_services::ReportKind kind;  // of the report, when the action reports
        bool reports;
        std::string id;
        double value;
        // The screen expected after a signed-in press; without sign-in the test expects none.
        Screen screen;
    };
    const Case cases[] = {
        {"AddScoreToLeaderboard", pb_services::ReportKind::score, true, GameServiceIds::leaderboard_score_table, -25,
         Screen::none},
        {"UnlockAchievement", pb_services::ReportKind::progress, true, pb_game::achievement_unlisted, 60, Screen::none},
        {"ShowLeaderboard", {}, false, "", 0, Screen::leaderboards},
        {"ShowAchievements", {}, false, "", 0, Screen::achievements},
    };
    for (const Case& c : cases) {
        // Four actions, signed out and signed in, make eight separate worlds, so no report or open
        // screen carries over.
        for (const bool signed_in : {false, true}) {
            oyun_servisi::platform = nullptr;
            Online o;
            o.svc.games().set_sign_in_fails(!signed_in);
            // Adds a button wired by name, for example to Service.oyun_servisi.ShowLeaderboard.
            // The score of -25 is set in the component's field, where AddScoreToLeaderboard picks
            // it up.
            o.scene(service_object(-25) + R"(, {"name": "Button", "ui": {}, "button": {"on_click": ["Service.oyun_servisi.)" +
                    c.action + R"("]}})");
            // Three frames let the sign-in finish before the press; the assertion below confirms
            // the state the row depends on.
            o.run(3);
            ASSERT_EQ(o.svc.games().is_signed_in(), signed_in);
            ASSERT_TRUE(o.w.engine->press(o.w.obj("Button")));
            ASSERT_TRUE(o.w.engine->release(o.w.obj("Button")));
            o.run(2);
            const auto& reports = o.svc.games().reports();
            // Signed out, the buttons do not even attempt a report. This differs from a goal's
            // progress, which goes out and is recorded as refused.
            if (!signed_in || !c.reports) {
                EXPECT_TRUE(reports.empty()) << c.action << " " << signed_in;
            } else {
                ASSERT_EQ(reports.size(), 1u) << c.action;
                EXPECT_EQ(reports[0].kind, c.kind) << c.action;
                EXPECT_EQ(reports[0].id, c.id) << c.action;
                EXPECT_EQ(reports[0].value, c.value) << c.action << ": a negative score goes unchanged";
            }
            EXPECT_EQ(o.svc.games().screen_up(), signed_in ? c.screen : Screen::none) << c.action << " " << signed_in;
        }
    }
}

TEST(GamesServiceTest, WithoutAGamesServiceNothingIsActivatedAndTheButtonsDoNothing) {
    oyun_servisi::platform = nullptr;  // another test's client, gone with its world
    pb_test::TestWorld w;  // no services at all
    w.load_json(R"({"objects": [)" + service_object(5) + "]}");
    w.frames(2, dt);
    auto* service = w.obj("Service").behaviour<oyun_servisi>();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(oyun_servisi::platform, nullptr);
    // Called directly, with platform still null: all four must return without using the client.
    service->AddScoreToLeaderboard();
    service->ShowLeaderboard();
    service->ShowAchievements();
    service->UnlockAchievement();
    EXPECT_FALSE(pb_game::signed_in());
}

TEST(GameServiceIdsTest, EighteenLettersOrDigitsSharingTheirFirstSixteenAndAllDistinct) {
    const std::vector<std::string> ids = {
        GameServiceIds::leaderboard_score_table,         GameServiceIds::achievement_amateur_player,
        GameServiceIds::achievement_young_star,          GameServiceIds::achievement_professional_player,
        GameServiceIds::achievement_master_foot,         GameServiceIds::achievement_star_of_ball,
        GameServiceIds::achievement_big_star,            GameServiceIds::achievement_ball_master,
        pb_game::achievement_unlisted,
    };
    for (const std::string& id : ids) {
        EXPECT_EQ(id.size(), 18u) << id;
        // The cast matters because std::isalnum is undefined for negative values other than EOF,
        // and plain char may be signed.
        for (const char ch : id) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch))) << id;
        // With 18 characters and the first 16 shared, two identifiers can differ just in their
        // last two.
        EXPECT_EQ(id.substr(0, 16), ids[0].substr(0, 16)) << id;
    }
    // A set drops duplicates, so equal sizes mean that no two identifiers are the same.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
}

}  // namespace
