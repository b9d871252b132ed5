// The settings panel of the main menu and of a paused level, pressed as a player does.
#include <gtest/gtest.h>

#include "engine/settings_file.h"
#include "menu_support.h"

namespace {

using pb_menu_test::MenuWorld;

// A menu world whose settings the test can read directly. The languages and the locale are set
// before the engine gets the object, so the panel has names to show from its first opening.
// Presses in the panel and direct calls on the member act on the same settings.
struct SettingsWorld : MenuWorld {
    pb_engine::SettingsFile settings;
    SettingsWorld() {
        settings.set_languages({{"en", "English"}, {"tr", "Türkçe"}});
        settings.set_locale_language("en");
        w.engine->set_settings(settings);
    }
    std::string label(const std::string& name) { return w.obj(name).text()->text; }
    std::size_t key(pb::Binding b) const { return static_cast<std::size_t>(b); }
};

TEST(SettingsPanel, TheMainMenuPanelChangesEverySettingAndShowsIt) {
    SettingsWorld m;
    m.open(0);
    EXPECT_FALSE(m.shown("ayarlar_panel"));
    ASSERT_TRUE(m.click_and_frame("ayarlar_bt"));
    ASSERT_TRUE(m.shown("ayarlar_panel"));
    EXPECT_EQ(m.label("ana_ses_deger"), "80%");
    EXPECT_EQ(m.label("efekt_ses_deger"), "100%");
    EXPECT_EQ(m.label("muzik_bt"), "Açık");
    EXPECT_EQ(m.label("tam_ekran_bt"), "Kapalı");
    EXPECT_EQ(m.label("dil_bt"), "English") << "no choice yet: the locale's";
    EXPECT_EQ(m.label("tus_zipla_bt"), "Space");

    // Each press moves the volume by 10, so two take it from 80 to 60, and the label follows
    // without a frame in between.
    m.click("ana_ses_eksi_bt");
    m.click("ana_ses_eksi_bt");
    EXPECT_EQ(m.settings.values().master_volume, 60);
    EXPECT_EQ(m.label("ana_ses_deger"), "60%");
    // Six steps up from 60 would make 120, and the twelve steps down below would take the effects
    // from 100 to -20. Both runs press past the end on purpose to reach the limits.
    for (int i = 0; i < 6; ++i) m.click("ana_ses_arti_bt");
    EXPECT_EQ(m.settings.values().master_volume, 100) << "the volume stops at 100";
    for (int i = 0; i < 12; ++i) m.click("efekt_eksi_bt");
    EXPECT_EQ(m.settings.values().effects_volume, 0) << "and at 0";
    m.click("muzik_bt");
    m.click("tam_ekran_bt");
    m.click("dil_bt");
    EXPECT_FALSE(m.settings.values().music);
    EXPECT_TRUE(m.settings.values().fullscreen);
    EXPECT_EQ(m.settings.values().language, "tr");
    EXPECT_EQ(m.label("muzik_bt"), "Kapalı");
    EXPECT_EQ(m.label("tam_ekran_bt"), "Açık");
    EXPECT_EQ(m.label("dil_bt"), "Türkçe");
    // With two languages the second press wraps from the last back to the first.
    m.click("dil_bt");
    EXPECT_EQ(m.settings.values().language, "en") << "the languages go round";

    // The press only starts the capture: the button asks for a key and the binding stays as it is
    // until one arrives.
    m.click("tus_zipla_bt");
    EXPECT_EQ(m.settings.capturing(), pb::Binding::jump);
    EXPECT_EQ(m.label("tus_zipla_bt"), "Bir tuşa bas");
    m.settings.bind_captured(pb::Key::k);  // as the window hands over the next key
    // The key came from outside the panel, not from a press on it, so a frame is run before the
    // labels are read.
    m.w.frames(1, pb_menu_test::dt);
    EXPECT_EQ(m.label("tus_zipla_bt"), "K");
    // A key serves one action at a time. Giving K to jump hands Space to shoot, which leaves
    // neither action without a key.
    EXPECT_EQ(m.label("tus_sut_bt"), "Space") << "shoot had K and takes jump's old key";

    m.click("varsayilan_bt");
    // Comparing the whole value covers the volumes, switches, language and keys changed above in
    // one go.
    EXPECT_EQ(m.settings.values(), pb::SettingsValues{});
    EXPECT_EQ(m.label("ana_ses_deger"), "80%");
    EXPECT_EQ(m.label("tus_zipla_bt"), "Space");
    // The reset must reach the saved copy too, not just the values in use.
    EXPECT_EQ(m.settings.saved(), pb::SettingsValues{});

    m.click("ayarlar_kapat_bt");
    EXPECT_FALSE(m.shown("ayarlar_panel"));
    EXPECT_EQ(m.scene(), 0);
}

TEST(SettingsPanel, APausedLevelOpensItAndEscapeClosesItWithoutResuming) {
    SettingsWorld m;
    m.open(3);
    ASSERT_FALSE(m.shown("ayarlar_bt")) << "only the pause panel shows it";
    // Press and release both go in before the frame, so that one frame sees a complete tap.
    m.w.engine->key(pb::Key::escape, true);
    m.w.engine->key(pb::Key::escape, false);
    m.w.frames(1, pb_menu_test::dt);
    ASSERT_EQ(m.time_scale(), 0.0f);
    ASSERT_TRUE(m.shown("ayarlar_bt"));
    ASSERT_TRUE(m.click_and_frame("ayarlar_bt"));
    ASSERT_TRUE(m.shown("ayarlar_panel"));
    // Had the resume button stayed pressable, the Escape that closes the panel could also set the
    // level running.
    EXPECT_FALSE(m.pressable("ResumeButton")) << "Escape belongs to the panel while it is open";
    // The panel works with time at 0, as the main menu's does with time running.
    m.click("muzik_bt");
    EXPECT_FALSE(m.settings.values().music);

    // The same tap now has a different effect: the panel takes it, and the pause beneath stays
    // until a further one.
    m.w.engine->key(pb::Key::escape, true);
    m.w.engine->key(pb::Key::escape, false);
    m.w.frames(1, pb_menu_test::dt);
    EXPECT_FALSE(m.shown("ayarlar_panel"));
    EXPECT_EQ(m.time_scale(), 0.0f) << "closing the panel leaves the level paused";
    EXPECT_TRUE(m.pressable("ResumeButton"));

    m.w.engine->key(pb::Key::escape, true);
    m.w.engine->key(pb::Key::escape, false);
    m.w.frames(1, pb_menu_test::dt);
    EXPECT_EQ(m.time_scale(), 1.0f) << "the next Escape resumes";
}

}  // namespace
