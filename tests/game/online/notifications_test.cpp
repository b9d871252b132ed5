// The push handlers and the training reminder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/local_services.h"
#include "game/online/online_world.h"
#include "support/test_support.h"

namespace {

using pb_test::Online;

// Delivers push events and application quits through the local services and checks the log lines
// and scheduled notifications that follow. The push tests use Online, deliver an event and run a
// frame so the handlers can log it. The reminder tests build a world directly, because they need a
// fixed local clock and an explicit shut_down, the step that schedules the reminder. Services
// declared outside that world keep their notifications across several runs.
constexpr float dt = 0.02f;

// ---- anlik_bildirim --------------------------------------------------------------------------------

std::string push_object() { return R"({"name": "Push", "components": [{"type": "anlik_bildirim"}]})"; }

TEST(PushTest, ATokenLogsExactlyTheFixedLineAndNeverTheToken) {
    pb_test::LogCapture log;
    Online o;
    o.scene(push_object());
    o.run(1);
    const std::string token = "tok-7f3a9c1e-SECRET";
    o.svc.push().deliver_token(token);
    o.run(1);
    EXPECT_EQ(log.count("Received reg toke:"), 1);
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        // Searching for the tail as well catches a token that was logged shortened or in pieces.
        EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
    }
}

TEST(PushTest, AMessageLogsItsSenderRightAfterTheFixedTextOnOneLine) {
    struct Case {
        std::string from;
        std::string logged;  // as the log writes it
    };
    // The second case has a line break in the sender, which must appear as a backslash and an n so
    // the entry stays on one line. With an empty sender the line is the fixed text alone.
    for (const Case& c : {Case{"/topics/news", "/topics/news"}, Case{"team\nsecond line", "team\\nsecond line"},
                          Case{"", ""}}) {
        pb_test::LogCapture log;
        Online o;
        o.scene(push_object());
        o.run(1);
        o.svc.push().deliver_message(c.from, "body text");
        o.run(1);
        int lines = 0;
        // rfind with position 0 matches just at the start of the line, so this counts lines that
        // begin with the fixed text.
        for (const std::string& line : log.lines()) lines += line.rfind("Received a new message from:", 0) == 0;
        EXPECT_EQ(lines, 1) << c.logged;
        EXPECT_EQ(log.count("Received a new message from:" + c.logged), 1) << c.logged;
        EXPECT_FALSE(log.contains("body text"));
    }
}

TEST(PushTest, TwoStartsOfTheComponentLogEachEventTwice) {
    pb_test::LogCapture log;
    Online o;
    o.scene(push_object());
    o.run(1);
    o.scene(R"({"name": "Other"})");  // the subscriptions outlive the scene
    o.run(1);
    o.scene(push_object());
    o.run(1);
    // Each start adds a subscription and none is removed with its scene, so the single token and
    // message below are logged twice.
    EXPECT_EQ(o.svc.push().token_subscriptions(), 2u);
    o.svc.push().deliver_token("t");
    o.svc.push().deliver_message("sender", "b");
    o.run(1);
    EXPECT_EQ(log.count("Received reg toke:"), 2);
    EXPECT_EQ(log.count("Received a new message from:sender"), 2);
}

// ---- bildirim --------------------------------------------------------------------------------------

// One run of the application that quits at the given local time.
void run_and_quit(pb_services::LocalServices& svc, pb::LocalDateTime now) {
    pb_test::TestWorld w;
    w.engine->set_services(svc.services());
    // The clock returns the same moment at every call, so the frames before the quit do not shift
    // the due time.
    w.engine->set_clock([now] { return now; });
    w.load_json(R"({"objects": [{"name": "Reminder", "components": [{"type": "bildirim"}]}]})");
    // The component has to be running before the shutdown for its quit handling to take part.
    w.frames(2, dt);
    w.engine->shut_down();
}

TEST(ReminderTest, EachQuitSchedulesTheTrainingReminderOneHundredMinutesAhead) {
    struct Case {
        pb::LocalDateTime quit, due;
    };
    // 100 minutes is 1 h 40 min: 23:30:15 becomes 25:10:15, which is 01:10:15 on the next day. The
    // seconds carry through, and the date rolls over by day, month and year.
    const Case cases[] = {
        {{2024, 5, 14, 10, 0, 0}, {2024, 5, 14, 11, 40, 0}},
        {{2024, 5, 14, 23, 30, 15}, {2024, 5, 15, 1, 10, 15}},   // the next calendar day
        {{2024, 12, 31, 22, 45, 0}, {2025, 1, 1, 0, 25, 0}},     // and the next year
        {{2024, 2, 28, 23, 0, 0}, {2024, 2, 29, 0, 40, 0}},      // a leap day
    };
    for (const Case& c : cases) {
        pb_services::LocalServices svc{""};
        run_and_quit(svc, c.quit);
        const auto scheduled = svc.notifications().scheduled();
        // Fatal, since the next line takes the first element.
        ASSERT_EQ(scheduled.size(), 1u) << c.quit.to_string();
        const auto& n = scheduled[0];
        EXPECT_EQ(n.fire_time, c.due) << c.quit.to_string() << " -> " << n.fire_time.to_string();
        EXPECT_EQ(n.channel_id, "channel_id");
        EXPECT_EQ(n.title, "Pitchburst");
        EXPECT_EQ(n.text, "Come on big star! Training Time. You have to rise up the league");
        EXPECT_EQ(n.large_icon, "icon_1");
        const auto channels = svc.notifications().channels();
        ASSERT_EQ(channels.size(), 1u);
        EXPECT_EQ(channels[0].id, "channel_id");
        EXPECT_EQ(channels[0].name, "Default Channel");
        EXPECT_EQ(channels[0].description, "Generic notifications");
        EXPECT_EQ(channels[0].importance, 3);
    }
}

TEST(ReminderTest, TwoQuitsLeaveTwoReminders) {
    pb_services::LocalServices svc{""};
    run_and_quit(svc, {2024, 5, 14, 10, 0, 0});
    // Uses the same services in a second world. 10:30 plus 100 minutes is 12:10, and the 11:40
    // reminder from the first quit must remain beside it.
    run_and_quit(svc, {2024, 5, 14, 10, 30, 0});
    const auto scheduled = svc.notifications().scheduled();
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0].fire_time, (pb::LocalDateTime{2024, 5, 14, 11, 40, 0}));
    EXPECT_EQ(scheduled[1].fire_time, (pb::LocalDateTime{2024, 5, 14, 12, 10, 0}));
    // Distinct ids keep the second notification from standing for the first.
    EXPECT_NE(scheduled[0].id, scheduled[1].id);
}

TEST(ReminderTest, NothingIsScheduledBeforeTheQuit) {
    pb_services::LocalServices svc{""};
    pb_test::TestWorld w;
    w.engine->set_services(svc.services());
    w.load_json(R"({"objects": [{"name": "Reminder", "components": [{"type": "bildirim"}]}]})");
    // Fifty frames are about one second of normal running, which must leave the schedule empty.
    w.frames(50, dt);
    EXPECT_TRUE(svc.notifications().scheduled().empty());
    w.engine->shut_down();
    EXPECT_EQ(svc.notifications().scheduled().size(), 1u);
}

}  // namespace
