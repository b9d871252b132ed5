// The window game's log file: every line of the game's log goes to standard output as before and
// to the file, flushed line by line so that a crash keeps what came before it. The previous run's
// file is kept beside it as `<name>.1`.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace pb_host {

class LogFile {
public:
    // Null, with the reason in `error`, when the folder or the file cannot be made; the log then
    // goes on to standard output alone.
    [[nodiscard]] static std::unique_ptr<LogFile> open(const std::filesystem::path& file, std::string* error);
    ~LogFile();  // the log goes back to standard output alone
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    struct Out;
    explicit LogFile(std::filesystem::path file, std::shared_ptr<Out> out);

    std::filesystem::path path_;
    std::shared_ptr<Out> out_;
};

}  // namespace pb_host
