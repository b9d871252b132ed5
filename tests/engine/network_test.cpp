// Reachability as a desktop reads it from its network interfaces, and the browser launcher's child
// process, which must be reaped rather than left behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>

#include "engine/network.h"
#include "support/test_support.h"

namespace {

using pb::Reachability;
using pb_engine::InterfaceState;

TEST(Reachability, OnlyAnInterfaceOtherThanLoopbackThatIsUpWithAnAddressCounts) {
    struct Case {
        const char* what;
        std::vector<InterfaceState> interfaces;
        Reachability expected;
    };
    // The flags read as up, loopback and has an address. Each of the three bad interfaces fails
    // exactly one condition, so leaving out any one check breaks a case.
    const InterfaceState loopback{true, true, true}, lan{true, false, true}, down{false, false, true},
        no_address{true, false, false};
    const Case cases[] = {
        {"nothing", {}, Reachability::not_reachable},
        {"loopback only", {loopback}, Reachability::not_reachable},
        {"a cable that is down", {loopback, down}, Reachability::not_reachable},
        {"up without an address", {loopback, no_address}, Reachability::not_reachable},
        {"a local network", {loopback, lan}, Reachability::local_area_network},
        {"one good among bad", {down, no_address, lan}, Reachability::local_area_network},
    };
    for (const Case& c : cases) EXPECT_EQ(pb_engine::reachability_of(c.interfaces), c.expected) << c.what;
}

TEST(Reachability, TheEngineReadsTheMachineUnlessTold) {
    pb_test::TestWorld w{false};
    // Compares with a fresh reading of the same machine, so the test passes with or without a
    // network.
    EXPECT_EQ(w.engine->reachability(), pb_engine::reachability_of(pb_engine::read_interfaces()));
    w.engine->set_reachability(Reachability::not_reachable);
    EXPECT_EQ(w.engine->reachability(), Reachability::not_reachable);
}

TEST(OpenUrl, TheLauncherIsReapedInsteadOfLeftAZombie) {
    pb_test::TestWorld w{false};
    // The Unix program true ignores its arguments and exits at once, so no browser opens and a
    // child is soon ready to be reaped.
    w.engine->set_browser_program("true");
    w.engine->open_url("https://pitchburst.example/");
    ASSERT_EQ(w.engine->unreaped_children(), 1u);
    // The engine reaps during its frames, so frames must keep running. The wait ends early on
    // success and gives up after 500 rounds of 2 ms, about a second.
    for (int i = 0; i < 500 && w.engine->unreaped_children() > 0; ++i) {
        usleep(2000);
        w.frames(1);
    }
    EXPECT_EQ(w.engine->unreaped_children(), 0u);
    errno = 0;
    // With WNOHANG, 0 would mean a child still running and a process id one left as a zombie. Only
    // -1 with ECHILD says that this process has no children at all; errno is cleared first so that
    // an old value cannot pass for it.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child is still waiting to be reaped";
    EXPECT_EQ(errno, ECHILD);
}

TEST(CheckScenes, AButtonBoundToAMissingActionOrComponentFailsTheCheck) {
    struct Case {
        const char* dir;
        int exit_code;
        const char* message;
    };
    const Case cases[] = {
        {"wired", 0, "1 scenes valid"},
        {"unknown_action", 1, "\"menu\" has no action \"oyna\""},
        {"unknown_component", 1, "unknown component \"ana_menu\""},
    };
    for (const Case& c : cases) {
        // Runs the real program through a shell. popen reads standard output alone, so 2>&1 brings
        // the error messages in as well.
        const std::string command = std::string(PB_SIM_BINARY) + " --check-scenes " PB_TEST_FIXTURES "/check_scenes/" + c.dir + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buf[512];
        while (fgets(buf, sizeof buf, pipe)) out += buf;
        const int status = pclose(pipe);
        // A program ended by a signal has no exit code; -1 stands for that and matches none of the
        // cases.
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.exit_code) << c.dir;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.dir << ": " << out;
    }
}

}  // namespace
