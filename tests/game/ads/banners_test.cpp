// Banners, their holders and destroyers, the remove-adverts control, reklam_gecis and the ad-free rule.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/ads/ad_support.h"
#include "game/ads/banners.h"
#include "game/game.h"
#include "game/settings.h"
#include "services/local_services.h"
#include "support/test_support.h"

namespace {

// Runs the advert components in small JSON scenes against a local advert service and checks what
// they create, show and destroy. A world object joins the service, a counting wrapper and the
// engine, and its frame loop pumps the service around each step, so loads and delayed shows
// progress in simulated time. Banner holders are static and outlive a world, so tests that go
// through several banner cases reset them before building the next one. The ad-free state is the
// "ads" preference, set before the scene starts or by pressing the shop's button.
constexpr float dt = 0.02f;

// Counts the show requests of every interstitial it hands out; the local service sees only those of
// loaded adverts.
class CountingAds final : public pb::AdService {
public:
    explicit CountingAds(pb::AdService& inner) : inner_(inner) {}
    std::shared_ptr<pb::Banner> create_banner(const std::string& unit, pb::BannerSize size,
                                              pb::BannerPosition position) override {
        return inner_.create_banner(unit, size, position);
    }
    std::shared_ptr<pb::Interstitial> create_interstitial(const std::string& unit) override {
        // The wrapper keeps a reference to the counter, so an interstitial must not be shown after
        // this service is gone.
        return std::make_shared<Counted>(inner_.create_interstitial(unit), show_requests);
    }
    std::shared_ptr<pb::RewardedAd> create_rewarded(const std::string& unit) override {
        return inner_.create_rewarded(unit);
    }
    // One total for all interstitials made here, not a count for each.
    int show_requests = 0;

private:
    struct Counted final : pb::Interstitial {
        Counted(std::shared_ptr<pb::Interstitial> i, int& n) : inner(std::move(i)), count(n) {}
        void load(const pb::AdRequest& r) override { inner->load(r); }
        bool is_loaded() const override { return inner->is_loaded(); }
        void show() override {
            // Counted before forwarding, so a request is seen even when the advert is not loaded
            // and nothing appears.
            ++count;
            inner->show();
        }
        std::shared_ptr<pb::Interstitial> inner;
        int& count;
    };
    pb::AdService& inner_;
};

// Member order matters: the counter refers to the service, and the engine is given the counter's
// address. Destruction runs in reverse, so the world goes first and the service last.
struct AdWorld {
    pb_services::LocalServices svc{""};
    CountingAds counting{svc.ads()};
    pb_test::TestWorld w;

    explicit AdWorld(bool ad_free = false) {
        pb::Services s = svc.services();
        // Only the advert entry is replaced. Tests read requests from the counter, and loads,
        // banners and shown adverts from the local service behind it.
        s.ads = &counting;
        w.engine->set_services(s);
        // Written before any scene is loaded, so components already find the flag when they start.
        if (ad_free) w.prefs.set_int("ads", 0);
    }
    // Frames with the services pumped before each, as the application does.
    void run(int frames) {
        // A frame is 0.02 s, so the waits in the tests read as time: 40 frames are 0.8 s and 80
        // are 1.6 s.
        for (int i = 0; i < frames; ++i) {
            svc.pump(w.engine->real_time());
            w.frames(1, dt);
        }
        // One more pump, so that what the last frame asked for reaches the service before the test
        // looks.
        svc.pump(w.engine->real_time());
    }
    void scene(const std::string& objects) { w.load_json(R"({"objects": [)" + objects + "]}"); }
    pb_services::LocalAdService& ads() { return svc.ads(); }
};

// The fields text is pasted in unescaped and must be a complete JSON object, as the default empty
// one is.
std::string component(const std::string& name, const std::string& type, const std::string& fields = "{}") {
    return R"({"name": ")" + name + R"(", "components": [{"type": ")" + type + R"(", "fields": )" + fields + "}]}";
}

// A solid gate carrying reklam_gecis and a kinematic mover of the given tag that the test moves into it.
std::string gate_scene(const std::string& mover_tag) {
    // The mover waits at z 10, well clear of the gate. Only its tag varies, as that is what
    // decides whether a touch counts.
    return R"({"name": "Gate", "collider": {"size": [1, 1, 1]}, "components": [{"type": "reklam_gecis"}]},
              {"name": "Mover", "tag": ")" + mover_tag + R"(", "position": [0, 0, 10],
               "collider": {"size": [1, 1, 1]}, "body": {"kind": "kinematic"}})";
}

void touch_gate(AdWorld& a) {
    a.w.obj("Mover").transform().set_position({0, 0, 0.5f});
    a.run(1);
    a.w.obj("Mover").transform().set_position({0, 0, 10});
    a.run(1);
}

// ---- the ad-free rule ----------------------------------------------------------------------------

TEST(AdFreeRuleTest, ObeyedByTheBannersAndTheRemoveControlButNotByReklamGecisOrTheRewardedAdvert) {
    struct Case {
        const char* component;
        bool obeys;
        std::string objects;
        // Whether the component put its advert (or its control) up.
        std::function<bool(AdWorld&)> shows;
    };
    auto banner_up = [](AdWorld& a) {
        // Long enough for the load to finish, since a banner is asked to show before it has
        // loaded.
        a.run(40);
        return !a.ads().visible_banners().empty();
    };
    const Case cases[] = {
        {"reklam", true, component("Menu", "reklam"), banner_up},
        {"reklam_oyoun", true, component("Menu", "reklam_oyoun"), banner_up},
        {"reklam_amatör", true, component("Menu", "reklam_amatör"), banner_up},
        {"rekla_kaldirma", true,
         R"({"name": "RemoveAds", "ui": {}, "button": {}},)" + component("Shop", "rekla_kaldirma", R"({"remove_ads": "RemoveAds"})"),
         [](AdWorld& a) {
             a.run(1);
             // Looked up with the flag that also finds inactive objects, because for an ad-free
             // player the button is expected to be switched off.
             return a.w.engine->find_any("RemoveAds", true)->active_self();
         }},
        {"reklam_gecis", false, gate_scene("Player"),
         [](AdWorld& a) {
             a.run(40);  // loaded
             touch_gate(a);
             // 1.6 s, past the 1.4 s between the touch and the show.
             a.run(80);
             return a.ads().fullscreen_up();
         }},
        {"reklam_kontrol", false, component("Reward", "reklam_kontrol"),
         [](AdWorld& a) {
             a.run(1);
             return !a.ads().loads().empty() && a.ads().loads().back().kind == pb_services::AdKind::rewarded;
         }},
    };
    for (const Case& c : cases) {
        for (const bool ad_free : {false, true}) {
            pb_game::reset_statics_for_tests();
            AdWorld a(ad_free);
            a.scene(c.objects);
            // Nothing may appear only when the component obeys the rule and the player is ad-free;
            // the other three combinations must show.
            EXPECT_EQ(c.shows(a), !(c.obeys && ad_free)) << c.component << (ad_free ? " ad-free" : " with adverts");
        }
    }
}

// ---- banners -------------------------------------------------------------------------------------

struct BannerCase {
    const char* component;
    // Address of the static holder, so the table can be built before any banner exists and read
    // after the scene has started.
    std::shared_ptr<pb::Banner>* holder;
    pb::BannerPosition position;
};

const BannerCase banner_cases[] = {
    {"reklam", &reklam::banner1, pb::BannerPosition::top_left},
    {"reklam_oyoun", &reklam_oyoun::banner_oyun, pb::BannerPosition::top_left},
    {"reklam_amatör", &reklam_amatör::banner_amatör, pb::BannerPosition::bottom},
};

TEST(BannerTest, EachCreatorShowsOneStandardBannerOfTheBannerUnitAtItsPosition) {
    for (const BannerCase& c : banner_cases) {
        pb_game::reset_statics_for_tests();
        AdWorld a;
        a.scene(component("Menu", c.component));
        a.run(1);
        ASSERT_NE(*c.holder, nullptr) << c.component;
        ASSERT_EQ(a.ads().banners().size(), 1u) << c.component;
        const pb_services::BannerInfo info = a.ads().banners()[0];
        EXPECT_EQ(info.unit, pb_settings::banner_unit) << c.component;
        EXPECT_EQ(info.size, pb::BannerSize::standard);
        EXPECT_EQ(info.position, c.position) << c.component;
        // The shown flag records the request after a single frame; the visible list further down
        // is checked only once the load has had 0.8 s.
        EXPECT_TRUE(info.shown) << c.component << ": shown at once, without waiting for the load";
        ASSERT_EQ(a.ads().loads().size(), 1u);
        EXPECT_TRUE(a.ads().loads()[0].extras.empty());
        a.run(40);
        EXPECT_EQ(a.ads().visible_banners().size(), 1u) << c.component;
    }
}

TEST(BannerTest, StartingTheGameBannerTwiceKeepsOnlyTheSecondInItsHolder) {
    AdWorld a;
    a.scene(component("Menu", "reklam_oyoun"));
    a.run(1);
    a.scene(component("Menu", "reklam_oyoun"));
    a.run(40);
    ASSERT_EQ(a.ads().visible_banners().size(), 2u) << "the first one was not destroyed";
    // Acts on the holder alone, which by now refers to the second banner. The list keeps destroyed
    // banners in order of creation, so index 0 is the first start's.
    pb_game::destroy_game_banner();
    const auto banners = a.ads().banners();
    EXPECT_FALSE(banners[0].destroyed);
    EXPECT_TRUE(banners[1].destroyed);
}

// A long session starts the menus' banners hundreds of times: the screen shows what it showed after
// the second start, and the banners kept stay as few.
TEST(BannerTest, StartingABannerAgainAndAgainKeepsOneSupersededBannerAPlace) {
    AdWorld a;
    for (int start = 0; start < 50; ++start) {
        a.scene(component("Menu", "reklam_oyoun") + "," + component("Bottom", "reklam_amatör"));
        a.run(40);
        const std::size_t shown = a.ads().visible_banners().size();
        // Two places with one banner each make 2 on the first start. From the second on each place
        // has the holder's and one superseded banner, 4 in all, and the number must not grow over
        // 50 starts.
        ASSERT_EQ(shown, start == 0 ? 2u : 4u) << "start " << start << ": its own and one superseded at each place";
    }
    pb_game::destroy_game_banner();
    const auto visible = a.ads().visible_banners();
    // 4 less the holder's top-left banner leaves 3: one superseded at the top left and two at the
    // bottom.
    ASSERT_EQ(visible.size(), 3u) << "the holder's goes; a superseded one still covers its place";
    EXPECT_EQ(std::count_if(visible.begin(), visible.end(),
                            [](const auto& b) { return b.position == pb::BannerPosition::top_left; }),
              1);
}

TEST(BannerTest, EachDestroyerRemovesOnlyItsHolderBannerAndASecondDestroyIsHarmless) {
    struct Case {
        const char* destroyer;
        bool destroys_menu_banner, destroys_game_banner;
    };
    for (const Case c : {Case{"levelreklamdestroyed", true, false}, Case{"reklam_engel", true, false},
                         Case{"reklam_levels", false, true}}) {
        pb_game::reset_statics_for_tests();
        AdWorld a;
        // The order fixes the indexes used below: banner 0 is the menu's and banner 1 the game's.
        a.scene(component("Menu", "reklam") + "," + component("Game", "reklam_oyoun"));
        a.run(40);
        ASSERT_EQ(a.ads().visible_banners().size(), 2u);
        // Copies of the holders, to tell later whether a destroyer has replaced or cleared them.
        const auto menu_banner = reklam::banner1;
        const auto game_banner = reklam_oyoun::banner_oyun;
        for (int time = 0; time < 2; ++time) {  // the screen is entered twice
            a.scene(component("Screen", c.destroyer));
            a.run(2);
            const auto banners = a.ads().banners();
            // On the second pass the destroyer meets a banner that is already destroyed, and both
            // flags must read as they did after the first.
            EXPECT_EQ(banners[0].destroyed, c.destroys_menu_banner) << c.destroyer << " pass " << time;
            EXPECT_EQ(banners[1].destroyed, c.destroys_game_banner) << c.destroyer << " pass " << time;
            // The holders keep their references after a destroy.
            EXPECT_EQ(reklam::banner1, menu_banner);
            EXPECT_EQ(reklam_oyoun::banner_oyun, game_banner);
        }
    }
}

TEST(BannerTest, DestroyersOfAnAdFreePlayerFindNothingAndTheSceneGoesOn) {
    for (const char* destroyer : {"levelreklamdestroyed", "reklam_engel", "reklam_levels"}) {
        pb_game::reset_statics_for_tests();
        AdWorld a(true);
        // Neither creator makes a banner for an ad-free player, so both holders stay null and the
        // destroyers below have to cope with that.
        a.scene(component("Menu", "reklam") + "," + component("Game", "reklam_oyoun"));
        a.run(2);
        // The destroyer's own start goes on to the next behaviour of its object.
        a.scene(R"({"name": "Screen", "components": [{"type": ")" + std::string(destroyer) +
                R"("}, {"type": "ConstantRotation", "fields": {"rotationSpeed": 50}}]})");
        a.run(10);
        EXPECT_TRUE(a.ads().banners().empty()) << destroyer;
        EXPECT_EQ(reklam::banner1, nullptr);
        EXPECT_EQ(reklam_oyoun::banner_oyun, nullptr);
        // The rotation stands after the destroyer on the same object, so a turned object shows
        // that the destroyer's start did not stop the behaviours behind it.
        EXPECT_GT(std::abs(a.w.obj("Screen").transform().local_euler().y), 1) << destroyer;
        pb_game::destroy_game_banner();  // and once more directly
        EXPECT_EQ(reklam_oyoun::banner_oyun, nullptr);
    }
}

// ---- remove adverts --------------------------------------------------------------------------------

std::string shop_scene() {
    // The click is wired by name, as object, component and method, and the component finds its
    // button by object name; renaming one of them breaks the link.
    return R"({"name": "RemoveAds", "ui": {}, "button": {"on_click": ["Shop.rekla_kaldirma.removeads"]}},)" +
           component("Shop", "rekla_kaldirma", R"({"remove_ads": "RemoveAds"})") + "," + component("Menu", "reklam");
}

TEST(RemoveAdsTest, PressingTurnsOnTheFlagButLeavesTheBannerAndTheButtonUntilTheScreenStartsAgain) {
    AdWorld a;
    a.scene(shop_scene());
    a.run(40);
    pb::GameObject& button = a.w.obj("RemoveAds");
    ASSERT_TRUE(button.active_self());
    ASSERT_EQ(a.ads().visible_banners().size(), 1u);
    // The presence of the key matters as well as its value, so the test first makes sure it is
    // absent.
    ASSERT_FALSE(a.w.prefs.has_key("ads"));

    ASSERT_TRUE(a.w.engine->press(button));
    ASSERT_TRUE(a.w.engine->release(button));
    // Checked before another frame runs: the click itself must write the flag.
    EXPECT_TRUE(a.w.prefs.has_key("ads"));
    EXPECT_EQ(a.w.prefs.get_int("ads"), 0);
    a.run(5);
    EXPECT_TRUE(button.active_self());
    EXPECT_EQ(a.ads().visible_banners().size(), 1u) << "the banner on screen stays";

    // Loading the scene anew starts the components again, and only then do they act on the flag.
    a.scene(shop_scene());
    a.run(5);
    EXPECT_FALSE(a.w.engine->find_any("RemoveAds", true)->active_self());
    // The list still holds the banner of the first start, so a new one would make it 2.
    EXPECT_EQ(a.ads().banners().size(), 1u) << "no new banner for an ad-free player";
}

TEST(RemoveAdsTest, PressingWhenTheFlagIsThereWritesNothing) {
    AdWorld a;
    // 7 is a marker: a press that wrote the flag again would leave 0 here.
    a.w.prefs.set_int("ads", 7);
    a.scene(shop_scene());
    a.run(1);
    auto* control = a.w.obj("Shop").behaviour<rekla_kaldirma>();
    ASSERT_NE(control, nullptr);
    // Called directly, so the test does not depend on the button being there to press.
    control->removeads();
    EXPECT_EQ(a.w.prefs.get_int("ads"), 7);
}

// ---- reklam_gecis ----------------------------------------------------------------------------------

TEST(InterstitialTest, ReklamGecisLoadsAtStartAndShows1Point4SecondsAfterEachPlayerTouch) {
    AdWorld a;
    a.scene(gate_scene("Player"));
    a.run(1);
    ASSERT_EQ(a.ads().loads().size(), 1u);
    EXPECT_EQ(a.ads().loads()[0].kind, pb_services::AdKind::interstitial);
    EXPECT_EQ(a.ads().loads()[0].unit, pb_settings::interstitial_unit_b);
    EXPECT_TRUE(a.ads().loads()[0].extras.empty());
    a.run(40);

    touch_gate(a);  // two frames
    // With the two frames of the touch this makes 65 frames, or 1.3 s, just short of the delay.
    // The 10 frames after it bring the total to 75, or 1.5 s, just past it.
    a.run(63);      // 1.3 s after the touch
    EXPECT_EQ(a.counting.show_requests, 0);
    a.run(10);
    EXPECT_EQ(a.counting.show_requests, 1);
    EXPECT_TRUE(a.ads().fullscreen_up());
    ASSERT_EQ(a.ads().shown().size(), 1u);
    EXPECT_EQ(a.ads().shown()[0].unit, pb_settings::interstitial_unit_b);
}

TEST(InterstitialTest, TwoPlayerTouchesWithin1Point4SecondsMakeTwoShowRequestsAndOtherTagsNone) {
    struct Case {
        const char* tag;
        int requests;
    };
    // The lower-case "player" shows that the tag has to match in case too.
    for (const Case c : {Case{"Player", 2}, Case{"player", 0}, Case{"engel", 0}}) {
        AdWorld a;
        a.scene(gate_scene(c.tag));
        a.run(40);
        touch_gate(a);
        // The touches begin 12 frames, or 0.24 s, apart, so the second comes while the first show
        // is still waiting; it must neither cancel nor absorb it.
        a.run(10);
        touch_gate(a);
        // 2 s, enough for both delays to run out.
        a.run(100);
        // Read from the counter because both requests go to the same interstitial, and the local
        // service sees only those made while it is loaded.
        EXPECT_EQ(a.counting.show_requests, c.requests) << c.tag;
        EXPECT_EQ(a.ads().loads().size(), 1u) << "one interstitial for the component";
    }
}

}  // namespace
