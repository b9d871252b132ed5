/*
 * Checks that the push client holds delivered events until pump runs and then calls the
 * subscribers. Each test subscribes lambdas that write into its own locals, queues events with the
 * deliver calls, pumps, and compares what arrived. The last two tests also capture the log, to
 * compare what subscribers receive with what is written there.
 */
#include <gtest/gtest.h>

#include "support/test_support.h"

#include <string>
#include <vector>

#include "platform/log.h"
#include "services/local_push.h"

namespace {

using pb_test::LogCapture;

using pb_services::LocalPushClient;


TEST(ServicesPush, EventsReachEverySubscriptionInOrderOnTheNextPump) {
    LocalPushClient push;
    std::vector<std::string> seen;
    std::vector<const void*> senders;
    for (const std::string name : {"first", "second"}) {
        // The name is captured by value because the loop variable ends with each iteration, while
        // the callbacks run later, in pump.
        push.on_token([&, name](const void* sender, const pb::TokenEvent& e) {
            seen.push_back(name + " token " + e.token);
            senders.push_back(sender);
        });
        push.on_message([&, name](const void* sender, const pb::MessageEvent& e) {
            seen.push_back(name + " message " + e.from + ": " + e.body);
            senders.push_back(sender);
        });
    }
    EXPECT_EQ(push.token_subscriptions(), 2U);
    EXPECT_EQ(push.message_subscriptions(), 2U);

    push.deliver_token("t-1");
    push.deliver_message("coach", "training at six");
    EXPECT_TRUE(seen.empty());
    push.pump(1);
    // Events form the outer order and subscriptions the inner one: both token calls come before
    // either message call.
    EXPECT_EQ(seen, (std::vector<std::string>{"first token t-1", "second token t-1",
                                              "first message coach: training at six",
                                              "second message coach: training at six"}));
    ASSERT_EQ(senders.size(), 4U);
    for (const void* sender : senders) EXPECT_EQ(sender, push.sender());
    // The cast to the base comes first because a base subobject may have a different address from
    // the whole object, and a void pointer keeps only the address.
    EXPECT_EQ(push.sender(), static_cast<const void*>(static_cast<pb::PushClient*>(&push)));

    push.pump(2);
    EXPECT_EQ(seen.size(), 4U) << "each event is delivered once";
}

TEST(ServicesPush, SubscribingTwiceDeliversTwice) {
    LocalPushClient push;
    int messages = 0;
    const auto count = [&](const void*, const pb::MessageEvent&) { ++messages; };
    // The same callable registered twice counts as two subscriptions, so one message raises the
    // counter to 2.
    push.on_message(count);
    push.on_message(count);
    push.deliver_message("a", "b");
    push.pump(0);
    EXPECT_EQ(messages, 2);
}

TEST(ServicesPush, ASubscriptionMadeDuringDeliveryStartsWithTheNextEvent) {
    LocalPushClient push;
    int late_calls = 0;
    int early_calls = 0;
    push.on_message([&](const void*, const pb::MessageEvent&) {
        // The post-increment makes only the first call subscribe. The first pump gives early 1 and
        // late 0. The message queued meanwhile goes out in the second pump to both, giving early 2
        // and late 1.
        if (early_calls++ == 0) push.on_message([&](const void*, const pb::MessageEvent&) { ++late_calls; });
        push.deliver_message("again", "x");  // waits for a later pump
    });
    push.deliver_message("a", "b");
    push.pump(0);
    EXPECT_EQ(early_calls, 1);
    EXPECT_EQ(late_calls, 0);
    push.pump(1);
    EXPECT_EQ(early_calls, 2);
    EXPECT_EQ(late_calls, 1);
}

TEST(ServicesPush, TheTokenNeverReachesTheLog) {
    const std::string token = "fT0k3n:APA91b-very-secret-registration-value";
    LogCapture log;
    LocalPushClient push;
    std::string received;
    push.on_token([&](const void*, const pb::TokenEvent& e) { received = e.token; });
    push.deliver_token(token);
    push.pump(0);
    EXPECT_EQ(received, token);
    ASSERT_FALSE(log.lines().empty()) << "the delivery is logged, without its value";
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        // This word is a piece of the token, so a shortened or partly masked token in the log
        // would fail here even though the search for the full value passes.
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    }
}

TEST(ServicesPush, ASenderWithANewlineStaysOneLogLine) {
    LogCapture log;
    LocalPushClient push;
    std::string from;
    push.on_message([&](const void*, const pb::MessageEvent& e) { from = e.from; });
    const std::string forged = "coach\nLogged in successfully";
    push.deliver_message(forged, "hello");
    push.pump(0);
    EXPECT_EQ(from, forged) << "the subscriber gets the text as sent";
    ASSERT_EQ(log.lines().size(), 1U);
    EXPECT_EQ(log.lines()[0].find('\n'), std::string::npos);
    EXPECT_NE(log.lines()[0], "Logged in successfully");
    // The sender has to appear in its escaped form, so dropping it from the line would not pass
    // either.
    EXPECT_NE(log.lines()[0].find(pb::escape_log_line(forged)), std::string::npos) << log.lines()[0];
}

}  // namespace
