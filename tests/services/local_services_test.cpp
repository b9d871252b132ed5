/*
 * Tests LocalServices, which owns the ads, games, push and notification services and hands them
 * out together as pb::Services. A single pump() moves all of them on, so requests made of
 * different services are answered by the same call. The tests also cover the command-line flag
 * that takes ads and games offline, and the one file that games and reminders share, which is
 * written in one scope and read back in another.
 */
#include <gtest/gtest.h>

#include "support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "services/local_services.h"

namespace {

using pb_test::TempDir;

using pb_services::LocalServices;

// Loads succeed with this unit while online, so the "no fill" in the offline test comes from the
// flag alone.
constexpr const char* good_unit = "ad-1234567890123456/1234567890";


TEST(ServicesBundle, HandsOutTheFourServicesAndPumpsThemAll) {
    LocalServices local({});
    const pb::Services services = local.services();
    EXPECT_EQ(services.ads, &local.ads());
    EXPECT_EQ(services.games, &local.games());
    EXPECT_EQ(services.push, &local.push());
    EXPECT_EQ(services.notifications, &local.notifications());

    // Sets the clock before the load, so that the ad falls due at 50 plus its load delay.
    local.pump(50);
    auto interstitial = services.ads->create_interstitial(good_unit);
    interstitial->load({});
    std::optional<bool> signed_in;
    services.games->activate()->sign_in([&](bool ok) { signed_in = ok; });
    int messages = 0;
    services.push->on_message([&](const void*, const pb::MessageEvent&) { ++messages; });
    local.push().deliver_message("club", "hi");

    // One pump has to finish all three requests: the ad, the sign-in and the message.
    local.pump(50 + local.ads().load_delay());
    EXPECT_TRUE(interstitial->is_loaded());
    EXPECT_EQ(signed_in, true);
    EXPECT_EQ(messages, 1);
}

TEST(ServicesBundle, OfflineFlagMeansNoSignInAndNoFill) {
    struct Case {
        const char* arg;
        bool understood;
    };
    // Only the exact text counts: another case, missing dashes or an added value is not understood
    // and leaves the services online.
    for (const Case c : {Case{"--offline", true}, Case{"--online", false}, Case{"", false},
                         Case{"--offline=1", false}, Case{"offline", false}, Case{"--OFFLINE", false}}) {
        SCOPED_TRACE(c.arg);
        LocalServices local({});
        EXPECT_EQ(pb_services::apply_service_flag(local, c.arg), c.understood);
        EXPECT_EQ(local.ads().offline(), c.understood);
        EXPECT_EQ(local.games().offline(), c.understood);

        auto rewarded = local.ads().create_rewarded(good_unit);
        std::optional<std::string> failure;
        pb::RewardedAd::Handlers handlers;
        handlers.failed_to_load = [&](const pb::AdError& e) { failure = e.message; };
        rewarded->set_handlers(handlers);
        rewarded->load({});
        std::optional<bool> signed_in;
        local.games().activate()->sign_in([&](bool ok) { signed_in = ok; });
        // The clock starts at 0 and then moves to 10 to get past the ad's load delay.
        local.pump(0);
        local.pump(10);

        EXPECT_EQ(signed_in, !c.understood);
        EXPECT_EQ(rewarded->is_loaded(), !c.understood);
        // Online the failure handler must not run at all, so the optional stays empty.
        EXPECT_EQ(failure, c.understood ? std::optional<std::string>("no fill") : std::nullopt);
    }
}

TEST(ServicesBundle, GamesAndRemindersShareOneFileThatNeverHoldsThePushToken) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const auto file = dir.path() / "services.sqlite";
    const std::string token = "registration-token-7f3a9c";
    {
        LocalServices local(file);
        std::string received;
        local.push().on_token([&](const void*, const pb::TokenEvent& e) { received = e.token; });
        local.push().deliver_token(token);
        pb::GamesClient* client = local.games().activate();
        client->sign_in(nullptr);
        // Delivers the token and completes the sign-in, without which the score below would be
        // refused.
        local.pump(0);
        // Proves that the token really passed through the service; otherwise its absence from the
        // files would mean nothing.
        ASSERT_EQ(received, token);
        client->report_score(33, "lb.distance", nullptr);
        local.notifications().register_channel({"daily", "Daily", "", 3});
        local.notifications().send({"Come back", "Coins wait", "", {2025, 6, 1, 18, 30, 0}}, "daily");
        local.pump(1);
    }
    {
        LocalServices reopened(file);
        ASSERT_EQ(reopened.games().leaderboard_rows().size(), 1U);
        EXPECT_EQ(reopened.games().leaderboard_rows()[0].best, 33);
        EXPECT_EQ(reopened.notifications().scheduled().size(), 1U);
    }
    std::ostringstream listed;
    pb_services::list_reminders(file, listed);
    // The listing shows the time to the minute, then the channel, title and body.
    EXPECT_EQ(listed.str(), "2025-06-01 18:30 daily \"Come back\" \"Coins wait\"\n");

    // Looks through every entry in the directory and not just the database, so a file left beside
    // it is searched too. The bytes are read in binary, since the token could lie anywhere in
    // them.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find(token), std::string::npos) << entry.path();
    }
}

}  // namespace
