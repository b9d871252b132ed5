// Every ball list of a scene against the catalogue, and the scene check that refuses a scene whose
// lists differ.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/scene_loader.h"
#include "game/shop/ball_lists.h"
#include "support/test_support.h"

namespace {

// Builds small scenes as JSON text, loads them and compares their ball lists with this three-ball
// catalogue, expecting an empty string for a match and an exact message for a mismatch. The
// catalogue's own rules are checked separately, and the last test runs the scene check through the
// simulator binary. Names and prices pair up by index, so B costs 50.
const pb_game::BallCatalogue catalogue{{"A", "B", "C"}, {0, 50, 120}};

// Both arguments are pasted in as raw JSON, so the model names must arrive already quoted. Despite
// its plural name, prices is the price of B alone; A and C stay at 0 and 120, which match the
// catalogue.
std::string shop_with(const std::string& models, const std::string& prices) {
    return R"({"name": "Shop", "components": [{"type": "shop_sistem", "fields": {"topmodels": [)" + models +
           R"(], "toplar": [{"name": "A", "price": 0}, {"name": "B", "price": )" + prices +
           R"(}, {"name": "C", "price": 120}]}}], "children": [{"name": "A"}, {"name": "B"}, {"name": "C"}]})";
}

std::string selection_with(const std::string& models) {
    return R"({"name": "Runner", "components": [{"type": "top_secimi", "fields": {"toplar": [)" + models +
           R"(]}}], "children": [{"name": "A"}, {"name": "B"}, {"name": "C"}]})";
}

TEST(BallListsTest, AnyListThatDiffersInLengthOrderOrPriceIsNamed) {
    struct Case {
        std::string object;
        bool with_catalogue;
        std::string problem;
    };
    // Each failing case departs from the catalogue in one way, so the expected message is
    // unambiguous. Indexes in the messages count from 0: with A, C, B the first difference is at
    // [1].
    const Case cases[] = {
        {selection_with(R"("A", "B", "C")"), true, ""},
        {shop_with(R"("A", "B", "C")", "50"), true, ""},
        {R"({"name": "Plain"})", false, ""},
        {selection_with(R"("A", "B")"), true, R"(object "Runner": top_secimi.toplar holds 2 balls, the catalogue 3)"},
        {selection_with(R"("A", "C", "B")"), true,
         R"(object "Runner": top_secimi.toplar[1] is "C" where the catalogue has "B")"},
        {shop_with(R"("A", "B", "C")", "45"), true,
         R"(object "Shop": shop_sistem.toplar[1] costs 45 where the catalogue asks 50)"},
        {shop_with(R"("A", "B", "B")", "50"), true,
         R"(object "Shop": shop_sistem.topmodels[2] is "B" where the catalogue has "C")"},
        {shop_with(R"("A", "B", "C", "A")", "50"), true,
         R"(object "Shop": shop_sistem.topmodels holds 4 balls, the catalogue 3)"},
        {selection_with(R"("A", "B", "C")"), false, R"(object "Runner": a ball list, but there is no ball catalogue)"},
    };
    for (const Case& c : cases) {
        pb_test::TestWorld w;
        pb_engine::SceneLoader loader(*w.engine, PB_SOURCE_ASSETS "/scenes");
        std::string error;
        const auto scene = loader.load_text(R"({"objects": [)" + c.object + "]}", "t.json", &error);
        ASSERT_TRUE(scene) << error;
        // A null catalogue stands for a game without one: that is fine for an object with no ball
        // list, but a problem as soon as a list appears, even a correct one.
        EXPECT_EQ(pb_game::check_ball_lists(scene->objects, c.with_catalogue ? &catalogue : nullptr), c.problem)
            << c.object;
    }
}

TEST(BallListsTest, TheCatalogueNeedsDistinctNamesAndNoNegativePrice) {
    EXPECT_EQ(pb_game::check_catalogue(catalogue), "");
    // The message names both positions of the repeated name, here 0 and 2.
    EXPECT_EQ(pb_game::check_catalogue({{"A", "B", "A"}, {0, 1, 2}}), R"(balls 0 and 2 share the name "A")");
    EXPECT_EQ(pb_game::check_catalogue({{"A", ""}, {0, 1}}), "ball 1 has no name");
    EXPECT_EQ(pb_game::check_catalogue({{"A", "B"}, {0, -5}}), "ball 1 has a price below 0");
}

TEST(BallListsTest, TheSceneCheckRefusesALevelWhoseBallsAreOutOfOrder) {
    // The binary's path is quoted for the shell in case it holds spaces, and 2>&1 merges the error
    // stream into the text compared below.
    const std::string command =
        std::string("'") + PB_SIM_BINARY + "' --check-scenes " PB_TEST_FIXTURES "/shop_scenes 2>&1";
    const auto [out, status] = pb_test::run_command(command);
    EXPECT_EQ(status, 1) << out;
    // The whole output is compared, so one extra line from the check would fail the test.
    EXPECT_EQ(out, "03_level.json: object \"Runner\": top_secimi.toplar[0] is \"Kara\" where the catalogue has \"Ak\"\n");
}

}  // namespace
