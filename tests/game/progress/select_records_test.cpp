// The select screens' buttons tell each level's name and records, and a locked button says, for two
// seconds of the player's time, what opens it.
#include "game/progress/select_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/progress/menu_support.h"
#include "platform/text.h"

namespace {

using pb_menu_test::MenuWorld;

// Scene 22 gets records under the plain keys only and scene 23 under the assist_ keys only, so in
// either mode one button must show a line and the other must stay empty. A screen that read the
// wrong set of keys would fill the wrong button.
TEST(SelectRecords, TheLevelButtonsTellTheNamesAndTheRecordsOfTheModePlayed) {
    for (const bool assisted : {false, true}) {
        SCOPED_TRACE(assisted ? "with the assist" : "without");
        MenuWorld m;
        // Times are saved in thousandths of a second and shown with two decimals: 13183 reads
        // 13.18 and 20500 reads 20.50. The stars fill from the left out of three, so 2 gives ★★☆.
        m.w.prefs.set_int("best_time_22", 13183);
        m.w.prefs.set_int("best_stars_22", 2);
        m.w.prefs.set_int("best_health_22", 1000);
        m.w.prefs.set_int("assist_best_time_23", 20500);
        m.w.prefs.set_int("assist_best_stars_23", 1);
        pb::SettingsValues v = m.w.engine->settings().values();
        v.assist = assisted;
        // The mode is set before the screen opens, so the buttons come up in the mode under test.
        m.w.engine->settings().change(v);
        m.open(21);
        EXPECT_EQ(m.w.obj("ad_seviye1").text()->text, "Çaylak Sezonu");
        EXPECT_EQ(m.w.obj("ad_seviye6").text()->text, "Sezon Finali");
        const pb::Text& first = *m.w.obj("rekor_seviye1").text();
        const pb::Text& second = *m.w.obj("rekor_seviye2").text();
        if (!assisted) {
            EXPECT_EQ(first.text, pb::player_text_with("{0}  {1} sn", {"★★☆", "13.18"}));
            EXPECT_EQ(second.text, "") << "no unassisted run of level 2";
        } else {
            EXPECT_EQ(first.text, "") << "no assisted run of level 1";
            EXPECT_EQ(second.text, pb::player_text_with("{0}  {1} sn (yardımla)", {"★☆☆", "20.50"}));
        }
        EXPECT_EQ(m.w.obj("rekor_seviye3").text()->text, "");
    }
}

TEST(SelectRecords, ALockedButtonSaysWhatOpensItForTwoSecondsEvenWithTimeStopped) {
    // The first number is the level to finish and the second the one it opens: {"2", "3"} gives
    // "Önce 2. seviyeyi bitir; 3. seviye açılır" on the button of level 3.
    const std::string level = "Önce {0}. seviyeyi bitir; {1}. seviye açılır";
    const struct {
        int scene;
        const char* button;
        std::string says;
    } locks[] = {
        {21, "level3_bt", pb::player_text_with(level, {"2", "3"})},
        {2, "level2_bt", pb::player_text_with(level, {"1", "2"})},
        {2, "lig1_btn", "Önce amatör ligi bitir"},
        {10, "tore_bt", "Önce 1. ligi bitir"},
        {1, "pro_lig_btn", "Önce 1. ligi bitir"},
        {20, "sezon2_btn", "Önce 1. sezonu bitir"},
        {20, "champions_btn", "Önce 3. sezonu bitir"},
    };
    for (const auto& lock : locks) {
        SCOPED_TRACE(std::to_string(lock.scene) + " " + lock.button);
        // A fresh world per row has no saved progress, which keeps the row's button locked.
        MenuWorld m;
        m.open(lock.scene);
        ASSERT_FALSE(m.pressable(lock.button));
        // The note starts inactive, so the search has to include inactive objects.
        pb::GameObject* note = m.w.engine->find_any("KilitNotu", true);
        ASSERT_NE(note, nullptr);
        EXPECT_FALSE(note->active_self());
        // Back from a paused level the select screen stands frozen: the note still times out.
        m.w.engine->set_time_scale(0);
        EXPECT_FALSE(m.click(lock.button)) << "a locked button still opens nothing";
        m.w.frames(1);
        EXPECT_EQ(m.scene(), lock.scene);
        ASSERT_TRUE(note->active_self());
        EXPECT_EQ(note->text()->text, lock.says);
        m.w.frames(90, 1.0f / 60);  // 1.5 s more
        EXPECT_TRUE(note->active_self());
        // The 90 frames before this reach about 1.5 s and these 40 add 0.67 s, which takes the
        // total to about 2.17 s, past the two-second limit.
        m.w.frames(40, 1.0f / 60);
        EXPECT_FALSE(note->active_self());
    }
}

TEST(SelectRecords, AnOpenButtonSaysNothingAndEntersItsLevel) {
    MenuWorld m;
    // Finishing scene 22 saves 13, so 14 means that the season's second level is done and the
    // third is open. That level is scene 24.
    m.w.prefs.set_int("leveldone", 14);
    m.open(21);
    ASSERT_TRUE(m.pressable("level3_bt"));
    ASSERT_TRUE(m.click_and_frame("level3_bt"));
    EXPECT_EQ(m.scene(), 24);
}

}  // namespace
