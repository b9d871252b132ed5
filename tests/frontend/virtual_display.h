// A virtual display for the tests that open a real window.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace pb_test {

// Starts Xvfb when no display is set, and stops it at the end. The server picks a free display
// number itself and reports it through a pipe, so parallel tests never share or steal one.
class VirtualDisplay {
public:
    bool start(std::string* why) {
        if (const char* d = std::getenv("DISPLAY"); d && *d) return true;
        int fds[2];
        if (pipe(fds) != 0) {
            *why = "no pipe";
            return false;
        }
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x720x24", nullptr};
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&files, fds[0]);
        const int rc = posix_spawnp(&pid_, "Xvfb", &files, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&files);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            pid_ = 0;
            *why = "cannot start Xvfb (install the xvfb package)";
            return false;
        }
        // Up to ten seconds for the server to say which display it listens on.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (number.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
            char buf[16];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, static_cast<std::size_t>(n));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            stop();
            *why = "Xvfb did not come up";
            return false;
        }
        number.erase(number.find('\n'));
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
        unsetenv("DISPLAY");  // it named this server: a later start brings up its own
    }
    ~VirtualDisplay() { stop(); }

private:
    pid_t pid_ = 0;
};

}  // namespace pb_test
