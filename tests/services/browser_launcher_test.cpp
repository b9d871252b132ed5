// The desktop's browser launcher: the address reaches the launcher whole, and the launcher's process
// is reaped rather than left behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "services/browser_launcher.h"
#include "support/test_support.h"

namespace {

void wait_until_reaped(const pb_services::BrowserLauncher& launcher) {
    // Gives up after 500 naps of 2 ms, about a second, so a child that is never reaped fails the
    // caller's expectation instead of hanging the run.
    for (int i = 0; i < 500 && launcher.running() > 0; ++i) usleep(2000);
}

TEST(BrowserLauncher, TheLauncherIsReapedInsteadOfLeftAZombie) {
    pb_services::BrowserLauncher launcher("true");
    launcher.open("https://pitchburst.example/");
    wait_until_reaped(launcher);
    EXPECT_EQ(launcher.running(), 0);
    // With no children left, waitpid gives -1 and ECHILD; a running child would give 0 and a
    // zombie its pid. Clearing errno first means ECHILD can only come from this call.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child is still waiting to be reaped";
    EXPECT_EQ(errno, ECHILD);
}

TEST(BrowserLauncher, TheAddressIsTheLaunchersOneArgumentWhateverItHolds) {
    pb_test::TempDir dir;
    const std::filesystem::path program = dir.path() / "launcher";
    // The script writes its argument count and first argument beside itself. The temporary stream
    // closes the file at the end of the statement, before anything runs it.
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$0.out\"\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const std::string url = "https://a.example/?q=$(touch pwned);x='\"`id`\" --new-window";
    pb_services::BrowserLauncher launcher(program.string());
    launcher.open(url);
    wait_until_reaped(launcher);
    std::stringstream out;
    out << std::ifstream(program.string() + ".out").rdbuf();
    // The leading 1 shows that the spaces and quotes split nothing, and the unchanged text that no
    // shell expanded it.
    EXPECT_EQ(out.str(), "1\n" + url + "\n");
}

TEST(BrowserLauncher, ALauncherThatCannotStartIsLogged) {
    pb_test::LogCapture log;
    pb_services::BrowserLauncher launcher("/nonexistent/pitchburst-launcher");
    launcher.open("https://pitchburst.example/");
    EXPECT_EQ(launcher.running(), 0);
    EXPECT_TRUE(log.contains("Could not start a browser for https://pitchburst.example/"));
}

}  // namespace
