// The player's data directory: where it is, creating it privately, and one game at a time in it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace pb_base {

// $XDG_DATA_HOME/pitchburst, else $HOME/.local/share/pitchburst.
[[nodiscard]] std::filesystem::path default_data_dir();

// One running game per data directory: an exclusive flock on <data_dir>/pitchburst.lock, held for
// the lifetime of the object.
class DataDirLock {
public:
    // Creates the directory (mode 0700) if missing. On failure returns nothing and, if `why` is
    // given, says why in one line.
    // `busy` is set when the reason is another game holding the lock.
    [[nodiscard]] static std::optional<DataDirLock> acquire(const std::filesystem::path& data_dir,
                                                            std::string* why, bool* busy = nullptr);

    DataDirLock(DataDirLock&& other) noexcept;
    DataDirLock& operator=(DataDirLock&& other) noexcept;
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;
    ~DataDirLock();

private:
    explicit DataDirLock(int fd) noexcept : fd_(fd) {}
    int fd_ = -1;
};

// Creates the missing parts of `dir` with mode 0700; false with the reason in `why`.
bool make_private_dirs(const std::filesystem::path& dir, std::string* why);

}  // namespace pb_base
