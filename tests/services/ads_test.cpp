/*
 * Drives the local advert service with a clock the test feeds by hand: a test creates adverts,
 * asks them to load and show, and calls pump(t) with a time in seconds. Loads complete, fullscreen
 * adverts go up and rewarded events arrive from pump, so nearly every check sits on one side or
 * the other of a pump. Outcomes are read from the service's own records (loads, shown, declined,
 * failures, banners), from the text list that RewardedEvents gathers, and from the captured log.
 * Tests build their own services, so the clock, the cap and the records start fresh.
 */
#include <gtest/gtest.h>

#include "support/test_support.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/log.h"
#include "services/local_ads.h"

namespace {

using pb_test::LogCapture;

using pb_services::AdKind;
using pb_services::LocalAdService;

// Both units have the accepted shape: "ad-", 16 digits, a slash, 10 digits. They differ so that a
// record shows which of two adverts it came from.
constexpr const char* good_unit = "ad-1234567890123456/1234567890";
constexpr const char* other_unit = "ad-6543210987654321/0987654321";


// Extras go in one by one in the order given, and the service records them in that order, which
// EveryLoadRecordsItsExtras compares. Called with no argument, it builds a request without extras.
pb::AdRequest request(std::vector<std::pair<std::string, std::string>> extras = {}) {
    pb::AdRequestBuilder builder;
    for (auto& [key, value] : extras) builder.add_extra(key, value);
    return builder.build();
}

// Every rewarded event as text, in the order delivered.
struct RewardedEvents {
    // Tests compare the whole list, so a missing, repeated or misplaced event fails as surely as a
    // wrong one.
    std::vector<std::string> seen;

    // The lambdas hold a pointer to this object, so it must stay alive and in place for as long as
    // a pump may still deliver an event to them.
    pb::RewardedAd::Handlers handlers() {
        pb::RewardedAd::Handlers h;
        h.loaded = [this] { seen.push_back("loaded"); };
        h.failed_to_load = [this](const pb::AdError& e) { seen.push_back("failed_to_load: " + e.message); };
        h.opening = [this] { seen.push_back("opening"); };
        h.failed_to_show = [this](const pb::AdError& e) { seen.push_back("failed_to_show: " + e.message); };
        h.earned = [this](const pb::Reward& r) {
            // The cast prints a whole number without decimals, which gives the "earned: coins 15"
            // that the payment test expects; any fraction would be dropped.
            seen.push_back("earned: " + r.type + " " + std::to_string(static_cast<int>(r.amount)));
        };
        h.closed = [this] { seen.push_back("closed"); };
        return h;
    }
};

TEST(ServicesAds, LoadCompletesOnlyAfterTheDelayAndOnlyFromPump) {
    struct Case {
        double delay;  // negative: leave the default
        double expected_delay;
    };
    // A delay of -1 leaves the setter uncalled, so that row pins the default of 0.5 s; the other
    // two prove that a set value is used in its place.
    for (const Case c : {Case{-1, 0.5}, Case{2.0, 2.0}, Case{0.1, 0.1}}) {
        SCOPED_TRACE(c.expected_delay);
        LocalAdService ads;
        if (c.delay >= 0) ads.set_load_delay(c.delay);
        ASSERT_DOUBLE_EQ(ads.load_delay(), c.expected_delay);

        const double start = 100.0;
        // The service learns the time from pump alone, so this call comes before the loads; their
        // delay then counts from 100.
        ads.pump(start);
        auto interstitial = ads.create_interstitial(good_unit);
        auto rewarded = ads.create_rewarded(good_unit);
        RewardedEvents events;
        rewarded->set_handlers(events.handlers());
        interstitial->load(request());
        rewarded->load(request());
        // load() just queues the request: even straight after it there is no result and no event.
        EXPECT_FALSE(interstitial->is_loaded());
        EXPECT_TRUE(events.seen.empty());

        // Nine tenths of the way is still too early: with the default delay this is 100.45, and
        // the load is due at 100.5.
        ads.pump(start + c.expected_delay * 0.9);
        EXPECT_FALSE(interstitial->is_loaded());
        EXPECT_FALSE(rewarded->is_loaded());
        EXPECT_TRUE(events.seen.empty());

        // The limit is inclusive: a pump at exactly start plus delay completes the load.
        ads.pump(start + c.expected_delay);
        EXPECT_TRUE(interstitial->is_loaded());
        EXPECT_TRUE(rewarded->is_loaded());
        EXPECT_EQ(events.seen, std::vector<std::string>{"loaded"});
    }
}

// With no pump yet there is no time to count from, so the delay starts at the first pump. Were it
// counted from zero, the pump at 5000 would find the load long overdue and complete it at once;
// instead it completes at 5000.5.
TEST(ServicesAds, DelayOfALoadMadeBeforeAnyPumpStartsAtTheFirstPump) {
    LocalAdService ads;
    auto interstitial = ads.create_interstitial(good_unit);
    interstitial->load(request());
    ads.pump(5000.0);  // a monotonic clock rarely starts at zero
    EXPECT_FALSE(interstitial->is_loaded());
    ads.pump(5000.0 + ads.load_delay());
    EXPECT_TRUE(interstitial->is_loaded());
}

// A malformed unit is accepted at creation and fails at load, for all three kinds, with the same
// message. What differs is where it is reported: the rewarded advert tells its handler, the other
// two write to the log, and all three leave a failure record.
TEST(ServicesAds, MalformedUnitFailsToLoadWithAMessage) {
    const std::vector<std::string> bad_units = {
        "",
        "ad-123/456",
        "ad-12345678901234561234567890",     // no slash
        "ad-12345678901234ab/1234567890",    // letters
        "ad-1234567890123456/12345678x0",    // letters after the slash
        "xx-1234567890123456/1234567890",    // wrong prefix
        "ad-1234567890123456/12345678901",   // one digit too many
        "ad-1234567890123456/1234567890\n",  // trailing control character
    };
    EXPECT_TRUE(pb_services::is_valid_ad_unit(good_unit));
    for (const std::string& unit : bad_units) {
        // Escaped because one of the units ends in a newline, which would break up the trace text.
        SCOPED_TRACE(pb::escape_log_line(unit));
        EXPECT_FALSE(pb_services::is_valid_ad_unit(unit));
        const std::string message = "invalid ad unit \"" + unit + "\"";

        LocalAdService ads;
        ads.pump(0);
        auto rewarded = ads.create_rewarded(unit);
        RewardedEvents events;
        rewarded->set_handlers(events.handlers());
        rewarded->load(request());

        auto interstitial = ads.create_interstitial(unit);
        auto banner = ads.create_banner(unit, pb::BannerSize::standard, pb::BannerPosition::bottom);
        // Shown in advance, so the banner would be on screen if its load succeeded; the empty
        // visible_banners() below then proves the failure, not just a banner nobody showed.
        banner->show();
        // Capturing starts before the interstitial and banner loads, so their lines are caught
        // whether load() or the pump writes them.
        LogCapture log;
        interstitial->load(request());
        banner->load(request());
        ads.pump(ads.load_delay());

        EXPECT_EQ(events.seen, std::vector<std::string>{"failed_to_load: " + message});
        EXPECT_FALSE(rewarded->is_loaded());
        EXPECT_FALSE(interstitial->is_loaded());
        EXPECT_TRUE(ads.visible_banners().empty());

        // Records hold the unit and the message unescaped, exactly as given, while the log lines
        // checked below hold the escaped form. That keeps the count at two lines even for the unit
        // ending in a newline.
        ASSERT_EQ(ads.failures().size(), 3U);
        for (const auto& failure : ads.failures()) {
            EXPECT_EQ(failure.unit, unit);
            EXPECT_EQ(failure.message, message);
        }
        // One line each for the banner and the interstitial; the rewarded one reports to its handler.
        ASSERT_EQ(log.lines().size(), 2U);
        EXPECT_NE(log.lines()[0].find(pb::escape_log_line(message)), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[1].find(pb::escape_log_line(message)), std::string::npos) << log.lines()[1];
    }
}

// An early show() is dropped, not kept until the load ends. The load asked for at 1 is due at 1.5,
// so the pump at 1.1 finds it unfinished; after the pump at 1.5 the advert is ready but stays down
// until show() is called again.
TEST(ServicesAds, ShowingAnInterstitialThatHasNotLoadedDoesNothing) {
    LocalAdService ads;
    ads.pump(0);
    auto interstitial = ads.create_interstitial(good_unit);

    interstitial->show();  // never loaded
    ads.pump(1);
    interstitial->load(request());
    interstitial->show();  // still loading
    ads.pump(1.1);
    EXPECT_FALSE(ads.fullscreen_up());
    EXPECT_TRUE(ads.shown().empty());

    ads.pump(1 + ads.load_delay());
    ASSERT_TRUE(interstitial->is_loaded());
    interstitial->show();
    EXPECT_FALSE(ads.fullscreen_up()) << "goes up on the next pump, not inside show()";
    ads.pump(2);
    ASSERT_TRUE(ads.fullscreen_up());
    ASSERT_EQ(ads.shown().size(), 1U);
    EXPECT_EQ(ads.shown()[0].kind, AdKind::interstitial);
    EXPECT_EQ(ads.shown()[0].unit, good_unit);
    // Going up uses the load, so showing the same object again takes a new load(), as the next
    // test does.
    EXPECT_FALSE(interstitial->is_loaded()) << "an advert is shown once";
}

// The time on screen counts from the pump that puts the advert up, here at 12, not from show().
// With the default of 3 s a close at 13.5 is refused and leaves the advert up, and a close at 15
// is accepted.
TEST(ServicesAds, FullscreenAdvertClosesOnlyAfterItsClosableTime) {
    LocalAdService ads;
    ads.set_interstitial_cap(0);  // shows twice within a minute; the cap has its own test
    ads.pump(10);
    auto interstitial = ads.create_interstitial(good_unit);
    interstitial->load(request());
    ads.pump(11);
    interstitial->show();
    ads.pump(12);
    ASSERT_TRUE(ads.fullscreen_up());
    EXPECT_DOUBLE_EQ(ads.closable_after(), 3.0);

    ads.pump(12 + 1.5);
    auto up = ads.fullscreen();
    ASSERT_TRUE(up.has_value());
    EXPECT_EQ(up->kind, AdKind::interstitial);
    EXPECT_DOUBLE_EQ(up->seconds_up, 1.5);
    EXPECT_FALSE(ads.close_fullscreen());
    EXPECT_TRUE(ads.fullscreen_up());

    // Exactly 12 + 3 = 15: the limit itself is already closable.
    ads.pump(12 + ads.closable_after());
    EXPECT_TRUE(ads.close_fullscreen());
    EXPECT_FALSE(ads.fullscreen_up());
    EXPECT_FALSE(ads.close_fullscreen()) << "nothing left to close";

    interstitial->load(request());
    ads.pump(20);
    interstitial->show();
    ads.pump(21);
    ASSERT_TRUE(ads.fullscreen_up());
    // Passing true skips the wait: this advert went up in the pump just before and has been on
    // screen for 0 s.
    EXPECT_TRUE(ads.close_fullscreen(true));
    EXPECT_FALSE(ads.fullscreen_up());
}

// The mark is decided by unit: the advert whose unit equals the one given to set_test_unit is
// recorded as a test, and the other, shown by the same service, is not.
TEST(ServicesAds, TestUnitServesATestAdvert) {
    LocalAdService ads;
    ads.set_interstitial_cap(0);  // shows twice within a minute; the cap has its own test
    ads.set_test_unit(good_unit);
    ads.pump(0);
    auto test_ad = ads.create_interstitial(good_unit);
    auto real_ad = ads.create_interstitial(other_unit);
    test_ad->load(request());
    real_ad->load(request());
    ads.pump(1);

    for (auto* ad : {test_ad.get(), real_ad.get()}) {
        ad->show();
        // Both passes pump at 2. An unmoved clock is enough to put the second advert up, but not
        // to make either closable, hence the forced close.
        ads.pump(2);
        ads.close_fullscreen(true);
    }
    ASSERT_EQ(ads.shown().size(), 2U);
    EXPECT_EQ(ads.shown()[0].unit, good_unit);
    EXPECT_TRUE(ads.shown()[0].is_test);
    EXPECT_EQ(ads.shown()[1].unit, other_unit);
    EXPECT_FALSE(ads.shown()[1].is_test);
}

// The cap is measured from the last close to the moment of the request. With cap 60 the first
// advert closes at 1, so a request at 60.9 comes 59.9 s later and is declined, though the pump
// that would put it up runs at 61.9. The one at 61.1 is 60.1 s later and goes up, closing at 62.1;
// 100 is then too soon and 122.2 is not. A cap of 0 declines nothing, even 0 s after a close.
TEST(ServicesAds, NoInterstitialGoesUpWithinTheCapOfTheLastOneClosed) {
    struct Row {
        double asked_at;  // a show request; an advert that goes up is closed 1 s later
        bool shown;
    };
    struct Case {
        double cap;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {60, {{0, true}, {30, false}, {60.9, false}, {61.1, true}, {100, false}, {122.2, true}, {400, true}}},
        {10, {{0, true}, {5, false}, {11.1, true}, {15, false}}},
        {0, {{0, true}, {1, true}, {2, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("cap " + std::to_string(c.cap));
        LogCapture log;
        LocalAdService ads;
        ads.set_interstitial_cap(c.cap);
        // Without a delay the load is finished by the pump at the row's own time, so the cap alone
        // decides the outcome.
        ads.set_load_delay(0);
        ads.pump(0);
        auto ad = ads.create_interstitial(good_unit);
        std::size_t shown = 0, declined = 0;
        for (const Row& row : c.rows) {
            SCOPED_TRACE(row.asked_at);
            // After a declined row the advert is still loaded; asking again leaves it ready, so
            // rows need no special case.
            ad->load(request());
            ads.pump(row.asked_at);
            ASSERT_TRUE(ad->is_loaded());
            ad->show();
            ads.pump(row.asked_at + 1);  // it goes up on the next pump, and is closed there
            EXPECT_EQ(ads.fullscreen_up(), row.shown);
            if (row.shown) {
                ++shown;
                EXPECT_TRUE(ads.close_fullscreen(true));
            } else {
                ++declined;
                EXPECT_TRUE(ad->is_loaded()) << "a declined advert stays ready for the next request";
                ASSERT_EQ(ads.declined().size(), declined);
                // The record keeps the time of the request, not of the pump one second later.
                EXPECT_DOUBLE_EQ(ads.declined().back().asked_at, row.asked_at);
            }
            EXPECT_EQ(ads.shown().size(), shown);
        }
        EXPECT_EQ(ads.declined().size(), declined);
        // Other log lines may appear, so just those starting with this prefix are counted: one for
        // each declined request.
        int log_lines = 0;
        for (const std::string& line : log.lines())
            if (line.rfind("ads: interstitial not shown", 0) == 0) ++log_lines;
        EXPECT_EQ(log_lines, static_cast<int>(declined));
    }
}

// Uses the default cap and separates the possible starting points. The interstitial goes up at 2
// and closes at 40. A request at 95 is 55 s after the close and is declined, though it is 93 s
// after going up; a request at 100.5 is 60.5 s after the close and passes.
TEST(ServicesAds, TheCapCountsFromTheLastInterstitialClosedAndLeavesRewardedAdvertsAlone) {
    LocalAdService ads;
    ads.set_load_delay(0);
    ads.pump(0);
    auto interstitial = ads.create_interstitial(good_unit);
    auto rewarded = ads.create_rewarded(other_unit);
    interstitial->load(request());
    rewarded->load(request());
    ads.pump(1);
    interstitial->show();
    ads.pump(2);
    ASSERT_TRUE(ads.fullscreen_up());
    ads.pump(40);  // up for 38 s: the wait starts when it closes, not when it went up
    ASSERT_TRUE(ads.close_fullscreen());
    // Asked for in the same second the interstitial closed, which shows that the cap does not hold
    // rewarded adverts back. Its own end at 41 does not restart the wait either: the request at
    // 100.5 is just 59.5 s after it.
    rewarded->show();
    ads.pump(41);
    ASSERT_TRUE(ads.fullscreen_up()) << "the rewarded advert is the player's choice";
    ASSERT_TRUE(ads.finish_rewarded());
    interstitial->load(request());
    ads.pump(95);
    interstitial->show();
    ads.pump(96);
    EXPECT_FALSE(ads.fullscreen_up()) << "55 s after the interstitial closed";
    ads.pump(100.5);
    // No new load() is needed, because the request declined at 95 left the advert loaded.
    interstitial->show();
    ads.pump(101);
    EXPECT_TRUE(ads.fullscreen_up()) << "60.5 s after it closed";
}

// No-fill is set per kind: the interstitial load fails and is recorded, while the rewarded advert
// and the banner, loaded by the same service at the same time, complete.
TEST(ServicesAds, NoFillForOneKindLeavesTheOthersServed) {
    LocalAdService ads;
    ads.set_no_fill(AdKind::interstitial, true);
    EXPECT_TRUE(ads.no_fill(AdKind::interstitial));
    EXPECT_FALSE(ads.no_fill(AdKind::rewarded));
    ads.pump(0);
    auto interstitial = ads.create_interstitial(good_unit);
    auto rewarded = ads.create_rewarded(good_unit);
    auto banner = ads.create_banner(good_unit, pb::BannerSize::standard, pb::BannerPosition::bottom);
    RewardedEvents events;
    rewarded->set_handlers(events.handlers());
    interstitial->load(request());
    rewarded->load(request());
    banner->load(request());
    banner->show();
    ads.pump(1);
    EXPECT_FALSE(interstitial->is_loaded());
    EXPECT_TRUE(rewarded->is_loaded());
    EXPECT_EQ(ads.visible_banners().size(), 1U);
    ASSERT_EQ(ads.failures().size(), 1U);
    EXPECT_EQ(ads.failures()[0].kind, AdKind::interstitial);
    EXPECT_EQ(ads.failures()[0].message, "no fill");
    EXPECT_EQ(events.seen, std::vector<std::string>{"loaded"});
}

// Being closable and having paid are separate limits: a plain close works from 3 s, but the reward
// needs the full 5 s. Closing at 3.5 or 4.9 is therefore accepted and pays nothing.
// finish_rewarded() pays after 0.5 s because it stands for watching to the end, while a forced
// close at 1 s does not.
TEST(ServicesAds, RewardedPaysOnlyWhenWatchedToTheEnd) {
    enum class Close { at_time, forced, finish_helper };
    struct Case {
        const char* name;
        Close how;
        double seconds_up;
        bool pays;
    };
    const std::vector<Case> cases = {
        {"closed at its length", Close::at_time, 5.0, true},
        {"closed well after its length", Close::at_time, 9.0, true},
        {"closed early but closable", Close::at_time, 3.5, false},
        {"closed just before its length", Close::at_time, 4.9, false},
        {"forced closed early", Close::forced, 1.0, false},
        {"finished by the helper", Close::finish_helper, 0.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalAdService ads;
        ASSERT_DOUBLE_EQ(ads.rewarded_length(), 5.0);
        ads.pump(0);
        auto rewarded = ads.create_rewarded(good_unit);
        RewardedEvents events;
        rewarded->set_handlers(events.handlers());
        rewarded->load(request());
        ads.pump(1);
        ASSERT_TRUE(rewarded->is_loaded());

        rewarded->show();
        // show() delivers nothing itself; "opening" comes from the pump that puts the advert up.
        EXPECT_EQ(events.seen, std::vector<std::string>{"loaded"});
        ads.pump(2);
        EXPECT_EQ(events.seen, (std::vector<std::string>{"loaded", "opening"}));
        ASSERT_TRUE(ads.fullscreen_up());
        EXPECT_EQ(ads.fullscreen()->kind, AdKind::rewarded);

        ads.pump(2 + c.seconds_up);
        // The asserts matter as much as the closing: at_time rows must be accepted without force,
        // which holds because the earliest of them is 3.5 s in.
        switch (c.how) {
            case Close::at_time: ASSERT_TRUE(ads.close_fullscreen()); break;
            case Close::forced: ASSERT_TRUE(ads.close_fullscreen(true)); break;
            case Close::finish_helper: ASSERT_TRUE(ads.finish_rewarded()); break;
        }
        EXPECT_FALSE(ads.fullscreen_up());
        EXPECT_EQ(events.seen.size(), 2U) << "nothing is delivered from inside the close";

        // The close takes the advert down at once, but its events wait for this pump. When there
        // is a reward, "earned" comes before "closed", so a handler for the close can rely on the
        // reward having been reported.
        ads.pump(3 + c.seconds_up);
        std::vector<std::string> expected = {"loaded", "opening"};
        if (c.pays) expected.push_back("earned: coins 15");
        expected.push_back("closed");
        EXPECT_EQ(events.seen, expected);
        EXPECT_FALSE(rewarded->is_loaded());
    }
}

// Unlike an interstitial, which ignores an early show(), a rewarded advert reports it as
// failed_to_show, and does so from the next pump rather than inside show().
TEST(ServicesAds, RewardedShownBeforeItLoadedFailsToShowOnTheNextPump) {
    LocalAdService ads;
    ads.pump(0);
    auto rewarded = ads.create_rewarded(good_unit);
    RewardedEvents events;
    rewarded->set_handlers(events.handlers());
    rewarded->show();
    EXPECT_TRUE(events.seen.empty());
    ads.pump(0.01);
    ASSERT_EQ(events.seen.size(), 1U);
    // Only the start is compared, so the wording of the reason stays free to change.
    EXPECT_EQ(events.seen[0].rfind("failed_to_show: ", 0), 0U) << events.seen[0];
    EXPECT_FALSE(ads.fullscreen_up());
    EXPECT_FALSE(ads.finish_rewarded());
}

// The second show request is refused, not queued: the rewarded advert gets an error at the pump at
// 3, and the interstitial that went up at 2 stays. In events.seen, entry 0 is the earlier
// "loaded".
TEST(ServicesAds, OnlyOneAdvertCoversTheScreenAtATime) {
    LocalAdService ads;
    ads.pump(0);
    auto interstitial = ads.create_interstitial(good_unit);
    auto rewarded = ads.create_rewarded(other_unit);
    RewardedEvents events;
    rewarded->set_handlers(events.handlers());
    interstitial->load(request());
    rewarded->load(request());
    ads.pump(1);

    interstitial->show();
    ads.pump(2);
    rewarded->show();
    ads.pump(3);
    ASSERT_EQ(events.seen.size(), 2U);
    EXPECT_EQ(events.seen[1], "failed_to_show: another advert is up");
    ASSERT_TRUE(ads.fullscreen_up());
    EXPECT_EQ(ads.fullscreen()->kind, AdKind::interstitial);
    EXPECT_EQ(ads.shown().size(), 1U);
}

// There is no pump here: a load is recorded when it is asked for, before its outcome is known.
// That is why the malformed unit "bad" appears in the list too.
TEST(ServicesAds, EveryLoadRecordsItsExtras) {
    LocalAdService ads;
    auto banner = ads.create_banner(good_unit, pb::BannerSize::standard, pb::BannerPosition::top_left);
    auto interstitial = ads.create_interstitial(other_unit);
    auto rewarded = ads.create_rewarded("bad");
    banner->load(request({{"npa", "1"}}));
    interstitial->load(request({{"npa", "1"}, {"max_ad_content_rating", "G"}}));
    rewarded->load(request());

    const auto& loads = ads.loads();
    ASSERT_EQ(loads.size(), 3U);
    EXPECT_EQ(loads[0].kind, AdKind::banner);
    EXPECT_EQ(loads[0].unit, good_unit);
    EXPECT_EQ(loads[0].extra("npa"), "1");
    EXPECT_EQ(loads[1].kind, AdKind::interstitial);
    EXPECT_EQ(loads[1].extras, (std::vector<std::pair<std::string, std::string>>{{"npa", "1"},
                                                                                 {"max_ad_content_rating", "G"}}));
    EXPECT_EQ(loads[2].kind, AdKind::rewarded);
    EXPECT_EQ(loads[2].unit, "bad");
    EXPECT_TRUE(loads[2].extras.empty());
    // A key that was not sent gives an empty optional, which is distinct from a key sent with some
    // value.
    EXPECT_FALSE(loads[2].extra("npa").has_value());
}

// Offline, all three kinds fail with the same "no fill" message that set_no_fill gives for one
// kind, each through its usual route.
TEST(ServicesAds, OfflineMeansNoFill) {
    LocalAdService ads;
    ads.set_offline(true);
    ads.pump(0);
    auto rewarded = ads.create_rewarded(good_unit);
    RewardedEvents events;
    rewarded->set_handlers(events.handlers());
    auto banner = ads.create_banner(good_unit, pb::BannerSize::standard, pb::BannerPosition::bottom);
    auto interstitial = ads.create_interstitial(good_unit);
    rewarded->load(request());
    banner->load(request());
    banner->show();
    interstitial->load(request());
    ads.pump(1);

    EXPECT_EQ(events.seen, std::vector<std::string>{"failed_to_load: no fill"});
    EXPECT_FALSE(interstitial->is_loaded());
    EXPECT_TRUE(ads.visible_banners().empty());
    ASSERT_EQ(ads.failures().size(), 3U);
    for (const auto& failure : ads.failures()) EXPECT_EQ(failure.message, "no fill");

    // A failed advert object is not spent: once the service is back online, a new load() on the
    // same interstitial succeeds.
    ads.set_offline(false);
    interstitial->load(request());
    ads.pump(2);
    EXPECT_TRUE(interstitial->is_loaded());
}

TEST(ServicesAds, BannerIsVisibleUntilDestroyedAndASecondDestroyIsHarmless) {
    LocalAdService ads;
    ads.pump(0);
    auto top = ads.create_banner(good_unit, pb::BannerSize::standard, pb::BannerPosition::top_left);
    auto bottom = ads.create_banner(other_unit, pb::BannerSize::standard, pb::BannerPosition::bottom);
    top->load(request());
    bottom->load(request());
    // A banner remembers a show() made before its load completes and appears when it does, where
    // an interstitial would drop it. The bottom banner, loaded but not yet shown, is what keeps
    // the count at 1 after the pump.
    top->show();
    EXPECT_TRUE(ads.visible_banners().empty()) << "not before the load completes";
    ads.pump(1);
    ASSERT_EQ(ads.visible_banners().size(), 1U) << "a loaded banner stays hidden until shown";
    // No pump follows: showing a loaded banner takes effect at once, unlike showing a fullscreen
    // advert.
    bottom->show();

    auto visible = ads.visible_banners();
    ASSERT_EQ(visible.size(), 2U);
    EXPECT_EQ(visible[0].unit, good_unit);
    EXPECT_EQ(visible[0].position, pb::BannerPosition::top_left);
    EXPECT_EQ(visible[1].unit, other_unit);
    EXPECT_EQ(visible[1].position, pb::BannerPosition::bottom);

    // Destroying is final: the second destroy, the show and the load after it change nothing.
    top->destroy();
    top->destroy();
    top->show();
    top->load(request());
    ads.pump(2);
    visible = ads.visible_banners();
    ASSERT_EQ(visible.size(), 1U);
    EXPECT_EQ(visible[0].unit, other_unit);
    // The destroyed banner keeps its entry, marked as destroyed, because the history is on by
    // default; the next test turns it off.
    ASSERT_EQ(ads.banners().size(), 2U);
    EXPECT_TRUE(ads.banners()[0].destroyed);
    EXPECT_EQ(ads.loads().size(), 2U) << "a destroyed banner makes no request";

    bottom.reset();  // released without destroy: gone from the screen all the same
    EXPECT_TRUE(ads.visible_banners().empty());
}

// A session of hours makes thousands of banners, one set per scene: without the history only those
// in use stay, and they work as before.
TEST(ServicesAds, WithoutTheHistoryOnlyTheBannersInUseAreKept) {
    LocalAdService ads;
    // Must come before the first banner, since the checks at the end expect no trace of anything
    // that went before.
    ads.set_keep_history(false);
    ads.pump(0);
    for (int scene = 0; scene < 2000; ++scene) {
        auto banner = ads.create_banner(good_unit, pb::BannerSize::standard, pb::BannerPosition::top_left);
        banner->load(request());
        banner->show();
        // Each turn moves the clock on by 1 s, longer than the default delay of 0.5 s, so this
        // scene's banner is loaded and visible by now.
        ads.pump(scene + 1.0);
        ASSERT_EQ(ads.visible_banners().size(), 1U) << scene;
        banner->destroy();
        banner->show();  // a call on a banner that is gone does nothing
        banner->load(request());
    }
    auto kept = ads.create_banner(other_unit, pb::BannerSize::standard, pb::BannerPosition::bottom);
    kept->load(request());
    kept->show();
    ads.pump(3000);
    // Of 2001 banners made, the one still in use is left, and neither the loads nor the shown list
    // has grown.
    ASSERT_EQ(ads.banners().size(), 1U);
    EXPECT_EQ(ads.visible_banners().at(0).unit, other_unit);
    EXPECT_TRUE(ads.loads().empty());
    EXPECT_TRUE(ads.shown().empty());
}

// Game code may hold an advert longer than the service lives. The objects must then take every
// call below without reaching for the service, and report nothing.
TEST(ServicesAds, AdvertObjectsOutlivingTheServiceStayInert) {
    std::shared_ptr<pb::RewardedAd> rewarded;
    std::shared_ptr<pb::Banner> banner;
    RewardedEvents events;
    {
        LocalAdService ads;
        ads.pump(0);
        rewarded = ads.create_rewarded(good_unit);
        banner = ads.create_banner(good_unit, pb::BannerSize::standard, pb::BannerPosition::bottom);
        rewarded->set_handlers(events.handlers());
        // No pump runs before the block ends, so this load is still pending when the service is
        // destroyed; it must be dropped without an event.
        rewarded->load(request());
    }
    rewarded->load(request());
    rewarded->show();
    banner->show();
    banner->destroy();
    EXPECT_TRUE(events.seen.empty());
    EXPECT_FALSE(rewarded->is_loaded());
}

}  // namespace
