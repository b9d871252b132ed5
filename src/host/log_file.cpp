/*
 * Copies each log line to standard output and to a newly made file. LogFile::open keeps the
 * previous file under another name, creates the new one and installs a log sink that writes to
 * both; destroying the LogFile resets that sink. The sink is process-wide, so only one LogFile
 * should be live at a time.
 */
#include "host/log_file.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "base/safe_files.h"
#include "platform/log.h"

namespace pb_host {

namespace fs = std::filesystem;

// Shared by the LogFile and the sink, and closed when the last of them lets go.
struct LogFile::Out {
    std::mutex mutex;
    std::FILE* file = nullptr;
    ~Out() {
        if (file) std::fclose(file);
    }
};

std::unique_ptr<LogFile> LogFile::open(const fs::path& file, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<LogFile> {
        if (error) *error = "no log file " + file.string() + ": " + why;
        return nullptr;
    };
    if (file.empty()) return fail("neither XDG_STATE_HOME nor HOME is set");
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) return fail(ec.message());
    // The last run's log becomes the one before; a link there moves as a link, never followed.
    if (fs::exists(fs::symlink_status(file, ec))) fs::rename(file, fs::path(file.string() + ".1"), ec);  // a failed keep is no reason to stop
    ::unlink(file.c_str());
    auto out = std::make_shared<Out>();
    const int fd = pb_base::create_exclusive(file);
    if (fd >= 0) out->file = ::fdopen(fd, "w");
    if (!out->file) {
        // When fdopen fails the descriptor is still ours, and no FILE exists that would close it.
        if (fd >= 0) ::close(fd);
        return fail("cannot be written");
    }
    auto log = std::unique_ptr<LogFile>(new LogFile(file, out));
    // The sink holds its own reference, so the file stays open for as long as a copy of the sink
    // exists.
    pb::set_log_sink([out](const std::string& line) {
        const std::string text = line + "\n";
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        const std::lock_guard lock(out->mutex);
        std::fwrite(text.data(), 1, text.size(), out->file);
        std::fflush(out->file);
    });
    return log;
}

LogFile::LogFile(fs::path file, std::shared_ptr<Out> out) : path_(std::move(file)), out_(std::move(out)) {}

LogFile::~LogFile() { pb::reset_log_sink(); }

}  // namespace pb_host
