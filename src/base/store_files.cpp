#include "base/store_files.h"

#include "base/safe_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

namespace pb_base {

namespace fs = std::filesystem;

namespace {

fs::path marker_of(const fs::path& file) { return file.string() + ".recovering"; }

bool remove_if_there(const fs::path& path, std::string* why) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    *why = "cannot remove " + path.string() + ": " + write_cause(errno_text(errno));
    return false;
}

std::uint32_t be16(const unsigned char* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }
std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

void sync_dir(const fs::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

void prepare_private_file(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;  // opening the database reports the reason
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        if ((st.st_mode & 077) != 0) (void)::fchmod(fd, st.st_mode & 0700);
        // SQLite gives new -wal and -shm files the mode of the database file; companions left behind
        // while the file was read-only would keep it read-only.
        for (const char* suffix : {"-wal", "-shm"}) {
            const std::string companion = file.string() + suffix;
            struct stat cst {};
            if (::lstat(companion.c_str(), &cst) == 0 && S_ISREG(cst.st_mode) && (cst.st_mode & 0777) != 0600) {
                (void)::chmod(companion.c_str(), 0600);
            }
        }
    }
    ::close(fd);
}

std::string read_file_bytes(const fs::path& path, std::size_t limit) {
    std::string data;
    // Non-blocking: a pipe planted in a file's place must not hold the game at its open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return data;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return data;
    }
    std::array<char, 65536> buffer{};
    while (data.size() < limit) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        data.append(buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

std::string damage_seen_in_bytes(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {};
    if (st.st_size == 0) return "the file is empty";
    struct stat wal {};
    if (::stat((file.string() + "-wal").c_str(), &wal) == 0 && wal.st_size > 0) return {};
    const std::string head = read_file_bytes(file, 100);
    if (head.size() < 100 || std::memcmp(head.data(), "SQLite format 3", 16) != 0) return {};  // SQLite says so
    const auto* h = reinterpret_cast<const unsigned char*>(head.data());
    const std::uint64_t page_size = be16(h + 16) == 1 ? 65536 : be16(h + 16);
    const std::uint64_t pages = be32(h + 28);
    // The page count is valid only while the change counter matches the one stored beside it.
    if (pages == 0 || be32(h + 24) != be32(h + 92)) return {};
    if (static_cast<std::uint64_t>(st.st_size) < pages * page_size) return "the file is shorter than its header says";
    return {};
}

std::optional<fs::path> keep_aside(const fs::path& file, std::string* why) {
    // A copy never takes the name of an older one: the first free name, and the rename that puts it
    // there fails rather than replace anything that took the name meanwhile.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto name = free_aside_name(file, ".damaged");
        if (!name) {
            *why = "too many damaged copies already";
            return std::nullopt;
        }
        const std::string target = name->string();
        // The log goes first: once the copy of the file exists, it is complete with its log.
        const fs::path log = file.string() + "-wal";
        struct stat st {};
        const bool has_log = ::lstat(log.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        bool taken = false;
        if (has_log && !write_whole_file(target + "-wal", read_file_bytes(log), why, ".part", true, &taken)) {
            if (taken) continue;
            return std::nullopt;
        }
        if (!write_whole_file(target, read_file_bytes(file), why, ".part", true, &taken)) {
            ::unlink((target + "-wal").c_str());
            if (taken) continue;
            return std::nullopt;
        }
        sync_dir(file.parent_path());
        if (!write_whole_file(marker_of(file), fs::path(target).filename().string(), why)) return std::nullopt;
        sync_dir(file.parent_path());
        return fs::path(target);
    }
    *why = "no free name for the damaged copy";
    return std::nullopt;
}

std::vector<MovedLink> move_store_links_aside(const fs::path& file, std::string* why) {
    std::vector<MovedLink> moved;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::string failed;
        if (auto m = move_link_aside(file.string() + suffix, &failed)) moved.push_back(std::move(*m));
        else if (!failed.empty() && why && why->empty()) *why = failed;
    }
    return moved;
}

std::optional<fs::path> interrupted_recovery(const fs::path& file) {
    const fs::path marker = marker_of(file);
    std::error_code ec;
    if (!fs::exists(marker, ec)) return std::nullopt;
    const std::string name = read_file_bytes(marker, 4096);
    const std::string prefix = file.filename().string() + ".damaged-";
    // The marker names a sibling; anything else in it is not ours to follow.
    if (name.rfind(prefix, 0) == 0 && name.find('/') == std::string::npos && name.find('\0') == std::string::npos) {
        const fs::path copy = file.parent_path() / name;
        if (fs::is_regular_file(copy, ec)) return copy;
    }
    ::unlink(marker.c_str());
    return std::nullopt;
}

void finish_recovery(const fs::path& file) {
    ::unlink(marker_of(file).c_str());
    sync_dir(file.parent_path());
}

bool replace_store(const fs::path& file, const StoreBuilder& build, std::string* why, bool keep_marker) {
    const fs::path fresh = file.string() + ".new";
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        if (!remove_if_there(fresh.string() + suffix, why)) return false;
    // Made here, exclusively: the builder opens a file of the game's own making, never a link.
    if (const int fd = create_exclusive(fresh); fd >= 0) {
        ::close(fd);
    } else {
        *why = "cannot create " + fresh.string() + ": " + write_cause(errno_text(errno));
        return false;
    }
    if (!build(fresh, why)) {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ::unlink((fresh.string() + suffix).c_str());
        return false;
    }
    // A log left beside the new file would be replayed into it.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (!remove_if_there(file.string() + suffix, why)) return false;
    if (std::rename(fresh.c_str(), file.c_str()) != 0) {
        *why = "cannot replace " + file.string() + ": " + write_cause(errno_text(errno));
        return false;
    }
    sync_dir(file.parent_path());
    if (!keep_marker) finish_recovery(file);
    return true;
}

}  // namespace pb_base
