// The application facilities: web addresses, quit, notices.
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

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
        pb_test::TestWorld w{false};
        std::vector<std::string> opened;
        w.engine->set_url_opener([&](const std::string& u) { opened.push_back(u); });
        pb_test::LogCapture log;
        w.engine->open_url(c.url);
        EXPECT_EQ(opened.size(), c.opened ? 1u : 0u) << c.url;
        EXPECT_EQ(log.lines().size(), c.opened ? 0u : 1u) << c.url;
    }
}

TEST(Quit, TheQuitStepRunsOnceForEveryActiveBehaviour) {
    struct Quitter : pb::Behaviour {
        int* count;
        explicit Quitter(int* c) : count(c) {}
        void on_application_quit() override { ++*count; }
    };
    pb_test::TestWorld w{false};
    int count = 0;
    w.engine->create("A").add_behaviour(std::make_unique<Quitter>(&count), "Quitter");
    auto& off = w.engine->create("B");
    off.add_behaviour(std::make_unique<Quitter>(&count), "Quitter");
    off.set_active(false);
    w.frames(1);
    w.engine->quit();
    EXPECT_TRUE(w.engine->quit_requested());
    w.engine->shut_down();
    w.engine->shut_down();
    EXPECT_EQ(count, 1);
}

}  // namespace
