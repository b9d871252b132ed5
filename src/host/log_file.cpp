#include "host/log_file.h"

#include <cstdio>
#include <mutex>

#include "platform/log.h"

namespace pb_host {

namespace fs = std::filesystem;

struct LogFile::Out {
    std::mutex mutex;
    std::ofstream file;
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
    if (fs::exists(file, ec)) fs::rename(file, fs::path(file.string() + ".1"), ec);  // a failed keep is no reason to stop
    auto out = std::make_shared<Out>();
    out->file.open(file, std::ios::out | std::ios::trunc);
    if (!out->file) return fail("cannot be written");
    auto log = std::unique_ptr<LogFile>(new LogFile(file, out));
    pb::set_log_sink([out](const std::string& line) {
        const std::string text = line + "\n";
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        const std::lock_guard lock(out->mutex);
        out->file << text << std::flush;
    });
    return log;
}

LogFile::LogFile(fs::path file, std::shared_ptr<Out> out) : path_(std::move(file)), out_(std::move(out)) {}

LogFile::~LogFile() { pb::reset_log_sink(); }

}  // namespace pb_host
