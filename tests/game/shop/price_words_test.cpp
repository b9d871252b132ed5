// The shop says in words what the ball on show costs and what the player has or lacks; the
// buy button keeps its own "Buy-80".
#include <gtest/gtest.h>

#include <string>

#include "engine/shown_text.h"
#include "game/shop/shop.h"
#include "support/test_support.h"

namespace {

struct Case {
    int coins;
    int pages;  // SonrakiTop presses from the selected ball 0
    bool buy;
    const char* words;
    const char* buy_label;
};

TEST(PriceWords, TheShippedShopSaysWhatTheBallCostsAndWhatIsLacking) {
    const Case cases[] = {
        {0, 0, false, "", nullptr},                                    // ball 0 is free and already the player's
        {30, 1, false, "Bu top 80 jeton. 50 jeton daha gerek.", "Buy-80"},
        {80, 1, false, "Bu top 80 jeton. Sende 80 var.", "Buy-80"},   // equal is enough
        {500, 2, false, "Bu top 150 jeton. Sende 500 var.", "Buy-150"},
        {100, 1, true, "", nullptr},                                  // bought: it is the player's now
    };
    for (const Case& c : cases) {
        pb_test::TestWorld w;
        w.prefs.set_int("Para", c.coins);
        std::string error;
        ASSERT_TRUE(w.engine->load_now(42, &error)) << error;
        w.frames(1);
        shop_sistem& shop = *w.obj("TopVitrini").behaviour<shop_sistem>();
        for (int i = 0; i < c.pages; ++i) shop.SonrakiTop();
        if (c.buy) {
            w.frames(1);
            shop.UnlockTop();
        }
        w.frames(1);
        EXPECT_EQ(pb_engine::shown_text(nullptr, w.obj("FiyatYazisi").text()->text), c.words) << c.coins << " " << c.pages;
        if (c.buy_label) {
            EXPECT_EQ(w.obj("BuyButton").text_in_children()->text, c.buy_label);
        }
    }
}

}  // namespace
