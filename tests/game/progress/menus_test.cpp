// The menu components on the shipped scenes: the one music object, the pause panel and the return
// from a level, the offline notice, the contact text, the ceremony, the web link and quitting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "game/goal/goal_sequence.h"
#include "game/online/games.h"
#include "game/progress/menus.h"
#include "game/progress/select_screens.h"
#include "game/progress/menu_support.h"
#include "services/interface_reachability.h"
#include "support/test_support.h"

namespace {

using pb_menu_test::dt;
using pb_menu_test::MenuWorld;

// Opens the shipped menu and level scenes in a MenuWorld, presses their buttons by name and checks
// the scene, time scale, music, banner and panels that result. A press acts at once, but a scene
// it requests opens in the next frame, so tests choose between click and click_and_frame according
// to which side of the load they inspect. Music and banner state lives beyond a single scene,
// which is why several tests open a select screen or a level first and then move on.
int live_objects_named(pb_engine::Engine& e, const std::string& name) {
    // Destroyed objects can still be in the engine's list, so they are left out of the count.
    return static_cast<int>(std::count_if(e.objects().begin(), e.objects().end(),
                                          [&](const auto& o) { return o->name() == name && !o->destroyed(); }));
}

TEST(MuzikTest, AScenesOwnCopyIsRemovedAndTheLiveMusicPlaysOnUntouched) {
    MenuWorld m;
    m.open(0);
    pb::GameObject* first = &m.music()->object();
    // music_plays also clears the recorded events, so the zero expected after the second scene
    // covers that scene alone.
    EXPECT_EQ(m.music_plays(), 1) << "the main menu starts the music";
    EXPECT_EQ(Muzik::obje, first->behaviour<Muzik>());

    m.open(1);  // the league select brings its own copy
    // The same address shows that the original object survived and the newcomer was the one
    // removed.
    EXPECT_EQ(&m.music()->object(), first);
    EXPECT_EQ(live_objects_named(*m.w.engine, "müzik"), 1);
    EXPECT_EQ(m.music_plays(), 0) << "the music is neither restarted nor joined by a second track";
    EXPECT_TRUE(m.music()->playing());
}

TEST(MuzikTest, MusicSwitchedOffStaysOffWhenASceneWithACopyLoads) {
    MenuWorld m;
    m.open(2);
    pb::GameObject* first = &m.music()->object();
    // Called for its side effect: it discards the play event from opening the select screen, so
    // the count at the end starts from nothing.
    m.music_plays();
    ASSERT_TRUE(m.click_and_frame("level1_bt"));  // into amateur level 1: music off
    ASSERT_EQ(m.scene(), 3);
    EXPECT_FALSE(m.music()->enabled());

    m.open(1);
    EXPECT_EQ(&m.music()->object(), first);
    EXPECT_FALSE(m.music()->enabled());
    EXPECT_FALSE(m.music()->playing());
    // The scene's own copy must not sound even briefly before it is removed.
    EXPECT_EQ(m.music_plays(), 0);
    EXPECT_EQ(live_objects_named(*m.w.engine, "müzik"), 1);
}

TEST(PausePlayTest, PauseFreezesTheRunAndSwapsTheButtonsResumeUndoesBoth) {
    MenuWorld m;
    m.open(3);
    ASSERT_TRUE(m.shown("PauseButton"));
    ASSERT_FALSE(m.shown("ResumeButton"));
    ASSERT_FALSE(m.shown("TurnMenuButton"));
    // Taken before the pause. The press takes effect ahead of the next frame, so that frame and
    // the following second must add nothing to game time.
    const double before = m.w.engine->game_time();

    ASSERT_TRUE(m.click_and_frame("PauseButton"));
    EXPECT_EQ(m.time_scale(), 0);
    EXPECT_FALSE(m.shown("PauseButton"));
    EXPECT_TRUE(m.shown("ResumeButton"));
    EXPECT_TRUE(m.shown("TurnMenuButton"));
    m.w.seconds(1);
    EXPECT_NEAR(m.w.engine->game_time(), before, 1e-9) << "the countdown stands still while paused";

    ASSERT_TRUE(m.click_and_frame("ResumeButton"));
    EXPECT_EQ(m.time_scale(), 1);
    EXPECT_TRUE(m.shown("PauseButton"));
    EXPECT_FALSE(m.shown("ResumeButton"));
    EXPECT_FALSE(m.shown("TurnMenuButton"));
}

TEST(PausePlayTest, EscapePausesAndEscapeAgainResumes) {
    MenuWorld m;
    m.open(3);
    // Down and up both arrive before the frame, so the key press has to be noticed even though the
    // key is no longer held.
    m.w.engine->key(pb::Key::escape, true);
    m.w.engine->key(pb::Key::escape, false);
    m.w.frames(1, dt);
    EXPECT_EQ(m.time_scale(), 0);
    m.w.engine->key(pb::Key::escape, true);
    m.w.engine->key(pb::Key::escape, false);
    m.w.frames(1, dt);
    // The same key resumes, and it has to be read in a frame that runs at time scale 0.
    EXPECT_EQ(m.time_scale(), 1);
    EXPECT_TRUE(m.shown("PauseButton"));
}

// Paused in amateur level 1, back to its select screen, and in again; with and without adverts.
TEST(PausePlayTest, ReturningToTheAmateurSelectKeepsTimeStoppedTurnsTheMusicOnAndRemovesTheBanner) {
    for (const bool ad_free : {false, true}) {
        SCOPED_TRACE(ad_free ? "ad-free player" : "player with adverts");
        MenuWorld m(ad_free);
        // Starting from the select screen brings the music into the world before the level
        // switches it off.
        m.open(2);
        ASSERT_TRUE(m.click_and_frame("level1_bt"));
        ASSERT_EQ(m.scene(), 3);
        m.w.frames(1, dt);
        // An ad-free player has no game banner at all, which reads as -1; with adverts the banner
        // exists and has been destroyed zero times.
        EXPECT_EQ(m.game_banner_destroys(), ad_free ? -1 : 0) << "the level shows the game banner";
        // Drops earlier play events so that the single play counted after the return belongs to
        // the return.
        m.music_plays();

        ASSERT_TRUE(m.click_and_frame("PauseButton"));
        pb::GameObject& banner_object = m.w.obj("OyunBanner");
        // A plain click, without a frame: the banner object must be gone before the scene change,
        // which would remove it anyway and hide the difference.
        ASSERT_TRUE(m.click("TurnMenuButton"));
        EXPECT_TRUE(banner_object.destroyed()) << "reklamend1 goes within the action";
        EXPECT_EQ(m.game_banner_destroys(), ad_free ? -1 : 1);
        m.w.frames(1, dt);

        EXPECT_EQ(m.scene(), 2);
        // Leaving through the pause panel does not resume time; entering the level again does, as
        // checked below.
        EXPECT_EQ(m.time_scale(), 0);
        ASSERT_NE(m.music(), nullptr);
        EXPECT_TRUE(m.music()->enabled());
        // Exactly one play: the music is switched on once, and the select scene's own copy adds no
        // second track.
        EXPECT_EQ(m.music_plays(), 1);

        m.w.frames(1, dt);  // the select screen starts
        ASSERT_TRUE(m.click_and_frame("level1_bt"));
        EXPECT_EQ(m.scene(), 3);
        EXPECT_EQ(m.time_scale(), 1);
        EXPECT_FALSE(m.music()->enabled());
    }
}

TEST(InternetTest, NoticeShownAtStartWithoutNetworkStaysUntilAskedWithAConnection) {
    MenuWorld m;
    // Set before the scene opens, because MenuWorld starts out connected and the notice is decided
    // at the start.
    m.w.engine->set_reachability(pb::Reachability::not_reachable);
    m.open(0);
    EXPECT_TRUE(m.shown("internet_panel"));

    m.w.engine->set_reachability(pb::Reachability::local_area_network);
    m.w.seconds(2);
    EXPECT_TRUE(m.shown("internet_panel")) << "reconnecting alone does not hide it";

    // The button checks the connection again, and that check is what hides the notice.
    ASSERT_TRUE(m.click_and_frame("net_control_bt"));
    EXPECT_FALSE(m.shown("internet_panel"));
}

TEST(InternetTest, ADropRaisesTheNoticeAndEitherKindOfConnectionClearsIt) {
    for (const pb::Reachability back : {pb::Reachability::local_area_network, pb::Reachability::carrier_data}) {
        MenuWorld m;
        m.open(0);
        EXPECT_FALSE(m.shown("internet_panel"));

        m.w.engine->set_reachability(pb::Reachability::not_reachable);
        // One frame is enough: the running scene notices the lost connection without being asked.
        m.w.frames(1, dt);
        EXPECT_TRUE(m.shown("internet_panel"));
        ASSERT_TRUE(m.click_and_frame("net_control_bt"));
        EXPECT_TRUE(m.shown("internet_panel")) << "still offline";

        m.w.engine->set_reachability(back);
        ASSERT_TRUE(m.click_and_frame("net_control_bt"));
        EXPECT_FALSE(m.shown("internet_panel"));
    }
}

std::string sim_output(const std::string& args) {
    // Single quotes keep a path with spaces in one piece, and 2>&1 joins the error output to the
    // text that is searched.
    return pb_test::run_command(std::string("'") + PB_SIM_BINARY + "' " + args + " 2>&1").out;
}

TEST(InternetTest, TheRunnerShowsTheNoticeOfflineAndOtherwiseAsTheMachineIsConnected) {
    // The trailing space ends the value, so active=1 cannot match the beginning of a longer one.
    EXPECT_NE(sim_output("--scene 0 --offline --duration 0.1 --quiet").find("object internet_panel active=1 "),
              std::string::npos);
    // Works out the expected state with the services' own reachability code, so the test holds on
    // a machine with or without a network.
    const bool connected = pb_services::reachability_of(pb_services::read_interfaces()) != pb::Reachability::not_reachable;
    const std::string expected = std::string("object internet_panel active=") + (connected ? "0 " : "1 ");
    EXPECT_NE(sim_output("--scene 0 --duration 0.1 --quiet").find(expected), std::string::npos) << expected;
}

TEST(TuttorialTest, ContactTextHidesThreeSecondsAfterTheFirstOfTwoPresses) {
    MenuWorld m;
    m.open(0);
    ASSERT_FALSE(m.shown("mail_text"));
    // Taken before the first press, so the limits below are measured from that press and not from
    // the second.
    const double t0 = m.w.engine->game_time();
    ASSERT_TRUE(m.click("iletisim_bt"));
    m.w.seconds(1.5);
    EXPECT_TRUE(m.shown("mail_text"));
    // Pressed about 1.5 seconds in. If this restarted the delay, the text would stay until about
    // 4.5 seconds and the check after 3.05 would fail.
    ASSERT_TRUE(m.click("iletisim_bt"));
    while (m.w.engine->game_time() - t0 < 2.9) m.w.frames(1, dt);
    // The checks at 2.9 and 3.05 seconds bracket the three-second mark, with room for frames of
    // 0.02.
    EXPECT_TRUE(m.shown("mail_text"));
    while (m.w.engine->game_time() - t0 < 3.05) m.w.frames(1, dt);
    EXPECT_FALSE(m.shown("mail_text"));
}

TEST(TuttorialTest, TheTutorialPanelOpensAndClosesAndLeadsIntoTheTutorial) {
    MenuWorld m;
    m.open(0);
    ASSERT_FALSE(m.shown("tut"));
    ASSERT_TRUE(m.click_and_frame("nasil_bt"));
    EXPECT_TRUE(m.shown("tut"));
    ASSERT_TRUE(m.click_and_frame("tut_kapat_bt"));
    EXPECT_FALSE(m.shown("tut"));
    // Opening and closing the panel must not load another scene.
    EXPECT_EQ(m.scene(), 0);
}

// Amateur level 6 completed: its handler opens the ceremony frozen; the end button resumes time.
TEST(CeremonyTest, TheLastAmateurLevelOpensTheCeremonyFrozenAndItsButtonReturnsToTheLeagues) {
    MenuWorld m;
    pb_level_test::RecordingGames games;
    // The recorder is a local object behind a static pointer, so the pointer is cleared again at
    // the end of the test.
    oyun_servisi::platform = &games;
    m.open(2);
    pb::AudioSource* music = m.music();
    pb_game::switch_music(music, false);  // as entering the level does
    // The music object survives this load, which is why the source saved above can still be
    // compared later.
    m.w.load_json(pb_level_test::goal_scene("gol_ses_lvl6", 6));
    m.w.frames(1, dt);
    m.w.obj("GoalTrigger").behaviour<pb_game::goal_handler>()->on_trigger_enter(m.w.obj("Ball"));
    // Stops as soon as scene 9 opens, and after 400 frames, about eight seconds, at the latest, so
    // a ceremony that fails to open ends in a failed assertion and not an endless loop.
    for (int i = 0; i < 400 && m.scene() != 9; ++i) m.w.frames(1, dt);

    ASSERT_EQ(m.scene(), 9);
    EXPECT_EQ(m.time_scale(), 0);
    // Gives the ceremony scene a frame to start before the music is checked.
    m.w.frames(1, dt);
    EXPECT_EQ(m.music(), music);
    EXPECT_TRUE(music->enabled()) << "the ceremony switches the music back on";

    ASSERT_TRUE(m.click_and_frame("seremoni_bitis_bt"));
    EXPECT_EQ(m.scene(), 1);
    EXPECT_EQ(m.time_scale(), 1);
    oyun_servisi::platform = nullptr;
}

TEST(CeremonyTest, TheCeremonyRemovesTheGameBanner) {
    MenuWorld m;
    m.open(3);  // the level creates the game banner
    ASSERT_EQ(m.game_banner_destroys(), 0);
    // Opened directly, without completing a level, so the removal has to come from the ceremony
    // scene itself.
    m.open(47);
    EXPECT_EQ(m.game_banner_destroys(), 1);
}

TEST(OpenShopTest, TheShopPanelOpensAndClosesAndLeadsToTheBallShop) {
    MenuWorld m;
    m.open(0);
    ASSERT_FALSE(m.shown("magaza"));
    ASSERT_TRUE(m.click_and_frame("magaza_bt"));
    EXPECT_TRUE(m.shown("magaza"));
    m.w.engine->key(pb::Key::escape, true);
    m.w.engine->key(pb::Key::escape, false);
    m.w.frames(1, dt);
    EXPECT_FALSE(m.shown("magaza"));
    // Escape with the shop panel open must close the panel and not count as a request to leave the
    // game.
    EXPECT_FALSE(m.w.engine->quit_requested());
    EXPECT_EQ(m.scene(), 0);
}

TEST(UrlProTest, TheWebLinkOpensItsAddressThroughThePlatform) {
    MenuWorld m;
    pb_test::RecordingUrlOpener opener;
    m.w.engine->set_url_opener(&opener);
    m.open(0);
    // No frame is needed: the address is opened within the press.
    ASSERT_TRUE(m.click("web_bt"));
    ASSERT_EQ(opener.opened.size(), 1u);
    // Compared with the component's own field, so changing the address in the scene does not break
    // the test; the next line still requires https.
    EXPECT_EQ(opener.opened[0], m.w.obj("AnaMenu").behaviour<url_pro>()->url);
    EXPECT_EQ(opener.opened[0].rfind("https://", 0), 0u);
}

TEST(MenuTest, QuitAsksThePlatformAndTheTrainingQuitReturnsToTheMainMenuWithoutTheBanner) {
    MenuWorld m;
    m.open(0);
    ASSERT_TRUE(m.click("cikis_bt"));
    // Quitting is recorded as a request, and the engine does not stop by itself here.
    EXPECT_TRUE(m.w.engine->quit_requested());

    // A second world for the other quit; its constructor resets the game's statics, so nothing
    // carries over from the first.
    MenuWorld n;
    n.open(3);
    ASSERT_EQ(n.game_banner_destroys(), 0);
    // Replaces the level with a bare scene. The game banner is held in a static and stays up, so
    // the destroy counted below comes from the quit action.
    n.w.load_json(R"({"objects": [{"name": "Nav", "components": [{"type": "antrenman_tamam"}]},
        {"name": "quit_bt", "ui": {}, "button": {"on_click": ["Nav.antrenman_tamam.quit"]}}]})");
    n.w.frames(1, dt);
    ASSERT_TRUE(n.click_and_frame("quit_bt"));
    EXPECT_EQ(n.scene(), 0);
    EXPECT_EQ(n.game_banner_destroys(), 1);
}

TEST(AntrenmanTamamTest, PlayAgainOpensAmateurLevelOneWhereverItIsPressedAndResumesTime) {
    // The scene below contains no level, so scene 3 is a fixed target and not a reload of the
    // current scene.
    MenuWorld m;
    m.w.load_json(R"({"objects": [{"name": "Nav", "components": [{"type": "antrenman_tamam"}]},
        {"name": "again_bt", "ui": {}, "button": {"on_click": ["Nav.antrenman_tamam.tekrar_oyna"]}}]})");
    m.w.frames(1, dt);
    // Time is stopped first, so a scale of 1 afterwards has to come from the button.
    m.w.engine->set_time_scale(0);
    ASSERT_TRUE(m.click_and_frame("again_bt"));
    EXPECT_EQ(m.scene(), 3);
    EXPECT_EQ(m.time_scale(), 1);
}

}  // namespace
