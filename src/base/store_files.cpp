#include "base/store_files.h"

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

std::string errno_text(int error) { return std::error_code(error, std::generic_category()).message(); }

fs::path marker_of(const fs::path& file) { return file.string() + ".recovering"; }

bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes `bytes` to `target` through a temporary name, synced, so `target` is whole or absent.
bool write_durably(const fs::path& target, const std::string& bytes, std::string* why) {
    const fs::path part = target.string() + ".part";
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        *why = "cannot write " + part.string() + ": " + errno_text(errno);
        return false;
    }
    const bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!ok || std::rename(part.c_str(), target.c_str()) != 0) {
        *why = "cannot write " + target.string() + ": " + errno_text(ok ? errno : error);
        ::unlink(part.c_str());
        return false;
    }
    return true;
}

bool remove_if_there(const fs::path& path, std::string* why) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    *why = "cannot remove " + path.string() + ": " + errno_text(errno);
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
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
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, 32> stamp{};
    std::strftime(stamp.data(), stamp.size(), "%Y%m%d-%H%M%S", &local);
    const std::string base = file.string() + ".damaged-" + stamp.data();
    std::string target = base;
    std::error_code ec;
    for (int n = 2; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n) {
        if (n > 1000) {
            *why = "too many damaged copies already";
            return std::nullopt;
        }
        target = base + "-" + std::to_string(n);
    }
    // The log goes first: once the copy of the file exists, it is complete with its log.
    const fs::path log = file.string() + "-wal";
    if (fs::exists(log, ec) && !write_durably(target + "-wal", read_file_bytes(log), why)) return std::nullopt;
    if (!write_durably(target, read_file_bytes(file), why)) {
        ::unlink((target + "-wal").c_str());
        return std::nullopt;
    }
    sync_dir(file.parent_path());
    if (!write_durably(marker_of(file), fs::path(target).filename().string(), why)) return std::nullopt;
    sync_dir(file.parent_path());
    return fs::path(target);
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
    if (!build(fresh, why)) {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ::unlink((fresh.string() + suffix).c_str());
        return false;
    }
    // A log left beside the new file would be replayed into it.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (!remove_if_there(file.string() + suffix, why)) return false;
    if (std::rename(fresh.c_str(), file.c_str()) != 0) {
        *why = "cannot replace " + file.string() + ": " + errno_text(errno);
        return false;
    }
    sync_dir(file.parent_path());
    if (!keep_marker) finish_recovery(file);
    return true;
}

}  // namespace pb_base
