/*
 * Writes files by filling a temporary neighbour and renaming it into place, and moves symbolic
 * links out of the way without following them. Failures travel as errno from the small helpers up
 * to write_whole_file and move_link_aside, which turn it into a message through errno_text and
 * write_cause. So errno has to be read or saved before another system call can change it. EEXIST
 * has a fixed meaning between these functions: the wanted name is in use.
 */
#include "base/safe_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <system_error>

namespace pb_base {

namespace fs = std::filesystem;

namespace {

bool write_all(int fd, std::string_view bytes) {
    std::size_t done = 0;
    // write may take only part of the bytes, so the loop goes on from `done`. A result of zero
    // sets no errno, so one is supplied for the caller's message.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool taken(const std::string& path) {
    struct stat st {};
    // lstat looks at a link itself, so a dangling link counts as taken. So does a name that cannot
    // be examined, for instance for lack of permission.
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

void sync_parent(const fs::path& file) {
    // A rename is recorded in the directory, so the directory needs its own fsync to survive a
    // crash. This is best effort: a failure is not reported, as the file is already in place.
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string errno_text(int error) { return std::error_code(error, std::generic_category()).message(); }

int create_exclusive(const fs::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool write_whole_file(const fs::path& target, std::string_view bytes, std::string* why, std::string_view suffix,
                      bool sync, bool* taken) {
    const std::string part = target.string() + std::string(suffix);
    auto fail = [&](const std::string& what, int error) {
        if (why) *why = "cannot write " + what + ": " + write_cause(errno_text(error));
        ::unlink(part.c_str());
        return false;
    };
    // Whatever a crash or someone else left under the temporary name goes; a link goes as a link.
    if (::unlink(part.c_str()) != 0 && errno != ENOENT) return fail(part, errno);
    const int fd = create_exclusive(part);
    if (fd < 0) {
        // `fail` is not used here because it unlinks the temporary name, and at this point that
        // name may belong to someone else.
        if (why) *why = "cannot write " + part + ": " + write_cause(errno_text(errno));
        return false;
    }
    bool ok = write_all(fd, bytes) && (!sync || ::fsync(fd) == 0);
    // Saved before close, which may overwrite the errno of the failed write or fsync.
    const int error = errno;
    if (::close(fd) != 0 && ok) return fail(part, errno);
    if (!ok) return fail(part, error);
    if (taken) {
        // `*taken` is written only when this rename fails, so the caller must set it to false
        // beforehand.
        if (!rename_to_free_name(part, target)) {
            *taken = errno == EEXIST;
            return fail(target.string(), errno);
        }
    } else if (std::rename(part.c_str(), target.c_str()) != 0) {
        return fail(target.string(), errno);
    }
    if (sync) sync_parent(target);
    return true;
}

bool rename_to_free_name(const fs::path& from, const fs::path& to) {
#if defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // These two mean the flag or the call is not supported, so the next way is tried. Other
    // errors, EEXIST among them, are final.
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // A file system without the flag: a second name that fails if taken, then the first one goes.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST) return false;
    // Nor hard links (the browser's store): a look, then the rename; one game owns the folder.
    if (taken(to.string())) {
        // Set by hand so that callers see the same errno as from the two ways above.
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

std::optional<fs::path> free_aside_name(const fs::path& file, std::string_view tag) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, 32> stamp{};
    std::strftime(stamp.data(), stamp.size(), "%Y%m%d-%H%M%S", &local);
    const std::string base = file.string() + std::string(tag) + "-" + stamp.data();
    std::string name = base;
    // The "-wal" name is checked too, because SQLite would take such a file for the write-ahead
    // log of a database with this name. The answer reserves nothing, so the move must still refuse
    // to replace.
    for (int n = 2; taken(name) || taken(name + "-wal"); ++n) {
        if (n > 1000) return std::nullopt;
        name = base + "-" + std::to_string(n);
    }
    return fs::path(name);
}

std::optional<MovedLink> move_link_aside(const fs::path& file, std::string* why) {
    struct stat st {};
    // `why` stays untouched here, which lets a caller tell "no link" from a failed move.
    if (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return std::nullopt;
    MovedLink moved;
    std::array<char, 4096> target{};
    const ssize_t n = ::readlink(file.c_str(), target.data(), target.size() - 1);
    // readlink adds no NUL, so its result gives the length; an unreadable target is shown as "?".
    moved.target = n > 0 ? std::string(target.data(), static_cast<std::size_t>(n)) : std::string("?");
    // A few tries: another name may be taken between the look and the move.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto aside = free_aside_name(file, ".link");
        if (!aside) break;
        if (rename_to_free_name(file, *aside)) {
            sync_parent(file);
            moved.aside = *aside;
            return moved;
        }
        if (errno != EEXIST) {
            if (why) *why = "cannot move the link " + file.string() + " aside: " + write_cause(errno_text(errno));
            return std::nullopt;
        }
    }
    if (why) *why = "cannot move the link " + file.string() + " aside: no free name";
    return std::nullopt;
}

std::string links_moved_text(const std::vector<MovedLink>& moved) {
    std::string out;
    for (const MovedLink& m : moved) {
        if (!out.empty()) out += "; ";
        const std::string name = m.aside.filename().string();
        // Cuts "prefs.sqlite.link-20250102-030405" back to "prefs.sqlite"; rfind keeps an earlier
        // ".link-" that belongs to the name itself.
        out += name.substr(0, name.rfind(".link-")) + " was a link to " + m.target + ", which the game does not follow; kept the link as " +
               name;
    }
    return out;
}

std::string write_cause(std::string_view why) {
    struct Cause {
        const char* seen;
        const char* cause;
    };
    static constexpr Cause causes[] = {
        {"No space left on device", "disk full"},
        {"database or disk is full", "disk full"},
        {"Disk quota exceeded", "disk quota exceeded"},
        {"Read-only file system", "read-only file system"},
        {"Permission denied", "permission denied"},
        {"Operation not permitted", "permission denied"},
        {"attempt to write a readonly database", "permission denied"},
        {"File too large", "file too large"},
    };
    // Matches anywhere in the text, so "unable to open database file: Permission denied" gives
    // "permission denied".
    for (const Cause& c : causes)
        if (why.find(c.seen) != std::string_view::npos) return c.cause;
    return std::string(why);
}

}  // namespace pb_base
