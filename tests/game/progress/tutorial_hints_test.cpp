// The tutorial course: frozen behind its start overlay until the player presses through, hints that
// follow the course, and its solution played through to the closing panel.
#include <gtest/gtest.h>

#include "host/script.h"
#include "game/progress/menu_support.h"

namespace {

using pb_menu_test::dt;
using pb_menu_test::MenuWorld;

TEST(TutorialTest, TheRunWaitsFrozenBehindTheStartOverlayUntilStartIsPressed) {
    MenuWorld m;
    m.open(19);
    // Game time is read once the level is open, so the check after a second of frames measures
    // only the wait behind the overlay.
    const double frozen_at = m.w.engine->game_time();
    m.w.seconds(1);
    EXPECT_EQ(m.time_scale(), 0);
    EXPECT_TRUE(m.shown("egitim_baslangic"));
    EXPECT_NEAR(m.w.engine->game_time(), frozen_at, 1e-9);
    // The reference is kept because the press destroys the overlay at once, yet a search is only
    // expected to miss it after the next frame.
    pb::GameObject& overlay = m.w.obj("egitim_baslangic");
    ASSERT_TRUE(m.click("egitim_basla_bt"));
    EXPECT_TRUE(overlay.destroyed());
    m.w.frames(1, dt);
    EXPECT_EQ(m.time_scale(), 1);
    EXPECT_EQ(m.w.engine->find_any("egitim_baslangic", true), nullptr);
}

TEST(TutorialTest, TheSolutionFollowsTheHintsToTheClosingPanel) {
    MenuWorld m;
    std::string error;
    auto script = pb_host::Script::parse_file(PB_SOURCE_ASSETS "/scripts/tutorial_complete.txt", &error);
    ASSERT_TRUE(script) << error;
    pb_host::ScriptPlayer player(std::move(*script));
    m.open(19);
    EXPECT_TRUE(m.shown("ipucu_kos"));
    // Hints come and go along the course, so each is remembered once seen; a look at the end would
    // miss them.
    bool saw_jump_hint = false, saw_shot_hint = false;
    // The script is applied for the moment f * dt before that frame is run. apply returns false
    // when the script has ended, which ends the loop.
    for (int f = 1; player.apply(*m.w.engine, f * dt); ++f) {
        m.w.frames(1, dt);
        saw_jump_hint = saw_jump_hint || m.shown("ipucu_zipla");
        saw_shot_hint = saw_shot_hint || m.shown("ipucu_sut");
    }
    EXPECT_TRUE(saw_jump_hint);
    EXPECT_TRUE(saw_shot_hint);
    EXPECT_TRUE(m.shown("egitim_tamam"));
    // The last hint must be gone when the closing panel shows, and the failure panel must not have
    // come up beside it.
    EXPECT_FALSE(m.shown("ipucu_sut"));
    EXPECT_FALSE(m.shown("antrenman_basarisiz"));
    ASSERT_TRUE(m.click_and_frame("egitim_menu_bt"));
    EXPECT_EQ(m.scene(), 0);
}

}  // namespace
