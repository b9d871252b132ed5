#include "base/data_dir.h"

#include "base/log.h"
#include "base/safe_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace pb_base {

namespace fs = std::filesystem;

// Creates missing components with mode 0700: the data directory holds the player's own files.
bool make_private_dirs(const fs::path& dir, std::string* why) {
    if (dir.empty()) {
        *why = "no data directory was given";
        return false;
    }
    fs::path partial;
    for (const fs::path& part : dir) {
        partial /= part;
        // The root is there already (and emscripten's mkdir of it says EINVAL, not EEXIST).
        if (part.empty() || partial == partial.root_path()) continue;
        if (::mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST) continue;
        *why = "cannot create " + partial.string() + ": " + errno_text(errno);
        return false;
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) {
        *why = "cannot reach " + dir.string() + ": " + errno_text(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *why = dir.string() + " is not a directory";
        return false;
    }
    return true;
}

fs::path default_data_dir() {
    // Relative values are ignored, as the XDG base-directory rules ask.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return fs::path(xdg) / "pitchburst";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return fs::path(home) / ".local" / "share" / "pitchburst";
    }
    std::array<char, 4096> buffer{};
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
        return fs::path(found->pw_dir) / ".local" / "share" / "pitchburst";
    }
    return fs::path("pitchburst-data");
}

std::optional<DataDirLock> DataDirLock::acquire(const fs::path& data_dir, std::string* why, bool* busy) {
    if (busy != nullptr) *busy = false;
    auto refuse = [&](std::string reason) -> std::optional<DataDirLock> {
        if (why != nullptr) *why = std::move(reason);
        return std::nullopt;
    };
    std::string reason;
    if (!make_private_dirs(data_dir, &reason)) return refuse("Cannot use data directory " + data_dir.string() + ": " + reason);
    const fs::path path = data_dir / "pitchburst.lock";
    // A link in the lock's place would keep every game out: the link is moved aside, never followed.
    std::string failed;
    if (const auto moved = move_link_aside(path, &failed))
        log_line("Data directory: " + links_moved_text({*moved}) + "; a new lock file takes its place");
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // flock needs no write access: a read-only lock file will do, and in a read-only directory that
    // has none, so will the directory itself (every game there falls back the same way).
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) fd = ::open(data_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return refuse("Cannot lock data directory " + data_dir.string() + ": " + errno_text(errno));
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK && busy != nullptr) *busy = true;
        if (error == EWOULDBLOCK) return refuse("Another Pitchburst is already running with data directory " + data_dir.string());
        return refuse("Cannot lock data directory " + data_dir.string() + ": " + errno_text(error));
    }
    return DataDirLock(fd);
}

DataDirLock::DataDirLock(DataDirLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

// Closing the only descriptor of the open file releases the flock.
DataDirLock::~DataDirLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace pb_base
