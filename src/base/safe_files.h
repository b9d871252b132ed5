// Files of the player's data directory, made so that nothing planted there is followed or lost:
// a new file is created exclusively and never through a symbolic link, a whole file is written
// beside its place and renamed over it, a copy kept aside never takes a name something else has,
// and a link found where one of the game's files belongs is moved aside, not written through.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pb_base {

// A new regular file, mode 0600, for writing: fails (errno EEXIST) when anything has the name,
// a dangling link included. -1 with errno on failure.
[[nodiscard]] int create_exclusive(const std::filesystem::path& path);

// Writes `bytes` to `target` whole: into `target` + `suffix` (whatever had that name removed
// first, a link as a link), synced unless `sync` is false, then renamed over `target` (a link there
// is replaced, never followed). False with the reason in `why`, naming the cause ("disk full").
// Given `taken`, the rename never replaces anything: it fails, and sets `taken`, when the name is had.
bool write_whole_file(const std::filesystem::path& target, std::string_view bytes, std::string* why,
                      std::string_view suffix = ".part", bool sync = true, bool* taken = nullptr);

// Gives `from` the name `to` unless something has it already. False with errno.
[[nodiscard]] bool rename_to_free_name(const std::filesystem::path& from, const std::filesystem::path& to);

// The first "<file><tag>-YYYYmmdd-HHMMSS", then "-2", "-3"... that nothing has, nor with "-wal".
[[nodiscard]] std::optional<std::filesystem::path> free_aside_name(const std::filesystem::path& file,
                                                                   std::string_view tag);

struct MovedLink {
    std::filesystem::path aside;  // where the link itself now is
    std::string target;           // what it pointed to
};
// When `file` is a symbolic link, moves the link itself aside as <file>.link-<time> so that a
// regular file can take its place; the file it points to is not touched. Nothing when `file` is no
// link, or (with `why`) when it could not be moved.
[[nodiscard]] std::optional<MovedLink> move_link_aside(const std::filesystem::path& file, std::string* why);

// "prefs.sqlite was a link to /x; kept the link as prefs.sqlite.link-... and made a new file": the
// words of a notice for links moved aside, empty when there are none.
[[nodiscard]] std::string links_moved_text(const std::vector<MovedLink>& moved);

// The cause of a failed write in words the player can act on ("disk full", "permission denied",
// "read-only file system", "file too large", "disk quota exceeded"), found in the reason a system
// call or SQLite gave; the reason itself when it names none of them.
[[nodiscard]] std::string write_cause(std::string_view why);

// The system's words for an errno value.
[[nodiscard]] std::string errno_text(int error);

}  // namespace pb_base
