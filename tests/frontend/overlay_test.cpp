// What the local services put on screen and how the player closes it.
#include <gtest/gtest.h>

#include "frontend/focus_nav.h"
#include "frontend/overlay.h"
#include "services/local_services.h"
#include "support/test_support.h"

namespace {

using pb_frontend::OverlayAction;

// The advert unit most of these tests create. It counts as a test unit where a test hands it to
// set_test_unit.
constexpr const char* unit = "ad-1234567890123456/1234567890";

class FrontendOverlay : public ::testing::Test {
protected:
    // A snapshot of what the services show at this moment, for a 1280x720 window. It does not
    // follow later changes, so the tests take a new one after each step.
    pb_frontend::OverlayView view() { return pb_frontend::describe_overlay(services, 1280, 720); }
    std::pair<float, float> centre(const pb::Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

    pb_services::LocalServices services{std::filesystem::path{}};
};

// Both banners are told to show before they have loaded. The request is remembered: nothing is up
// until the pump at 1.0, and then both appear without a second call.
TEST_F(FrontendOverlay, BannersSitInTheirCornerAndOnlyTestUnitsSayTest) {
    services.ads().set_test_unit(unit);
    services.pump(0);
    auto bottom = services.ads().create_banner(unit, pb::BannerSize::standard, pb::BannerPosition::bottom);
    auto top = services.ads().create_banner("ad-9999999999999999/9999999999", pb::BannerSize::standard,
                                            pb::BannerPosition::top_left);
    bottom->load({});
    top->load({});
    bottom->show();
    top->show();
    EXPECT_TRUE(view().banners.empty()) << "nothing shows before the adverts have loaded";
    services.pump(1.0);
    const auto v = view();
    ASSERT_EQ(v.banners.size(), 2u);
    EXPECT_FALSE(v.suspends_game());
    // The banners come in the order they were created, bottom first. That one is 320 wide and
    // centred, so it spans x 480 to 800 at the very bottom, and (640, 25) lies on it.
    const pb::Rect b = v.banners[0].rect, t = v.banners[1].rect;
    EXPECT_FLOAT_EQ(b.x, (1280 - 320) / 2.0f);
    EXPECT_FLOAT_EQ(b.y, 0);
    EXPECT_FLOAT_EQ(b.w, 320);
    EXPECT_FLOAT_EQ(b.h, 50);
    EXPECT_FLOAT_EQ(t.x, 0);
    EXPECT_FLOAT_EQ(t.y, 720 - 50);
    EXPECT_TRUE(v.banners[0].is_test);
    EXPECT_FALSE(v.banners[1].is_test);
    // A press on a banner is swallowed so that it does not reach the game underneath, while one
    // beside the banners is left to the game. Unlike a full-screen advert, banners do not suspend
    // play.
    EXPECT_EQ(pb_frontend::overlay_hit(v, 640, 25), OverlayAction::absorb);
    EXPECT_EQ(pb_frontend::overlay_hit(v, 640, 360), OverlayAction::none);
    bottom->destroy();
    EXPECT_EQ(view().banners.size(), 1u);
}

// The pump takes the time on the clock, not a step. The advert goes up at 1.0 and may be closed 3
// seconds later: at 3.5 only 2.5 have passed and it stays, at 4.1 it is 3.1 and it closes.
TEST_F(FrontendOverlay, TheFullScreenAdvertClosesOnlyOnceItsWaitIsOver) {
    services.ads().set_closable_after(3.0);
    services.pump(0);
    auto ad = services.ads().create_interstitial(unit);
    ad->load({});
    services.pump(0.6);
    ASSERT_TRUE(ad->is_loaded());
    ad->show();
    EXPECT_FALSE(view().fullscreen.has_value()) << "it goes up on the next pump";
    services.pump(1.0);
    ASSERT_TRUE(services.ads().fullscreen_up());
    services.pump(3.5);
    auto v = view();
    ASSERT_TRUE(v.fullscreen.has_value());
    EXPECT_TRUE(v.suspends_game());
    EXPECT_FALSE(v.fullscreen->close.enabled);
    // The centre of the close button is kept for the second half of the test, which relies on the
    // button staying in place when it becomes enabled.
    auto [cx, cy] = centre(v.fullscreen->close.rect);
    EXPECT_EQ(pb_frontend::overlay_hit(v, cx, cy), OverlayAction::absorb);  // too early: nothing happens
    EXPECT_EQ(pb_frontend::overlay_hit(v, 10, 10), OverlayAction::absorb);  // the game below gets nothing
    // The wait is enforced here as well as in the hit test: asking for the close directly is
    // refused with false and leaves the advert up.
    EXPECT_FALSE(pb_frontend::apply_overlay_action(services, OverlayAction::close_fullscreen));
    EXPECT_TRUE(services.ads().fullscreen_up());

    services.pump(4.1);
    v = view();
    ASSERT_TRUE(v.fullscreen.has_value());
    EXPECT_TRUE(v.fullscreen->close.enabled);
    EXPECT_EQ(pb_frontend::overlay_hit(v, cx, cy), OverlayAction::close_fullscreen);
    EXPECT_TRUE(pb_frontend::apply_overlay_action(services, OverlayAction::close_fullscreen));
    EXPECT_FALSE(services.ads().fullscreen_up());
    EXPECT_FALSE(view().suspends_game());
}

TEST_F(FrontendOverlay, TheGamesScreensListScoresOrAchievementsAndClose) {
    auto& games = services.games();
    bool signed_in = false;
    // The callback writes through a reference, so signed_in has to live until the pumps below have
    // run.
    games.client().sign_in([&](bool ok) { signed_in = ok; });
    services.pump(0);
    services.pump(0.1);
    ASSERT_TRUE(signed_in);
    games.client().report_score(420, "board_main", nullptr);
    games.client().report_progress("ach_first_goal", 100, nullptr);
    games.client().report_progress("ach_ten_goals", 30, nullptr);
    services.pump(0.2);

    // The screen is in the very next view with no pump in between, unlike the full-screen advert,
    // which waits for one.
    games.client().show_leaderboards();
    auto v = view();
    ASSERT_TRUE(v.games.has_value());
    EXPECT_TRUE(v.suspends_game());
    EXPECT_FALSE(v.games->achievements);
    ASSERT_EQ(v.games->rows.size(), 1u);
    EXPECT_EQ(v.games->title, "board_main") << "an unregistered board is named by its id";
    EXPECT_EQ(v.games->rows[0].value, "420");

    // Called while the leaderboard is still up: the achievements take its place without a close
    // first.
    games.client().show_achievements();
    v = view();
    ASSERT_TRUE(v.games.has_value());
    ASSERT_EQ(v.games->rows.size(), 2u);
    EXPECT_TRUE(v.games->rows[0].completed);
    EXPECT_FALSE(v.games->rows[1].completed);
    // Progress runs from 0 to 100, not from 0 to 1; the row reported at 100 is the completed one.
    EXPECT_DOUBLE_EQ(v.games->rows[1].progress, 30);
    EXPECT_EQ(v.games->rows[1].value, "30%");

    auto [cx, cy] = centre(v.games->close.rect);
    // A press outside the panel is absorbed and does not close it. The close button alone gives
    // close_games.
    EXPECT_EQ(pb_frontend::overlay_hit(v, 5, 5), OverlayAction::absorb);
    ASSERT_EQ(pb_frontend::overlay_hit(v, cx, cy), OverlayAction::close_games);
    EXPECT_TRUE(pb_frontend::apply_overlay_action(services, OverlayAction::close_games));
    EXPECT_EQ(games.screen_up(), pb_services::LocalGamesService::Screen::none);
    EXPECT_FALSE(view().games.has_value());
}

// Registered names replace the ids in the titles and rows. An achievement nobody has reported on
// is listed too, at 0%.
TEST_F(FrontendOverlay, TheLeaderboardShowsRankedScoresAndAchievementsShowTheirNamesAndProgress) {
    auto& games = services.games();
    games.register_leaderboard("lb.table", "Skor tablosu");
    games.register_achievement("ach.first", "İlk gol", "Bir gol at");
    games.register_achievement("ach.second", "İkinci", "");
    games.client().sign_in(nullptr);
    services.pump(0);
    services.pump(0.1);
    // Reported out of order on purpose: the board has to sort them to 35, 20, 10. All three are
    // kept, not just the best one.
    for (std::int64_t score : {10, 35, 20}) games.client().report_score(score, "lb.table", nullptr);
    games.client().report_progress("ach.second", 60, nullptr);

    games.client().show_leaderboards();
    auto v = view();
    ASSERT_TRUE(v.games.has_value());
    ASSERT_EQ(v.games->rows.size(), 3u);
    const char* values[] = {"35", "20", "10"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(v.games->rows[i].rank, i + 1);
        EXPECT_EQ(v.games->rows[i].value, values[i]);
        EXPECT_EQ(v.games->rows[i].name, "Sen") << "one board: the rows are the player's own scores";
    }
    EXPECT_EQ(v.games->title, "Skor tablosu");

    games.client().show_achievements();
    v = view();
    ASSERT_TRUE(v.games.has_value());
    ASSERT_EQ(v.games->rows.size(), 2u);
    EXPECT_EQ(v.games->title, "Başarımlar");
    EXPECT_EQ(v.games->rows[0].name, "İlk gol");
    EXPECT_EQ(v.games->rows[0].description, "Bir gol at");
    EXPECT_EQ(v.games->rows[0].value, "0%");
    EXPECT_DOUBLE_EQ(v.games->rows[0].progress, 0);
    EXPECT_EQ(v.games->rows[1].name, "İkinci");
    EXPECT_EQ(v.games->rows[1].value, "60%");
    // Achievement rows have no place in a ranking and carry rank 0, whereas score rows count from
    // 1.
    EXPECT_EQ(v.games->rows[1].rank, 0);
}

TEST(FrontendOverlayOnTheMainMenu, TheFocusReachesTheServicesButtonsAndTheyOpenTheScreensThatCover) {
    // Declared before the world, so it is destroyed after it and the engine never holds services
    // that are gone.
    pb_services::LocalServices services{std::filesystem::path{}};
    pb_test::TestWorld w;
    // The services and the network state are set before the scene loads, so its objects find them
    // from their first frame.
    w.engine->set_services(services.services());
    w.engine->set_reachability(pb::Reachability::local_area_network);
    std::string error;
    ASSERT_TRUE(w.engine->load_now(0, &error)) << error;
    for (int i = 0; i < 3; ++i) {  // start, then the sign-in result
        services.pump(w.engine->real_time());
        w.frames(1);
    }
    ASSERT_TRUE(services.games().is_signed_in());
    pb_frontend::FocusNavigator nav;
    // Laid out again for each call, since the frames in between can change which buttons are
    // there.
    auto layout = [&] { return pb_frontend::layout_ui(w.engine->objects(), 1280, 720); };
    struct Row {
        const char* button;
        pb_services::LocalGamesService::Screen screen;
    };
    const Row rows[] = {{"Servisler_skor_tablosu_bt", pb_services::LocalGamesService::Screen::leaderboards},
                        {"Servisler_basarimlar_bt", pb_services::LocalGamesService::Screen::achievements}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        // Tab (or the d-pad) walks the buttons until it lands on this one.
        int moves = 0;
        // The focus stays where the previous row left it, so the walk always makes at least one
        // move. After 40 moves it gives up, and the check below then fails with the button's name
        // instead of looping for ever.
        do {
            ASSERT_TRUE(nav.move(pb_frontend::NavMove::next, layout()));
        } while (nav.focused()->name() != row.button && ++moves < 40);
        ASSERT_EQ(nav.focused()->name(), row.button);
        // A click is a press followed by a release, each with the current layout.
        ASSERT_TRUE(nav.press(*w.engine, true, layout()));
        ASSERT_TRUE(nav.press(*w.engine, false, layout()));
        w.frames(1);
        EXPECT_EQ(services.games().screen_up(), row.screen);
        const auto view = pb_frontend::describe_overlay(services, 1280, 720);
        ASSERT_TRUE(view.games.has_value());
        EXPECT_TRUE(view.suspends_game());
        // Closing the screen clears the way for the next row, which starts with nothing covering
        // the menu.
        EXPECT_TRUE(pb_frontend::apply_overlay_action(services, OverlayAction::close_games));
        EXPECT_FALSE(pb_frontend::describe_overlay(services, 1280, 720).games.has_value());
    }
}

}  // namespace
