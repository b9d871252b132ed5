// The rewarded advert for 15 coins.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/saved/coins.h"
#include "game/settings.h"
#include "services/local_services.h"
#include "support/test_support.h"

namespace {

constexpr float dt = 0.02f;

// A screen with a balance label, a watch button and reklam_kontrol, on the local services.
struct RewardScreen {
    // Declared before w, so it is destroyed after it: the engine inside w has been handed these
    // services.
    pb_services::LocalServices svc{""};
    pb_test::TestWorld w;

    // Services and saved values go in before open loads the scene, because the screen reads them
    // as it starts. With no consent or zero coins the key is left unset instead of being written
    // as 0.
    explicit RewardScreen(bool consent = false, int coins = 0) {
        w.engine->set_services(svc.services());
        if (consent) w.prefs.set_int("Consent", 1);
        if (coins) w.prefs.set_int("Para", coins);
    }
    void open() {
        w.load_json(R"({"objects": [
            {"name": "Balance", "ui": {}, "text": {"text": "?"}},
            {"name": "WatchButton", "ui": {}, "button": {"on_click": ["Screen.reklam_kontrol.ShowRewardedAd"]}},
            {"name": "Screen", "components": [{"type": "reklam_kontrol",
                "fields": {"skor_text": "Balance", "watchAd": "WatchButton"}}]}]})");
    }
    // Pumps the services before each frame and once more after the last, so whatever the final
    // frame asked for is also handled. run(1) therefore pumps twice around one frame.
    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            svc.pump(w.engine->real_time());
            w.frames(1, dt);
        }
        svc.pump(w.engine->real_time());
    }
    // Opens the screen and waits until its advert has loaded.
    void open_loaded() {
        open();
        run(40);
    }
    // True when the button took the press.
    bool press_watch() {
        // The release always follows, so no press is left held for the next call. The result comes
        // from the press alone and is false when the button is switched off.
        pb::GameObject& b = w.obj("WatchButton");
        const bool took = w.engine->press(b);
        w.engine->release(b);
        return took;
    }
    std::string label() { return w.obj("Balance").text()->text; }
    bool watch_interactable() { return w.obj("WatchButton").button()->interactable; }
    // loads() keeps finished requests as well, so this is a running total since the services were
    // made. Each comparison adds 0 or 1.
    std::size_t rewarded_loads() const {
        std::size_t n = 0;
        for (const auto& l : svc.ads().loads()) n += l.kind == pb_services::AdKind::rewarded;
        return n;
    }
};

TEST(RewardedTest, StartShowsTheBalanceAndRequestsOneAdvertOfTheRewardedUnit) {
    RewardScreen s(false, 40);
    s.open();
    s.run(1);
    EXPECT_EQ(s.label(), "40");
    ASSERT_EQ(s.svc.ads().loads().size(), 1u);
    EXPECT_EQ(s.svc.ads().loads()[0].kind, pb_services::AdKind::rewarded);
    EXPECT_EQ(s.svc.ads().loads()[0].unit, pb_settings::rewarded_unit);
}

TEST(RewardedTest, TheRequestAsksForNonPersonalisedAdvertsOnlyWithoutConsent) {
    struct Case {
        bool consent;
        std::size_t extras;
        std::optional<std::string> npa;
    };
    // Each case gets its own screen and services, so loads()[0] belongs to that case. An expected
    // nullopt means the npa key is absent, not present with an empty value.
    for (const Case& c : {Case{false, 1, "1"}, Case{true, 0, std::nullopt}}) {
        RewardScreen s(c.consent);
        s.open();
        s.run(1);
        ASSERT_EQ(s.svc.ads().loads().size(), 1u);
        const auto& load = s.svc.ads().loads()[0];
        EXPECT_EQ(load.extras.size(), c.extras) << c.consent;
        EXPECT_EQ(load.extra("npa"), c.npa) << c.consent;
    }
}

TEST(RewardedTest, PressingBeforeTheAdvertHasLoadedDoesNothing) {
    RewardScreen s;
    s.open();
    s.run(1);
    // The button is on and takes the press even though no advert is ready; it is the component
    // that finds nothing to show.
    ASSERT_TRUE(s.press_watch());
    s.run(2);
    EXPECT_FALSE(s.svc.ads().fullscreen_up());
    EXPECT_TRUE(s.watch_interactable());
    s.run(40);  // the advert that loads afterwards is not shown by the earlier press
    EXPECT_FALSE(s.svc.ads().fullscreen_up());
}

TEST(RewardedTest, PaysFifteenOnlyWhenWatchedToTheEndAndRequestsAFreshAdvertOnClose) {
    struct Case {
        bool watched;
        int paid;
    };
    for (const Case c : {Case{true, 15}, Case{false, 0}}) {
        RewardScreen s(false, 40);
        s.open_loaded();
        ASSERT_TRUE(s.press_watch());
        s.run(1);
        ASSERT_TRUE(s.svc.ads().fullscreen_up()) << c.watched;
        EXPECT_FALSE(s.watch_interactable());
        // Both arms take the advert down, but only finish_rewarded earns the coins: 40 + 15 = 55
        // against an unchanged 40. The second request is expected in both.
        if (c.watched) ASSERT_TRUE(s.svc.ads().finish_rewarded());
        else ASSERT_TRUE(s.svc.ads().close_fullscreen(true));  // closed before the end
        s.run(2);
        EXPECT_EQ(s.w.prefs.get_int("Para"), 40 + c.paid) << c.watched;
        EXPECT_EQ(s.label(), std::to_string(40 + c.paid)) << c.watched;
        EXPECT_EQ(s.rewarded_loads(), 2u) << c.watched << ": a new advert is requested on close";
    }
}

TEST(RewardedTest, TheWatchButtonStaysOffAfterTheFirstShowEvenWhenTheNextAdvertLoads) {
    RewardScreen s;
    s.open_loaded();
    ASSERT_TRUE(s.press_watch());
    s.run(1);
    ASSERT_TRUE(s.svc.ads().finish_rewarded());
    s.run(40);  // the next advert has loaded by now
    EXPECT_EQ(s.rewarded_loads(), 2u);
    EXPECT_FALSE(s.watch_interactable());
    // The press is refused by the button itself, so a loaded advert is not enough to show one
    // again. The balance stays at the single reward, 0 + 15.
    EXPECT_FALSE(s.press_watch());
    s.run(2);
    EXPECT_FALSE(s.svc.ads().fullscreen_up());
    EXPECT_EQ(s.w.prefs.get_int("Para"), 15);
}

TEST(RewardedTest, TheRewardIsAddedToTheStoredBalanceNotToTheScreensCopy) {
    RewardScreen s(false, 40);
    s.open_loaded();
    pb_game::change_coins(s.w.prefs, 7);  // another coin change while the screen is up
    ASSERT_TRUE(s.press_watch());
    s.run(1);
    ASSERT_TRUE(s.svc.ads().finish_rewarded());
    s.run(2);
    // 40 + 7 + 15 = 62. A reward added to the 40 that the screen read at its start would lose the
    // 7 and give 55.
    EXPECT_EQ(s.w.prefs.get_int("Para"), 62);
    EXPECT_EQ(s.label(), "62");
}

TEST(RewardedTest, ALoadFailureLogsOneLineWithTheMessageAppendedDirectly) {
    pb_test::LogCapture log;
    RewardScreen s;
    // Must come before open, since the screen sends its only request as it starts.
    s.svc.ads().set_offline(true);
    s.open();
    s.run(40);
    ASSERT_EQ(s.svc.ads().failures().size(), 1u);
    const std::string message = s.svc.ads().failures()[0].message;
    // With an empty message the joined text below would equal the bare prefix, and the check would
    // prove nothing about the message being appended.
    ASSERT_FALSE(message.empty());
    int lines = 0;
    // rfind with position 0 can match only at the start of the line, so this counts the lines that
    // begin with the prefix.
    for (const std::string& line : log.lines()) lines += line.rfind("Ad failed to load", 0) == 0;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(log.count("Ad failed to load" + message), 1);
    // No retry: the button finds nothing to show.
    EXPECT_EQ(s.rewarded_loads(), 1u);
    ASSERT_TRUE(s.press_watch());
    s.run(2);
    EXPECT_FALSE(s.svc.ads().fullscreen_up());
    EXPECT_TRUE(s.watch_interactable());
}

TEST(RewardedTest, AnAdvertOutlivingItsScreenReachesNoOne) {
    RewardScreen s(false, 40);
    s.open_loaded();
    ASSERT_TRUE(s.press_watch());
    s.run(1);
    s.w.load_json(R"({"objects": [{"name": "Elsewhere"}]})");  // the screen goes while the advert is up
    s.run(1);
    ASSERT_TRUE(s.svc.ads().finish_rewarded());
    s.run(2);
    // Finishing the advert would have made this 55 and sent a second request if the unloaded
    // screen still received its callbacks.
    EXPECT_EQ(s.w.prefs.get_int("Para"), 40);
    EXPECT_EQ(s.rewarded_loads(), 1u);
}

}  // namespace
