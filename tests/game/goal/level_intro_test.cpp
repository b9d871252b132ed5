// A level starts with its name up for two seconds; a scene that is no level of the catalogue shows
// no name.
#include "game/goal/level_intro.h"

#include <gtest/gtest.h>

#include "game/game.h"
#include "host/make_game.h"
#include "platform/text.h"

namespace {

// Builds a fresh game for each of three catalogue levels, loads the scene and steps the engine at
// 60 frames a second, looking at the name card early, just before two seconds and just after. The
// expected league line is composed with the player text helper. The statics are reset around each
// game because they would otherwise carry over into the next one. Last comes a scene without a
// level name, where a visible card is the failure.
TEST(LevelIntro, ALevelsNameShowsForTwoSecondsAsItStarts) {
    const struct {
        int scene;
        const char* name;
        std::string league;  // the line above it
    } levels[] = {
        {3, "İlk Dokunuş", pb::player_text_with("Amatör lig · Seviye {0}", {"1"})},
        {22, "Çaylak Sezonu", pb::player_text_with("Profesyonel lig · Sezon 1 · Seviye {0}", {"1"})},
        {41, "Büyük Final", pb::player_text_with("Profesyonel lig · Sezon 3 · Seviye {0}", {"6"})},
    };
    for (const auto& l : levels) {
        SCOPED_TRACE(l.name);
        pb_game::reset_statics_for_tests();
        auto game = pb_host::make_game({});
        std::string error;
        ASSERT_TRUE(game->engine->load_now(l.scene, &error)) << error;
        game->engine->frame(1.0f / 60);
        pb::GameObject* card = game->engine->find_any("BolumKarti", true);
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->active_self());
        EXPECT_EQ(game->engine->find_any("BolumKartiAd", true)->text()->text, l.name);
        EXPECT_EQ(game->engine->find_any("BolumKartiLig", true)->text()->text, l.league);
        // One frame has already run, so these make 119, or 1.983 s; the three after them make 122,
        // or 2.033 s. The two checks bracket the two seconds without resting on the rounding of
        // 1/60.
        for (int f = 0; f < 118; ++f) game->engine->frame(1.0f / 60);
        EXPECT_TRUE(card->active_self()) << "still up just before two seconds";
        for (int f = 0; f < 3; ++f) game->engine->frame(1.0f / 60);
        EXPECT_FALSE(card->active_self());
        pb_game::reset_statics_for_tests();
    }
    auto game = pb_host::make_game({});
    std::string error;
    ASSERT_TRUE(game->engine->load_now(19, &error)) << error;  // the tutorial's course
    game->engine->frame(1.0f / 60);
    // The scene may have no card at all, which passes too; only a card that exists must be
    // inactive.
    if (pb::GameObject* card = game->engine->find_any("BolumKarti", true)) {
        EXPECT_FALSE(card->active_self());
    }
}

}  // namespace
