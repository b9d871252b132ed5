// The application facilities: web addresses, reachability, quit, notices.
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

// Counts how often it is asked, so a test can tell a remembered answer from a fresh one.
struct CountingSource final : pb::ReachabilitySource {
    pb::Reachability answer = pb::Reachability::local_area_network;
    int asked = 0;
    pb::Reachability current() override {
        ++asked;
        return answer;
    }
};

// The scheme is matched without regard to case and needs both slashes and something after them. A
// space or a newline anywhere refuses the address, so one that is opened is a single word.
TEST(OpenUrl, OnlyHttpAndHttpsAddressesAreOpenedAndTheRestIsRefusedWithALogLine) {
    struct Case {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"https://pitchburst.example/pro", true},
        {"HTTP://PITCHBURST.EXAMPLE", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https:/missing-slash", false},
        {"https://", false},
        {"https://a.example/ --new-window", false},
        {"https://a.example/\nsecond", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // A new world, opener and log for each case, so the counts below belong to one address.
        pb_test::TestWorld w{false};
        pb_test::RecordingUrlOpener opener;
        w.engine->set_url_opener(&opener);
        pb_test::LogCapture log;
        w.engine->open_url(c.url);
        // An accepted address reaches the opener exactly as given, capitals included, and leaves
        // no log line; a refused one leaves one line and does not reach the opener.
        EXPECT_EQ(opener.opened, c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{}) << c.url;
        EXPECT_EQ(log.lines().size(), c.opened ? 0u : 1u) << c.url;
    }
}

// The address passes the same check first; the log line then tells the player where it would have
// led.
TEST(OpenUrl, WithNoOpenerAnAcceptedAddressIsLoggedAndDropped) {
    pb_test::TestWorld w{false};
    pb_test::LogCapture log;
    w.engine->open_url("https://pitchburst.example/pro");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"No way to open web addresses here: https://pitchburst.example/pro"});
}

TEST(Reachability, TheSourceIsAskedAtMostOnceASecondOfRealTimeAndAForcedValueWins) {
    pb_test::TestWorld w{false};
    CountingSource source;
    w.engine->set_reachability_source(&source);
    EXPECT_EQ(w.engine->reachability(), pb::Reachability::local_area_network);
    source.answer = pb::Reachability::not_reachable;
    // 45 frames are 0.9 s, which makes a frame 0.02 s. The source already has a new answer, but
    // the remembered one is still given.
    w.frames(45);
    EXPECT_EQ(w.engine->reachability(), pb::Reachability::local_area_network) << "still the answer of 0.9 s ago";
    EXPECT_EQ(source.asked, 1);
    // With these 10 frames, 55 in all, 1.1 s have passed since the first question, so the source
    // is asked a second time.
    w.frames(10);
    EXPECT_EQ(w.engine->reachability(), pb::Reachability::not_reachable);
    EXPECT_EQ(source.asked, 2);

    // A forced value is returned without asking: after 100 more frames, 2 s, the count is still 2.
    w.engine->set_reachability(pb::Reachability::carrier_data);
    w.frames(100);
    EXPECT_EQ(w.engine->reachability(), pb::Reachability::carrier_data);
    EXPECT_EQ(source.asked, 2);
}

TEST(Reachability, WithNoSourceTheNetworkIsNotReachable) {
    // The engine is built by hand here, so nothing has given it a source.
    pb::Registry registry;
    pb_engine::MemoryPrefStore prefs;
    pb_engine::Engine engine(registry, prefs);
    EXPECT_EQ(engine.reachability(), pb::Reachability::not_reachable);
}

TEST(Quit, TheQuitStepRunsOnceForEveryActiveBehaviour) {
    struct Quitter : pb::Behaviour {
        // The count lives outside the behaviour, so it can be read whatever shut_down does to the
        // objects.
        int* count;
        explicit Quitter(int* c) : count(c) {}
        void on_application_quit() override { ++*count; }
    };
    pb_test::TestWorld w{false};
    int count = 0;
    w.engine->create("A").add_behaviour(std::make_unique<Quitter>(&count), "Quitter");
    auto& off = w.engine->create("B");
    off.add_behaviour(std::make_unique<Quitter>(&count), "Quitter");
    // B carries the same behaviour but is inactive, so its quit step must not add to the count.
    off.set_active(false);
    w.frames(1);
    w.engine->quit();
    EXPECT_TRUE(w.engine->quit_requested());
    w.engine->shut_down();
    // The second call must not run the step again: 1 is A's single step, with nothing from B and
    // nothing from the repeat.
    w.engine->shut_down();
    EXPECT_EQ(count, 1);
}

}  // namespace
