#include "services/browser_launcher.h"

#if !defined(__EMSCRIPTEN__)
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>

#include "base/log.h"

extern char** environ;

namespace pb_services {

BrowserLauncher::BrowserLauncher(std::string program) : program_(std::move(program)) {}

void BrowserLauncher::open(const std::string& url) {
#if defined(__EMSCRIPTEN__)
    // No programs to start in a page or under node: the page opens addresses in a tab of its own.
    pb_base::log_line("No browser launcher for " + url);
#else
    const char* argv[] = {program_.c_str(), url.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program_.c_str(), nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        pb_base::log_line("Could not start a browser for " + url);
        return;
    }
    ++*running_;
    try {
        std::thread([pid, running = running_] {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            --*running;
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the launcher stays a zombie until the game exits; the address still opens.
        pb_base::log_line("Could not wait for the browser launcher of " + url);
    }
#endif
}

}  // namespace pb_services
