// The ball shop, the selected ball in a level, and the coin labels with their packs, on a small shop
// of three balls; the shipped shops and a level scene at the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "game/goal/goal_sequence.h"
#include "game/goal/level_catalogue.h"
#include "game/online/game_service_ids.h"
#include "game/online/games.h"
#include "game/saved/coins.h"
#include "game/shop/shop.h"
#include "services/local_services.h"
#include "support/test_support.h"

namespace {

// Ball 0 costs `first_price`; the others 50 and 120.
std::string shop_scene(int first_price) {
    // Index i in topmodels and in toplar means the same ball, so model B goes with top_b at 50.
    // The scene deliberately claims that top_c is unlocked, which a test below expects the shop to
    // overrule. Label serves both as the shop's coin text and as the text of the parasatinalma on
    // it, so purchases and packs write to the same place.
    return R"({"objects": [
      {"name": "Vitrin", "components": [{"type": "shop_sistem", "fields": {
         "topmodels": ["A", "B", "C"],
         "toplar": [{"name": "top_a", "index": 0, "price": )" + std::to_string(first_price) + R"(},
                    {"name": "top_b", "index": 1, "price": 50},
                    {"name": "top_c", "index": 2, "price": 120, "isunclocked": true}],
         "buybutton": "Buy", "secili_isaret": "Mark", "skor_text": "Label", "top_adi": "Name"}}],
       "children": [{"name": "A"}, {"name": "B"}, {"name": "C"}]},
      {"name": "Buy", "ui": {}, "button": {"on_click": ["Vitrin.shop_sistem.UnlockTop"]},
       "children": [{"name": "BuyLabel", "ui": {}, "text": {"text": "?"}}]},
      {"name": "Mark", "ui": {}},
      {"name": "Name", "ui": {}, "text": {}},
      {"name": "Label", "ui": {}, "text": {},
       "components": [{"type": "parasatinalma", "fields": {"skor_text": "Label"}}]}
    ]})";
}

// The three models stand in the same order as the shop's, because only an index is saved: 1 chosen
// in the shop must pick RB here.
const std::string level_scene = R"({"objects": [
  {"name": "Runner", "components": [{"type": "top_secimi", "fields": {"toplar": ["RA", "RB", "RC"]}}],
   "children": [{"name": "RA"}, {"name": "RB"}, {"name": "RC"}]}
]})";

// One world for the whole test. The preferences belong to the world and not to the scene, so a
// test can open the shop again, or load a level after it, and see exactly what the store carried
// over.
struct Shop {
    pb_test::TestWorld w;

    // Loads the scene and runs its first frame, so any balance, mark or selection the shop should
    // start from must be set in the preferences before this call.
    void open(int first_price = 0) {
        w.load_json(shop_scene(first_price));
        w.frames(1);
    }
    // Looked up anew on every call, so it still finds the right object after a second open() has
    // replaced the scene.
    shop_sistem& shop() { return *w.obj("Vitrin").behaviour<shop_sistem>(); }
    pb::GameObject& buy() { return w.obj("Buy"); }
    std::string buy_label() { return buy().text_in_children()->text; }
    // The one model shown, or empty when none or several are.
    std::string shown(const char* a = "A", const char* b = "B", const char* c = "C") {
        // Keeps the last active name and counts the active ones. With A and B both on, the count
        // is 2 and the result is empty, so a comparison with a single name fails instead of
        // passing on whichever came last.
        std::string only;
        int count = 0;
        for (const char* n : {a, b, c})
            if (w.obj(n).active_self()) {
                only = n;
                ++count;
            }
        return count == 1 ? only : "";
    }
    // A frame first: the button shows what the refresh made of the ball now on show.
    void click_buy() {
        w.frames(1);
        // An ASSERT in a helper leaves only the helper: a refused press is recorded as a failure,
        // but the calling test carries on with its next line.
        ASSERT_TRUE(w.engine->press(buy()));
        ASSERT_TRUE(w.engine->release(buy()));
    }
};

TEST(ShopTest, TheBuyButtonOnAFreshInstallAndAtTheEdgeOfThePrice) {
    struct Case {
        int first_price;
        std::optional<int> balance;  // none: the key is absent
        bool button_shown, interactable;
        const char* label;
    };
    // An absent balance acts as zero coins: at price 30 the button is shown but cannot be pressed.
    // The three balances around 30 fix the comparison as balance >= price, with 29 refused and 30
    // accepted.
    const Case cases[] = {
        {0, std::nullopt, false, true, "Buy-0"},   // a free ball: hidden, marked as the selected one
        {30, std::nullopt, true, false, "Buy-30"},
        {30, 29, true, false, "Buy-30"},
        {30, 30, true, true, "Buy-30"},            // equal is enough
        {30, 31, true, true, "Buy-30"},
    };
    for (const Case& c : cases) {
        // The -1 only labels the trace, to tell an absent key from a stored balance.
        SCOPED_TRACE("price " + std::to_string(c.first_price) + ", balance " + std::to_string(c.balance.value_or(-1)));
        Shop s;
        // The key is written only when the case has a balance; storing 0 instead would no longer
        // test a fresh install.
        if (c.balance) s.w.prefs.set_int("Para", *c.balance);
        s.open(c.first_price);
        EXPECT_EQ(s.shop().top_index, 0);
        EXPECT_EQ(s.shown(), "A");
        EXPECT_EQ(s.w.obj("Name").text()->text, "top_a");
        EXPECT_EQ(s.buy().active_self(), c.button_shown);
        // Button and mark exclude each other: a ball on show is either for sale or already the
        // selected one.
        EXPECT_EQ(s.w.obj("Mark").active_self(), !c.button_shown);
        EXPECT_EQ(s.buy_label(), c.label);
        EXPECT_EQ(s.buy().button()->interactable, c.interactable);
        // A press needs the button both visible and interactable. The free ball's row has it
        // interactable but hidden, so the press must be refused there.
        EXPECT_EQ(s.w.engine->press(s.buy()), c.button_shown && c.interactable);
    }
}

// Runs the same purchase twice, since the coins, the marks and the selection must come out the
// same whether or not there is a signed-in player to report an achievement for.
TEST(ShopTest, BuyingWithTheExactPriceSpendsItAllAndSelectsAndMarksTheBall) {
    for (const bool signed_in : {true, false}) {
        SCOPED_TRACE(signed_in ? "signed in" : "signed out");
        pb_test::LogCapture log;
        // Declared before the shop, so it is destroyed after the world whose engine was handed its
        // services.
        pb_services::LocalServices svc{""};
        Shop s;
        s.w.engine->set_services(svc.services());
        if (signed_in) {
            // The platform is shared static state that outlives one pass of the loop. Both
            // branches set it, or the signed-out pass would inherit the sign-in of the pass
            // before.
            oyun_servisi::platform = svc.games().activate();
            svc.games().client().sign_in(nullptr);
            // The sign-in is asked for on the line above and checked only after this pump; the
            // purchase must not begin before it has taken effect.
            svc.pump(0);
            ASSERT_TRUE(pb_game::signed_in());
        } else {
            oyun_servisi::platform = nullptr;
        }
        // Exactly the price of top_b, so the balance must end at 0 and not merely lower.
        s.w.prefs.set_int("Para", 50);
        s.open();
        s.shop().SonrakiTop();
        s.w.frames(1);
        ASSERT_EQ(s.shown(), "B");
        EXPECT_FALSE(s.w.prefs.has_key("top_secimi")) << "a locked ball is shown, not selected";
        EXPECT_EQ(s.buy_label(), "Buy-50");
        ASSERT_TRUE(s.buy().button()->interactable);

        s.click_buy();
        // The default of -1 tells a stored 0 from a missing key; the same goes for the selection
        // below.
        EXPECT_EQ(s.w.prefs.get_int("Para", -1), 0);
        EXPECT_EQ(s.w.prefs.get_int("top_secimi", -1), 1);
        EXPECT_EQ(s.w.prefs.get_int("top_b"), 1);
        EXPECT_FALSE(s.w.prefs.has_key("top_a")) << "the free ball needs no mark";
        EXPECT_TRUE(s.shop().toplar[1].isunclocked);
        EXPECT_EQ(s.w.obj("Label").text()->text, "0") << "the coin label follows the purchase at once";
        EXPECT_EQ(log.count("topacildi"), 1);
        // The coin label was right at once, but the button and the mark are read only after
        // another frame has refreshed them.
        s.w.frames(1);
        EXPECT_FALSE(s.buy().active_self());
        EXPECT_TRUE(s.w.obj("Mark").active_self());

        int ball_master = 0;
        for (const auto& r : svc.games().reports()) {
            if (r.kind == pb_services::ReportKind::progress && r.id == GameServiceIds::achievement_ball_master) {
                ++ball_master;
                EXPECT_EQ(r.value, 180);
            }
        }
        EXPECT_EQ(ball_master, signed_in ? 1 : 0);
        // The total equals the number of ball master reports, so the purchase sends no report of
        // another kind, and none at all when signed out.
        EXPECT_EQ(svc.games().reports().size(), signed_in ? 1u : 0u);
    }
}

TEST(ShopTest, PagingWrapsAtBothEndsAndSelectsOnlyUnlockedBalls) {
    struct Case {
        int start;
        bool forward;
        int index;
        const char* model;
        int saved;  // "top_secimi" afterwards
    };
    // top_c is bought, top_b is not.
    const Case cases[] = {
        {2, true, 0, "A", 0},    // last to first
        {0, false, 2, "C", 2},   // first to last
        {0, true, 1, "B", 0},    // onto a locked ball: the saved choice stays
        {2, false, 1, "B", 2},
    };
    // The index moves by one modulo the three balls: 2 forward gives 0, and 0 back gives 2. The
    // saved value follows only onto an unlocked ball, so 2 back shows B at index 1 while the store
    // still says 2.
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.start) + (c.forward ? " forward" : " back"));
        Shop s;
        // The mark makes top_c the player's, so the cases starting at 2 start from an unlocked
        // ball, and paging back from 0 can select it.
        s.w.prefs.set_int("top_c", 1);
        s.w.prefs.set_int("top_secimi", c.start);
        s.open();
        if (c.forward) s.shop().SonrakiTop();
        else s.shop().oncekiTop();
        EXPECT_EQ(s.shop().top_index, c.index);
        EXPECT_EQ(s.shown(), c.model);
        EXPECT_EQ(s.w.prefs.get_int("top_secimi"), c.saved);
    }
}

TEST(ShopTest, AScenesMarkIsReplacedByTheStoreWhenTheShopStarts) {
    Shop s;
    s.open();
    // The scene claims top_c is unlocked; it has no mark, so it is locked.
    EXPECT_FALSE(s.shop().toplar[2].isunclocked);
    // No mark is stored for the first ball either; it counts as unlocked because it costs 0 in
    // this scene.
    EXPECT_TRUE(s.shop().toplar[0].isunclocked);
}

TEST(ShopTest, LeavingOnALockedBallKeepsTheLastUnlockedOneInTheLevel) {
    Shop s;
    // Enough for both balls: after B at 50 there are 450 left, more than the 120 for C. C stays
    // unselected because it is locked, not because it is too dear.
    s.w.prefs.set_int("Para", 500);
    s.open();
    s.shop().SonrakiTop();  // B, locked
    s.click_buy();
    s.shop().SonrakiTop();  // C, locked
    ASSERT_EQ(s.shown(), "C");
    ASSERT_EQ(s.w.prefs.get_int("top_secimi"), 1);

    // The level replaces the shop scene in the same world, so the saved index is the only link
    // between the two.
    s.w.load_json(level_scene);
    s.w.frames(1);
    EXPECT_EQ(s.w.obj("Runner").behaviour<top_secimi>()->top_index, 1);
    EXPECT_EQ(s.shown("RA", "RB", "RC"), "RB");
}

TEST(ShopTest, TheLevelShowsTheFirstBallWhenNothingWasEverSelected) {
    pb_test::TestWorld w;
    // Neither a selection nor a mark is stored in this new world, so the level must read a missing
    // selection as index 0.
    w.load_json(level_scene);
    w.frames(1);
    EXPECT_TRUE(w.obj("RA").active_self());
    EXPECT_FALSE(w.obj("RB").active_self());
    EXPECT_FALSE(w.obj("RC").active_self());
}

TEST(ShopTest, ARestartedShopShowsTheBoughtBallUnlocked) {
    Shop s;
    // Buying top_b for 50 leaves 30, which the label must show after the reopening.
    s.w.prefs.set_int("Para", 80);
    s.open();
    s.shop().SonrakiTop();
    s.click_buy();
    ASSERT_EQ(s.w.prefs.get_int("Para"), 30);

    s.open();  // the scene anew: nothing but the store carries over
    EXPECT_EQ(s.shop().top_index, 1);
    EXPECT_EQ(s.shown(), "B");
    EXPECT_TRUE(s.shop().toplar[1].isunclocked);
    EXPECT_FALSE(s.buy().active_self());
    EXPECT_EQ(s.w.obj("Label").text()->text, "30");
}

TEST(ShopTest, ACoinPackArrivingMidScreenEnablesTheBuyButtonOnTheNextFrame) {
    Shop s;
    s.w.prefs.set_int("Para", 20);
    s.open();
    s.shop().SonrakiTop();
    s.w.frames(1);
    ASSERT_FALSE(s.buy().button()->interactable);
    // Adds 100 to the 20 coins, which makes 120 against a price of 50. The shop itself is not
    // called here, so its button has to follow the store on the next frame.
    s.w.obj("Label").behaviour<parasatinalma>()->yüz_dolar();
    s.w.frames(1);
    EXPECT_TRUE(s.buy().button()->interactable);
}

TEST(CoinLabelTest, PacksAddToTheStoredBalanceWhateverChangedItInBetween) {
    pb_test::TestWorld w;
    w.prefs.set_int("Para", 40);
    w.load_json(shop_scene(0));
    w.frames(1);
    auto& packs = *w.obj("Label").behaviour<parasatinalma>();
    EXPECT_EQ(w.obj("Label").text()->text, "40");
    packs.besyüz_dolar();
    EXPECT_EQ(w.obj("Label").text()->text, "540");
    // Changes the store without going through the label's component. A pack that added to a
    // remembered 540 would write 640; adding to the stored 525 gives 625, and the last pack of 250
    // makes it 875.
    pb_game::change_coins(w.prefs, -15);  // a continue paid elsewhere on the screen
    packs.yüz_dolar();
    EXPECT_EQ(w.prefs.get_int("Para"), 40 + 600 - 15);
    EXPECT_EQ(w.obj("Label").text()->text, std::to_string(40 + 600 - 15));
    packs.ikiyüzelli_dolar();
    EXPECT_EQ(w.prefs.get_int("Para"), 40 + 850 - 15);
}

TEST(CoinLabelTest, TheOtherLabelWritesTheBalanceItReadSoTheKeyExists) {
    // Without the key the label must show 0 and write it to the store; with 70 stored it must
    // leave the balance as it is. The text starts as a question mark, so a label never written to
    // cannot pass.
    for (const std::optional<int> balance : {std::optional<int>{}, std::optional<int>{70}}) {
        pb_test::TestWorld w;
        if (balance) w.prefs.set_int("Para", *balance);
        w.load_json(R"({"objects": [{"name": "Label", "ui": {}, "text": {"text": "?"},
                         "components": [{"type": "paratopscript", "fields": {"skor_text": "Label"}}]}]})");
        w.frames(1);
        EXPECT_TRUE(w.prefs.has_key("Para"));
        EXPECT_EQ(w.prefs.get_int("Para", -1), balance.value_or(0));
        EXPECT_EQ(w.obj("Label").text()->text, std::to_string(balance.value_or(0)));
    }
}

// ---- the shipped scenes ------------------------------------------------------------------------------

TEST(ShippedShopTest, EveryShopSellsTheSameCatalogueWithPricesThatRise) {
    // Filled by the first scene of the loop and compared with the names in each scene after it,
    // order included.
    std::vector<std::string> first_names;
    for (int index = 42; index <= 46; ++index) {
        SCOPED_TRACE("scene " + std::to_string(index));
        pb_test::TestWorld w;
        std::string error;
        ASSERT_TRUE(w.engine->load_now(index, &error)) << error;
        w.frames(1);
        shop_sistem* shop = nullptr;
        // Searches by behaviour and not by object name, so the test does not depend on what each
        // scene calls its shop.
        for (const auto& o : w.engine->objects())
            if (auto* s = o->behaviour<shop_sistem>()) shop = s;
        ASSERT_NE(shop, nullptr);
        ASSERT_GE(shop->toplar.size(), 8u);
        ASSERT_EQ(shop->topmodels.size(), shop->toplar.size());
        EXPECT_EQ(shop->toplar[0].price, 0);
        std::vector<std::string> names;
        for (std::size_t i = 0; i < shop->toplar.size(); ++i) {
            names.push_back(shop->toplar[i].name);
            // The models and the price entries are separate lists joined only by index. If one is
            // reordered without the other, the player sees one ball and pays for another.
            EXPECT_EQ(shop->topmodels[i]->name(), shop->toplar[i].name);
            if (i > 0) {
                EXPECT_GT(shop->toplar[i].price, shop->toplar[i - 1].price) << shop->toplar[i].name;
            }
        }
        if (first_names.empty()) first_names = names;
        EXPECT_EQ(names, first_names);

        // The amateur league pays for the second ball.
        int amateur = 0;
        // The rewards of the first six goals together must cover the second ball but not the
        // third, so a new price or reward has to keep their sum from the second price up to just
        // below the third.
        for (std::size_t i = 0; i < 6; ++i) amateur += pb_game::goal_table()[i].reward;
        EXPECT_LE(shop->toplar[1].price, amateur);
        EXPECT_GT(shop->toplar[2].price, amateur);
    }
}

TEST(ShippedShopTest, TheButtonsOfTheShopPageBuyAndPayAndTheLevelRunsTheBoughtBall) {
    pb_test::TestWorld w;
    w.prefs.set_int("Para", 0);
    std::string error;
    ASSERT_TRUE(w.engine->load_now(42, &error)) << error;
    w.frames(1);
    // Presses, releases and runs a frame, as a player's tap would. Each later check therefore sees
    // the labels and buttons after their refresh.
    auto click = [&](const char* name) {
        ASSERT_TRUE(w.engine->press(w.obj(name))) << name;
        ASSERT_TRUE(w.engine->release(w.obj(name))) << name;
        w.frames(1);
    };
    shop_sistem& shop = *w.obj("TopVitrini").behaviour<shop_sistem>();
    // A copy, because its name is still needed after the level has replaced the scene that holds
    // the shop.
    const top_blueprint second = shop.toplar[1];
    click("SonrakiTop");
    EXPECT_TRUE(w.obj(second.name).active_in_hierarchy());
    EXPECT_FALSE(w.obj(shop.toplar[0].name).active_in_hierarchy());
    EXPECT_EQ(w.obj("BuyButton").text_in_children()->text, "Buy-" + std::to_string(second.price));
    EXPECT_FALSE(w.engine->press(w.obj("BuyButton"))) << "no coins, no purchase";
    while (w.prefs.get_int("Para") < second.price) click("Paket100");
    // Read from the store and not assumed equal to the price, since whole packs can overshoot it.
    const int before = w.prefs.get_int("Para");
    EXPECT_EQ(w.obj("para_text").text()->text, std::to_string(before));
    click("BuyButton");
    EXPECT_EQ(w.prefs.get_int("Para"), before - second.price);
    EXPECT_EQ(w.obj("para_text").text()->text, std::to_string(before - second.price));
    EXPECT_FALSE(w.obj("BuyButton").active_self());
    EXPECT_TRUE(w.obj("SeciliIsaret").active_self());
    // Starting at the bought ball 1, the two clicks back go to 0 and then to the last index. The
    // two clicks forward return to 0 and then 1, which selects the bought ball again before the
    // level loads.
    click("OncekiTop");  // the free ball: selected again
    click("OncekiTop");  // wraps to the last ball, locked: the free one stays selected
    EXPECT_EQ(shop.top_index, static_cast<std::int32_t>(shop.toplar.size()) - 1);
    EXPECT_EQ(w.prefs.get_int("top_secimi"), 0);
    click("SonrakiTop");  // wraps to the free ball
    click("SonrakiTop");  // the bought one
    ASSERT_EQ(w.prefs.get_int("top_secimi"), 1);

    ASSERT_TRUE(w.engine->load_now(3, &error)) << error;
    w.frames(1);
    // Every model under the runner and, once it comes on, under the shot ball shows the bought ball.
    auto models_shown = [&](const char* holder) {
        std::vector<std::string> shown;
        for (const pb::Transform* set : w.obj(holder).transform().children())
            for (const pb::Transform* model : set->children())
                if (model->object().active_self()) shown.push_back(model->object().name());
        return shown;
    };
    EXPECT_EQ(models_shown("Runner"), std::vector<std::string>{second.name});
    // The shot ball is switched on by hand, and the frame after it lets its models settle on the
    // selected ball before they are read.
    w.obj("ShotBall").set_active(true);
    w.frames(1);
    EXPECT_EQ(models_shown("ShotBall"), std::vector<std::string>{second.name});
}

TEST(ShippedShopTest, EachLevelSelectOpensItsShopAndTheShopLeadsBackThere) {
    struct Case {
        int select, shop;
    };
    for (const Case c : {Case{2, 42}, Case{10, 43}, Case{21, 44}, Case{28, 45}, Case{35, 46}}) {
        SCOPED_TRACE("scene " + std::to_string(c.select));
        pb_test::TestWorld w;
        w.prefs.set_int("Para", 35);
        std::string error;
        ASSERT_TRUE(w.engine->load_now(c.select, &error)) << error;
        w.frames(1);
        EXPECT_EQ(w.obj("SecimParaEtiket").text()->text, "35") << "the coins show where they are spent";
        // The order matters: the first button leaves the level select for its shop, and the second
        // is looked up in the shop and has to return to the very select scene the case began in.
        for (const auto& [button, lands] : {std::pair{"top_dukkani_bt", c.shop}, std::pair{"GeriButonu", c.select}}) {
            ASSERT_TRUE(w.engine->press(w.obj(button))) << button;
            ASSERT_TRUE(w.engine->release(w.obj(button))) << button;
            w.frames(1);
            EXPECT_EQ(w.engine->scene_index(), lands) << button;
        }
    }
}

TEST(ShippedShopTest, EveryLevelRunsAndShootsTheSelectedBall) {
    pb_test::TestWorld shop_world;
    std::string error;
    ASSERT_TRUE(shop_world.engine->load_now(42, &error)) << error;
    // Copied by value from a world of its own; every level below gets a new world, and only the
    // ball's name and its index 3 are carried into it.
    const top_blueprint chosen = shop_world.obj("TopVitrini").behaviour<shop_sistem>()->toplar.at(3);
    ASSERT_EQ(pb_game::level_catalogue().size(), 30u);
    for (const pb_game::level_entry& level : pb_game::level_catalogue()) {
        SCOPED_TRACE(level.role);
        pb_test::TestWorld w;
        // Writes the two keys a purchase leaves behind: the mark under the ball's name and the
        // selected index.
        w.prefs.set_int(chosen.name, 1);
        w.prefs.set_int("top_secimi", 3);
        ASSERT_TRUE(w.engine->load_now(level.build_index, &error)) << error;
        w.frames(1);
        // Looks only into children that carry a top_secimi, so other children of the holder,
        // whatever they show, do not count as balls.
        auto shown_under = [&](const char* holder) {
            std::vector<std::string> shown;
            for (const pb::Transform* set : w.obj(holder).transform().children())
                if (set->object().behaviour<top_secimi>())
                    for (const pb::Transform* model : set->children())
                        if (model->object().active_self()) shown.push_back(model->object().name());
            return shown;
        };
        EXPECT_EQ(shown_under("Runner"), std::vector<std::string>{chosen.name});
        w.obj("ShotBall").set_active(true);
        w.frames(1);
        EXPECT_EQ(shown_under("ShotBall"), std::vector<std::string>{chosen.name});
    }
}

TEST(ShippedShopTest, TheHeadlessRunnerBuysTheSecondBallWithTheCoinsOfTheAmateurLeague) {
    int amateur = 0;
    for (std::size_t i = 0; i < 6; ++i) amateur += pb_game::goal_table()[i].reward;
    pb_test::TestWorld w;
    std::string error;
    ASSERT_TRUE(w.engine->load_now(42, &error)) << error;
    // Read from the scene, so the expected output below follows a change of price by itself.
    const int price = w.obj("TopVitrini").behaviour<shop_sistem>()->toplar.at(1).price;

    // Standard error is joined to the output, so a failed run shows its messages in the assertion.
    const std::string command = std::string("'") + PB_SIM_BINARY + "' --scene 42 --set Para=" + std::to_string(amateur) +
                                " --script " + PB_SOURCE_ASSETS + "/scripts/shop_buy_second_ball.txt 2>&1";
    const auto [out, status] = pb_test::run_command(command);
    ASSERT_EQ(status, 0) << out;
    const std::string label = "Buy-" + std::to_string(price);
    // The line ends are part of the search, so that a balance of 5 cannot match a printed 50. The
    // hidden button keeps its old label and is still compared with the same price: at a price of
    // 80, interactable is 1 only if the six rewards came to 160 or more.
    for (const std::string& line : {std::string("topacildi\n"), "pref Para=" + std::to_string(amateur - price) + "\n",
                                   std::string("pref top_secimi=1\n"),
                                   "BuyButton active=0 position=(0.000, 0.000, 0.000) interactable=" +
                                       std::string(amateur - price >= price ? "1" : "0") + " label=\"" + label + "\"\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
}

}  // namespace
