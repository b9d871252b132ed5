#include "services/browser_launcher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>

#include "base/log.h"

extern char** environ;

namespace pb_services {

BrowserLauncher::BrowserLauncher(std::string program) : program_(std::move(program)) {}

void BrowserLauncher::open(const std::string& url) {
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
}

}  // namespace pb_services
