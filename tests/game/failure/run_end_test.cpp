// Each way a run fails says so on its panel, from the component that ended it, and every failure
// panel retries the level; the out-of-health panel also says what a continue costs.
#include "game/failure/run_end.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "host/host.h"
#include "host/make_game.h"
#include "platform/text.h"
#include "support/test_support.h"

namespace {

const std::string scripts = std::string(PB_SOURCE_ASSETS) + "/scripts/";

TEST(RunEnd, EachFailureSaysWhatHappenedAndItsRetryEntersTheLevelAgain) {
    const struct {
        const char* script;
        int coins;
        const char* panel;
        const char* line;
        std::vector<std::string> args;
        const char* retry;
        std::vector<std::string> coins_line;  // the out-of-health panel's second line
    } failures[] = {
        {"level03_saved.txt", 0, "antrenman_basarisiz", "Kaleci şutunu kurtardı", {}, "antrenman_tekrar_bt", {}},
        {"level03_timeout.txt", 0, "antrenman_basarisiz", "Süre doldu", {}, "antrenman_tekrar_bt", {}},
        {"level03_fall.txt", 0, "antrenman_basarisiz", "Parkurdan düştün", {}, "antrenman_tekrar_bt", {}},
        // With no coins the continue stays greyed: the retry is the way on.
        {"level03_out_of_health.txt", 0, "yanma", "{0} çarpmada canın bitti", {"5"}, "yanma_tekrar_bt", {"15", "0"}},
        {"level03_out_of_health.txt", 14, "yanma", "{0} çarpmada canın bitti", {"5"}, "yanma_tekrar_bt", {"15", "14"}},
    };
    // Each row builds a game of its own, so no balance or scene carries over. The class statics
    // would, so they are reset at both ends of the row: a failed ASSERT leaves the test before it
    // reaches the last reset.
    for (const auto& f : failures) {
        SCOPED_TRACE(std::string(f.script) + " with " + std::to_string(f.coins) + " coins");
        pb_game::reset_statics_for_tests();
        auto game = pb_host::make_game({});
        // The balance is in place before the level loads. A row with 0 coins writes no key here,
        // and its panel must still report a balance of 0.
        if (f.coins) game->prefs->set_int("Para", f.coins);
        std::string error;
        ASSERT_TRUE(game->engine->load_now(3, &error)) << error;
        auto script = pb_host::Script::parse_file(scripts + f.script, &error);
        ASSERT_TRUE(script) << error;
        pb_host::Host host(*game, 1.0 / 60);
        host.play(std::move(*script));
        pb_engine::Engine& e = *game->engine;
        pb::GameObject* panel = e.find_any(f.panel, true);
        ASSERT_NE(panel, nullptr);
        // At 1/60 s a frame this allows 2400 frames, or 40 s, for the script to lose the run. A
        // script that never does so ends at the assertion below instead of looping for ever.
        for (int frame = 0; frame < 60 * 40 && !panel->active_self(); ++frame) host.frame();
        ASSERT_TRUE(panel->active_self());
        EXPECT_EQ(e.time_scale(), 0);
        const auto* reason = panel->behaviour<bitis_nedeni>();
        ASSERT_NE(reason, nullptr);
        ASSERT_NE(reason->satir, nullptr);
        // The label holds the message and its values together; splitting it lets the wording, with
        // its {0}, be compared apart from the numbers. In the health rows the value is 5, since
        // five hits of 20 use up a health of 100.
        const pb::TextParts line = pb::split_player_text(reason->satir->text);
        EXPECT_EQ(line.msgid, f.line);
        EXPECT_EQ(std::vector<std::string>(line.values.begin(), line.values.end()), f.args);
        if (!f.coins_line.empty()) {
            ASSERT_NE(reason->para_satiri, nullptr);
            const pb::TextParts coins = pb::split_player_text(reason->para_satiri->text);
            EXPECT_EQ(coins.msgid, "Devam etmek {0} jeton; sende {1} var");
            EXPECT_EQ(std::vector<std::string>(coins.values.begin(), coins.values.end()), f.coins_line);
        }
        pb::GameObject* retry = e.find_any(f.retry, true);
        ASSERT_NE(retry, nullptr);
        ASSERT_TRUE(retry->active_in_hierarchy());
        // The id is copied before the press because the reload replaces the object: retry must not
        // be read after the next frame.
        const std::uint32_t before = retry->id();
        ASSERT_TRUE(e.press(*retry));
        e.release(*retry);
        host.frame();
        EXPECT_EQ(e.scene_index(), 3);
        EXPECT_EQ(e.time_scale(), 1);
        // The scene index was 3 before the press as well, so it cannot tell a reload from nothing
        // happening. A button of the same name with another id can.
        pb::GameObject* again = e.find_any(f.retry, true);
        EXPECT_TRUE(again && again->id() != before) << "the level was not opened again";
        pb_game::reset_statics_for_tests();
    }
}

TEST(RunEnd, APanelAlreadyUpKeepsTheReasonTheRunFirstEndedWith) {
    pb_test::TestWorld w;
    w.load_json(R"({"name": "t", "objects": [
        {"name": "Panel", "active": false, "components": [{"type": "bitis_nedeni", "fields": {"satir": "Line"}}]},
        {"name": "Line", "text": {"text": ""}}]})");
    w.frames(1);
    pb::GameObject& panel = *w.engine->find_any("Panel", true);
    // The reason is taken while the panel is still hidden. Once the panel is active, a later call
    // must leave the text alone.
    pb_game::tell_run_end(&panel, pb_game::run_end::timed_out);
    panel.set_active(true);
    // The fall's own end comes after the countdown stopped the run: the panel is up already.
    pb_game::tell_run_end(&panel, pb_game::run_end::fell);
    EXPECT_EQ(w.obj("Line").text()->text, "Süre doldu");
    pb_game::tell_run_end(nullptr, pb_game::run_end::fell);  // a level without the panel: nothing
}

}  // namespace
